#pragma once
// The addresses the commands that open a Steam page or the Steam client open. Every address is
// built here from a checked argument; nothing the pages send is opened as it stands.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "main/steam/steam_sites.hpp"

namespace morvast_app::steam {

inline constexpr std::string_view kInvalidSteamId = "Invalid SteamID";

std::string store_page_url(const SteamSites& sites, std::uint32_t app_id);
// "Invalid Steam profile" for a path that is no profile path.
Result<std::string> profile_page_url(const SteamSites& sites, std::string_view path);
std::string privacy_settings_url(const SteamSites& sites);
// "Invalid SteamID" for an id that is not one.
Result<std::string> chat_link(std::string_view steam_id);

// 17 ASCII digits and nothing else.
bool is_steam_id(std::string_view id);

}  // namespace morvast_app::steam
