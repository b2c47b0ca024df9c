#pragma once
// The proxy's path token and base address.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace morvast_app::pilot {

using TokenBytes = std::array<std::uint8_t, 16>;

// 16 bytes from the operating system's random source, or its error text.
Result<TokenBytes> draw_token_bytes();

// "/" and the 16 bytes as 32 lower-case hexadecimal digits, in their order.
std::string format_pilot_token(const TokenBytes& bytes);

// "http://127.0.0.1:" + port + token, without a trailing slash.
std::string format_base_address(std::uint16_t port, std::string_view token);

}  // namespace morvast_app::pilot
