/*
 * Builds the addresses for the opening commands, inserting an argument only after its form is
 * settled: an app id as a number, a profile path or SteamID after its check.
 */
#include "main/steam/steam_open.hpp"

#include <algorithm>

#include "main/steam/steam_fetch.hpp"
#include "main/steam/steam_profile.hpp"

namespace morvast_app::steam {
namespace {

constexpr std::size_t kSteamIdDigits = 17;

}  // namespace

std::string store_page_url(const SteamSites& sites, std::uint32_t app_id) {
  return sites.store.base_url() + "/app/" + std::to_string(app_id) + "/";
}

Result<std::string> profile_page_url(const SteamSites& sites, std::string_view path) {
  // The path goes into the address unescaped, so the check must come first; the characters it
  // admits need no escaping.
  if (!is_steam_profile_path(path)) return Error{std::string(kInvalidProfile)};
  return sites.community.base_url() + "/" + std::string(path) + "/";
}

std::string privacy_settings_url(const SteamSites& sites) {
  return sites.community.base_url() + "/my/edit/settings/";
}

Result<std::string> chat_link(std::string_view steam_id) {
  if (!is_steam_id(steam_id)) return Error{std::string(kInvalidSteamId)};
  return "steam://friends/message/" + std::string(steam_id);
}

bool is_steam_id(std::string_view id) {
  // The length test also turns away an empty id, for which all_of alone would be true.
  return id.size() == kSteamIdDigits &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace morvast_app::steam
