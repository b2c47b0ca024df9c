#pragma once
// The commands that open a Steam page or the Steam client. Every address is built here from a
// checked argument; nothing the pages send is opened as it stands.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "host/host.hpp"
#include "main/steam/steam_sites.hpp"

namespace morvast_app::steam {

inline constexpr std::string_view kInvalidSteamId = "Invalid SteamID";

std::string store_page_url(const SteamSites& sites, std::uint32_t app_id);
std::string privacy_settings_url(const SteamSites& sites);
std::string chat_link(std::string_view steam_id);

// 17 ASCII digits and nothing else.
bool is_steam_id(std::string_view id);

CommandResult open_store(host::UrlOpener& opener, const SteamSites& sites, std::uint32_t app_id);
CommandResult open_profile(host::UrlOpener& opener, const SteamSites& sites, std::string_view path);
CommandResult steam_chat(host::UrlOpener& opener, std::string_view id);
CommandResult steam_privacy(host::UrlOpener& opener, const SteamSites& sites);

}  // namespace morvast_app::steam
