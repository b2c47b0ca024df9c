#include "pilot/token.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace morvast_app::pilot {

Result<TokenBytes> draw_token_bytes() {
  TokenBytes bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error{std::strerror(errno)};
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

std::string format_pilot_token(const TokenBytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token = "/";
  token.reserve(1 + 2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    token.push_back(kDigits[byte >> 4]);
    token.push_back(kDigits[byte & 0x0f]);
  }
  return token;
}

std::string format_base_address(std::uint16_t port, std::string_view token) {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(token);
}

}  // namespace morvast_app::pilot
