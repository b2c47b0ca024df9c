#pragma once
// The fixture folder, packed at build time, and helpers to read its files directly.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "assets/asset_set.hpp"

namespace morvast_app::assets {
const AssetSet& fixture_assets();
}

namespace morvast_app::assets::testing {

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline std::string fixture_file(const std::string& path) {
  return read_bytes(std::filesystem::path(MORVAST_ASSET_FIXTURE_DIR) / path.substr(1));
}

}  // namespace morvast_app::assets::testing
