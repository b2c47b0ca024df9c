/*
 * Covers the UTF-8 helpers from both sides: strict validation and lossy repair of damaged bytes,
 * then decoding and encoding of single code points. The first two run as parameterised tables. The
 * last two use the same ten bytes, one character of each length from one to four, so decoder and
 * encoder are held to the same result.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/table_rows.hpp"

namespace morvast_app::text {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type; otherwise a failure prints the row without its field names.
void PrintTo(const Utf8Case& row, std::ostream* out) {
  table_rows::print_row(out, "", {{"bytes", row.bytes}, {"valid", row.valid}});
}

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, IsStrict) { EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid); }

// Several rows sit on either side of a limit: ED 9F BF is U+D7FF and passes, while ED A0 80 would
// be U+D800, the first surrogate, and fails. The letter A is written \x41 after another escape
// because a plain A is a hex digit and would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Test,
    testing::Values(Utf8Case{"", true}, Utf8Case{"plain <html>", true},
                    Utf8Case{"\xd0\x9b\xd0\xb5\xd1\x80\xd0\xb0", true},  // Лера
                    Utf8Case{"\xe2\x9c\xa6 \xf0\x9f\x8e\xae", true},     // ✦ 🎮
                    Utf8Case{"\xef\xbb\xbf<html>", true},                // a byte-order mark
                    Utf8Case{"\xf4\x8f\xbf\xbf", true},                  // U+10FFFF
                    Utf8Case{"\xed\x9f\xbf", true},                      // U+D7FF
                    Utf8Case{"ok\xff", false}, Utf8Case{"\x80", false},
                    Utf8Case{"\xc0\xaf", false},  // overlong "/"
                    Utf8Case{"\xc1\xbf", false}, Utf8Case{"\xe0\x80\xaf", false},
                    Utf8Case{"\xf0\x80\x80\xaf", false},
                    Utf8Case{"\xed\xa0\x80", false},      // a surrogate
                    Utf8Case{"\xf4\x90\x80\x80", false},  // above U+10FFFF
                    Utf8Case{"\xf5\x80\x80\x80", false}, Utf8Case{"\xd0", false},
                    Utf8Case{"\xe2\x9c", false}, Utf8Case{"\xf0\x9f\x8e", false},
                    Utf8Case{"\xd0\x41", false}, Utf8Case{"\xe2\x9c\x41", false}));

// One replacement character per malformed sequence, standing for its longest valid start, as the
// asset request and the game test both rely on.
struct LossyCase {
  // Also becomes the last part of the test's name, so it must be unique and made of letters and
  // digits.
  std::string name;
  std::string bytes;
  std::string expected;
};

void PrintTo(const LossyCase& row, std::ostream* out) {
  table_rows::print_row(out, row.name, {{"bytes", row.bytes}, {"expected", row.expected}});
}

class Utf8LossyTest : public testing::TestWithParam<LossyCase> {};

TEST_P(Utf8LossyTest, ReplacesEachMalformedSequenceOnce) {
  EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().expected);
}

// F0 9F 8E is a correct start that lacks its last byte, so three bytes give one replacement. ED
// cannot be followed by A0, so ED is replaced alone and the two leftover bytes once each, three in
// all.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8LossyTest,
    testing::Values(
        LossyCase{"ValidTextStaysAsItIs", "\xd0\x9b\xe2\x9c\xa6\xf0\x9f\x8e\xae",
                  "\xd0\x9b\xe2\x9c\xa6\xf0\x9f\x8e\xae"},
        LossyCase{"CutFourByteSequenceIsOneReplacement", "a\xf0\x9f\x8e", "a\xef\xbf\xbd"},
        LossyCase{"CutSequenceBeforeAsciiKeepsTheAscii", "\xe2\x9c\x41", "\xef\xbf\xbd\x41"},
        LossyCase{"StrayContinuationsAreOneEach", "\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd"},
        LossyCase{"OverlongLeadStandsAlone", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
        LossyCase{"SurrogateSecondByteIsRefusedAtOnce", "\xed\xa0\x80",
                  "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}),
    [](const testing::TestParamInfo<LossyCase>& info) { return info.param.name; });

TEST(DecodeUtf8, GivesTheCodePointAndItsLength) {
  const std::string text = "A\xd0\x9b\xe2\x9c\xa6\xf0\x9f\x8e\xae";
  const std::vector<std::pair<char32_t, std::size_t>> expected = {
      {U'A', 1}, {0x041B, 2}, {0x2726, 3}, {0x1F3AE, 4}};
  // Moves by the reported length, so a wrong length would start the next step inside a character.
  // The steps 1 + 2 + 3 + 4 must end exactly at the text's ten bytes.
  std::size_t at = 0;
  for (const auto& [code_point, length] : expected) {
    const Utf8Step step = decode_utf8(text, at);
    ASSERT_TRUE(step.code_point.has_value());
    EXPECT_EQ(*step.code_point, code_point);
    EXPECT_EQ(step.length, length);
    at += step.length;
  }
  EXPECT_EQ(at, text.size());
}

TEST(AppendUtf8, EncodesEachLengthClass) {
  std::string out;
  for (const char32_t code_point : {U'A', char32_t{0x041B}, char32_t{0x2726}, char32_t{0x1F3AE}}) {
    // Appends to what is already there, which is why one string can collect all four characters.
    append_utf8(code_point, out);
  }
  EXPECT_EQ(out, "A\xd0\x9b\xe2\x9c\xa6\xf0\x9f\x8e\xae");
}

}  // namespace
}  // namespace morvast_app::text
