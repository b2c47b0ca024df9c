#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvast_app::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step through UTF-8 bytes: the code point there, or none when the bytes do not form one.
// `length` bytes were read; for a malformed sequence that is its longest valid start (at least
// one byte), the part that one replacement character stands for.
struct Utf8Step {
  std::optional<char32_t> code_point;
  std::size_t length = 0;
};

// Decodes at `at`, which must be before the end of `bytes`.
Utf8Step decode_utf8(std::string_view bytes, std::size_t at);

bool is_valid_utf8(std::string_view bytes);

// The bytes with each malformed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Appends the code point's UTF-8 form; the caller passes a Unicode scalar value.
void append_utf8(char32_t code_point, std::string& out);

}  // namespace morvast_app::text
