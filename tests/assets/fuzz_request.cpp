// Any request URL is answered from the set (the main page at worst) with a lookup key that is a
// rooted, valid UTF-8 path.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/request.hpp"

namespace morvast_app::assets {
const AssetSet& fixture_assets();
}

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<std::uint8_t>(s[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > s.size()) return false;
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<std::uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvast_app::assets;
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const auto response =
      answer_request(fixture_assets(), url, "default-src 'self'", [] { return std::string("n"); });
  if (!response || response->content_type.empty()) std::abort();
  const std::string path = request_path(url);
  if (path.empty() || path.front() != '/' || !valid_utf8(path)) std::abort();
  if (!valid_utf8(percent_decode(url))) std::abort();
  return 0;
}
