#pragma once
#include "assets/asset_set.hpp"

namespace morvast_app::assets {

// The page build's files, compiled into the program (target morvast_embedded_assets).
const AssetSet& embedded_assets();

}  // namespace morvast_app::assets
