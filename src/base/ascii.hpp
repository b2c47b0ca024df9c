#pragma once
// ASCII case for protocol text (schemes, hosts, header names, tag names): bytes outside A–Z are
// left alone, whatever the process's locale.
#include <string>
#include <string_view>

namespace morvast_app::text {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text);

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix);

}  // namespace morvast_app::text
