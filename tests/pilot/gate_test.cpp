/*
 * Pins down the proxy's gate and its token with tables and exact strings. A received head is first
 * scanned for the end of its request line, then matched against method, token and route, and
 * finally forwarded with the token cut out. The tables cover the first two steps row by row, and
 * single tests check the offsets, the cut and the token's text form. The token constant includes
 * its leading slash, so heads are built by plain joining.
 */
#include "pilot/gate.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pilot/token.hpp"

namespace morvast_app::pilot {
namespace {

const std::string kToken = "/00ff10a0b1c2d3e4f5a6b7c8d9e0f1a2";

// The name labels the row in test names and failure output, so it must be unique and hold only
// letters, digits and underscores.
struct GateCase {
  const char* name;
  std::string head;
  bool admitted;
};

void PrintTo(const GateCase& row, std::ostream* out) { *out << row.name; }

class GateTable : public testing::TestWithParam<GateCase> {};

TEST_P(GateTable, AdmitsOnlyTheFourRoutesWithTheToken) {
  const GateCase& row = GetParam();
  const auto forwarded = forwarded_head(row.head, kToken);
  // This has to be an ASSERT, because an admitted row goes on to dereference the result.
  ASSERT_EQ(forwarded.has_value(), row.admitted) << row.head;
  if (!row.admitted) return;
  // The token and nothing else is cut out, right after the method's blank.
  const std::size_t blank = row.head.find(' ');
  // For a POST head the blank is at 4, so the token covers 5 to 37 and the rest is taken from 38.
  EXPECT_EQ(*forwarded, row.head.substr(0, blank + 1) + row.head.substr(blank + 1 + kToken.size()));
}

// Starts with the blank that ends the path, which the POST routes require.
const std::string kTail = " HTTP/1.1\r\nHost: 127.0.0.1:4000\r\n\r\n";

// POST paths must match exactly up to a blank, so a query, a longer name, a trailing slash or a
// carriage return is refused. GET /rtc is a prefix, so /rtcx and a head that simply ends there are
// admitted. With the token twice, cutting one leaves the other in front of /rooms, which is no
// route.
INSTANTIATE_TEST_SUITE_P(
    Heads, GateTable,
    testing::Values(
        GateCase{"post_ticket", "POST " + kToken + "/ticket" + kTail, true},
        GateCase{"post_rooms", "POST " + kToken + "/rooms" + kTail, true},
        GateCase{"post_social", "POST " + kToken + "/social" + kTail, true},
        GateCase{"post_rooms_body", "POST " + kToken + "/rooms" + kTail + "{\"a\":1}", true},
        GateCase{"get_rtc", "GET " + kToken + "/rtc" + kTail, true},
        GateCase{"get_rtc_v1_query", "GET " + kToken + "/rtc/v1?access_token=x&auto=1" + kTail,
                 true},
        GateCase{"get_rtc_prefix", "GET " + kToken + "/rtcx" + kTail, true},
        GateCase{"get_rtc_bare_end", "GET " + kToken + "/rtc", true},
        GateCase{"post_rooms_line_only", "POST " + kToken + "/rooms \n", true},
        GateCase{"post_rooms_query", "POST " + kToken + "/rooms?x" + kTail, false},
        GateCase{"post_rooms_longer", "POST " + kToken + "/roomsX" + kTail, false},
        GateCase{"post_rooms_slash", "POST " + kToken + "/rooms/" + kTail, false},
        GateCase{"post_rooms_no_blank_after", "POST " + kToken + "/rooms\r\n", false},
        GateCase{"post_rtc", "POST " + kToken + "/rtc" + kTail, false},
        GateCase{"get_rooms", "GET " + kToken + "/rooms" + kTail, false},
        GateCase{"get_rt", "GET " + kToken + "/rt" + kTail, false},
        GateCase{"lower_case_post", "post " + kToken + "/rooms" + kTail, false},
        GateCase{"lower_case_get", "get " + kToken + "/rtc" + kTail, false},
        GateCase{"put", "PUT " + kToken + "/rooms" + kTail, false},
        GateCase{"options", "OPTIONS " + kToken + "/rooms" + kTail, false},
        GateCase{"head", "HEAD " + kToken + "/rtc" + kTail, false},
        GateCase{"posts", "POSTS " + kToken + "/rooms" + kTail, false},
        GateCase{"leading_blank", " POST " + kToken + "/rooms" + kTail, false},
        GateCase{"two_blanks", "POST  " + kToken + "/rooms" + kTail, false},
        GateCase{"tab_for_blank", "POST\t" + kToken + "/rooms" + kTail, false},
        GateCase{"missing_token", "POST /rooms" + kTail, false},
        GateCase{"token_without_route", "POST " + kToken + kTail, false},
        GateCase{"one_digit_off", "POST /00ff10a0b1c2d3e4f5a6b7c8d9e0f1a3/rooms" + kTail, false},
        GateCase{"upper_case_token", "POST /00FF10A0B1C2D3E4F5A6B7C8D9E0F1A2/rooms" + kTail, false},
        GateCase{"short_token", "POST /00ff10a0b1c2d3e4f5a6b7c8d9e0f1a/rooms" + kTail, false},
        GateCase{"token_twice_removed_once", "POST " + kToken + kToken + "/rooms" + kTail, false},
        GateCase{"no_blank", "POST" + kToken + "/rooms\r\n", false}, GateCase{"empty", "", false}),
    [](const testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST(Gate, AdmissionPointsAtTheTokenAndCutTokenRemovesItInPlace) {
  std::string head = "GET " + kToken + "/rtc/v1 HTTP/1.1\r\n\r\nrest";
  const auto admission = admit_head(head, kToken);
  ASSERT_TRUE(admission.has_value());
  // The first offset is just past "GET ", the second just past the 33 characters of the token: 4
  // and 37.
  EXPECT_EQ(*admission, (Admission{4, 4 + kToken.size()}));
  // cut_token closes the gap inside the same buffer and returns the new length; without the
  // resize, stale bytes would remain at the end. The bytes after the head move along too.
  head.resize(cut_token(head, *admission));
  EXPECT_EQ(head, "GET /rtc/v1 HTTP/1.1\r\n\r\nrest");
}

// The header repeats the token, which must stay: only the occurrence right after the method is
// cut.
TEST(Gate, LaterBlanksAndTokensAreLeftAlone) {
  const std::string head = "POST " + kToken + "/rooms HTTP/1.1\r\nX-Echo: " + kToken + " x\r\n\r\n";
  EXPECT_EQ(forwarded_head(head, kToken),
            "POST /rooms HTTP/1.1\r\nX-Echo: " + kToken + " x\r\n\r\n");
}

// scanned is the number of leading bytes that earlier calls have already searched, and capacity is
// the size of the whole buffer, not the room left in it.
struct ScanCase {
  const char* name;
  std::string received;
  std::size_t scanned;
  std::size_t capacity;
  HeadScan expected;
};

void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.name; }

class ScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, FindsTheFirstLineFeed) {
  const ScanCase& row = GetParam();
  EXPECT_EQ(scan_request_line(row.received, row.scanned, row.capacity), row.expected);
}

// A full buffer is an overflow only without a line feed: 15 characters and a line feed fill all 16
// bytes and still count as complete. An offset beyond the data, 10 with 3 bytes received, finds
// nothing and asks for more.
INSTANTIATE_TEST_SUITE_P(
    Reads, ScanTable,
    testing::Values(
        ScanCase{"nothing_yet", "", 0, 16, HeadScan::more},
        ScanCase{"partial_line", "POST /x", 0, 16, HeadScan::more},
        ScanCase{"line_feed_only", "\n", 0, 16, HeadScan::complete},
        ScanCase{"no_carriage_return_needed", "GET /a\nrest", 0, 16, HeadScan::complete},
        ScanCase{"carriage_return_is_not_an_end", "GET /a\r", 0, 16, HeadScan::more},
        ScanCase{"line_feed_in_new_bytes", "GET /a b\n", 4, 16, HeadScan::complete},
        ScanCase{"line_feed_as_last_byte_of_full_buffer", "0123456789abcde\n", 8, 16,
                 HeadScan::complete},
        ScanCase{"full_without_line_feed", "0123456789abcdef", 8, 16, HeadScan::overflow},
        ScanCase{"scanned_past_end_is_safe", "abc", 10, 16, HeadScan::more}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(Token, IsTheBytesInOrderAsLowerCaseHex) {
  const TokenBytes bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                            0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
  EXPECT_EQ(format_pilot_token(bytes), "/0123456789abcdeffedcba9876543210");
}

// Each byte must give two digits, so 0x0f becomes 0f; dropping the zero would shorten the token
// and shift what follows.
TEST(Token, LeadingZeroBytesKeepAllThirtyTwoDigits) {
  TokenBytes bytes{};
  bytes[15] = 1;
  EXPECT_EQ(format_pilot_token(bytes), "/00000000000000000000000000000001");
  // The list sets four bytes and zeroes the other twelve, which clears the 1 left in the last
  // byte.
  bytes = {0x00, 0x0f, 0xf0, 0xff};
  EXPECT_EQ(format_pilot_token(bytes), "/000ff0ff000000000000000000000000");
}

// The token brings its own slash, so the address adds none after the port. 65535 is the largest
// port there is.
TEST(Token, BaseAddressEndsInTheToken) {
  EXPECT_EQ(format_base_address(8080, "/00ff"), "http://127.0.0.1:8080/00ff");
  EXPECT_EQ(format_base_address(65535, "/ab"), "http://127.0.0.1:65535/ab");
}

TEST(Token, DrawsFreshBytesFromTheSystem) {
  const auto first = draw_token_bytes();
  const auto second = draw_token_bytes();
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  // Two independent draws of 16 random bytes agree with a chance of one in 2 to the power of 128,
  // so equal values mean the bytes are not fresh.
  EXPECT_NE(first.value(), second.value());
}

}  // namespace
}  // namespace morvast_app::pilot
