#include "main/steam/steam_sites.hpp"

#include "morvast/build_settings.hpp"

namespace morvast_app::steam {

std::string SteamSite::base_url() const {
  std::string url = "https://" + host;
  if (port) url += ":" + std::to_string(*port);
  return url;
}

SteamSites SteamSites::production() {
  return SteamSites{
      .store = {.host = std::string(settings::kSteamStoreHost), .port = std::nullopt},
      .community = {.host = std::string(settings::kSteamCommunityHost), .port = std::nullopt},
      .ca_file = {},
  };
}

}  // namespace morvast_app::steam
