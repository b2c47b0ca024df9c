/*
 * Folds case one byte at a time through the header's constexpr overload, so multi-byte UTF-8
 * passes through unchanged and a prefix longer than the text never matches.
 */
#include "base/ascii.hpp"

namespace morvast_app::text {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace morvast_app::text
