/*
 * Checks that case folding is limited to the ASCII letters, both when a whole string is lowered
 * and when a prefix is compared, so UTF-8 text is never altered by it.
 */
#include "base/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvast_app::text {
namespace {

// `@` and `[` sit directly before A and after Z, so a range wrong by one would turn them into the
// backtick and `{`.
TEST(AsciiLower, LowersOnlyAToZ) {
  EXPECT_EQ(ascii_lower("HTTPS://Store.Example:443/PATH"), "https://store.example:443/path");
  // Bytes past ASCII (here the UTF-8 of "Лера") and the signs around the letters stay.
  EXPECT_EQ(ascii_lower("@[\xd0\x9b\xd0\xb5]`{"), "@[\xd0\x9b\xd0\xb5]`{");
  EXPECT_EQ(ascii_lower(""), "");
}

TEST(StartsWithIgnoringAsciiCase, ComparesThePrefixOnly) {
  struct Case {
    std::string name;
    std::string text;
    std::string prefix;
    bool expected;
  };
  // The last row holds the capital and small forms of one Cyrillic letter, which differ in their
  // second byte.
  const Case cases[] = {
      {"same case", "location: /a", "location:", true},
      {"other case", "LoCaTiOn: /a", "location:", true},
      {"prefix in capitals", "<!doctype html>", "<!DOCTYPE", true},
      {"text shorter than the prefix", "loc", "location:", false},
      {"a different letter", "locution: /a", "location:", false},
      {"no folding past ASCII", "\xd0\x9b", "\xd0\xbb", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(starts_with_ignoring_ascii_case(c.text, c.prefix), c.expected);
  }
}

}  // namespace
}  // namespace morvast_app::text
