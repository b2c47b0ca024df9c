#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvast_app::text {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, IsStrict) { EXPECT_EQ(is_valid_utf8(GetParam().bytes), GetParam().valid); }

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

}  // namespace
}  // namespace morvast_app::text
