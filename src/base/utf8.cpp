/*
 * Steps through bytes one sequence at a time. The validity check and the lossy copy both advance
 * by the length the decoder reports, which is at least 1 even on failure, so their loops end. The
 * encoder goes the other way and supplies the replacement character for the lossy copy.
 */
#include "base/utf8.hpp"

#include <cstdint>

namespace morvast_app::text {

Utf8Step decode_utf8(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  // The second byte's range narrows for the leads that could otherwise start an overlong form, a
  // surrogate or a value above U+10FFFF.
  std::size_t length = 0;
  char32_t code_point = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so as leads
  // they fall through to the one-byte failure.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {std::nullopt, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // The offending byte is not counted, so it starts the next step: E2 82 41 fails with length 2,
    // then 41 decodes by itself.
    if (at + k >= bytes.size() || byte(at + k) < low || byte(at + k) > high) {
      return {std::nullopt, k};
    }
    code_point = (code_point << 6) | (byte(at + k) & 0x3F);
    // Only the second byte has a narrowed range; later ones take the full 80 to BF.
    low = 0x80;
    high = 0xBF;
  }
  return {code_point, length};
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Step step = decode_utf8(bytes, i);
    if (!step.code_point) return false;
    i += step.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Step step = decode_utf8(bytes, i);
    if (step.code_point) {
      out.append(bytes.substr(i, step.length));
    } else {
      append_utf8(kReplacementCharacter, out);
    }
    i += step.length;
  }
  return out;
}

// Surrogates and values above U+10FFFF are not checked here. U+FFFD takes the three-byte branch
// and becomes EF BF BD.
void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace morvast_app::text
