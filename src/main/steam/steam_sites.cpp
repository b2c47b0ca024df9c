/*
 * Forms a site's base address and reads the two sites and their certificate file from the build
 * settings.
 */
#include "main/steam/steam_sites.hpp"

#include "config/build_settings.hpp"

namespace morvast_app::steam {

std::string SteamSite::base_url() const {
  std::string url = "https://" + host;
  if (port) url += ":" + std::to_string(*port);
  return url;
}

SteamSites SteamSites::configured() {
  // A port of 0 in the settings means none is set; the one value serves both sites.
  const std::optional<std::uint16_t> port =
      settings::kSteamSitesPort == 0 ? std::nullopt : std::optional(settings::kSteamSitesPort);
  return SteamSites{
      .store = {.host = std::string(settings::kSteamStoreHost), .port = port},
      .community = {.host = std::string(settings::kSteamCommunityHost), .port = port},
      .ca_file = std::string(settings::kSteamCaFile),
  };
}

}  // namespace morvast_app::steam
