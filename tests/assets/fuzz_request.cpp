// Any request URL is answered from the set (the main page at worst), never crashes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/request.hpp"

namespace morvast_app::assets {
const AssetSet& fixture_assets();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvast_app::assets;
  const std::string_view url(reinterpret_cast<const char*>(data), size);
  const auto response =
      answer_request(fixture_assets(), url, "default-src 'self'", [] { return std::string("n"); });
  if (!response) std::abort();
  const std::string path = request_path(url);
  if (path.empty() || path.front() != '/') std::abort();
  return 0;
}
