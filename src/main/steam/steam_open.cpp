#include "main/steam/steam_open.hpp"

#include <algorithm>

#include "main/steam/steam_fetch.hpp"
#include "main/steam/steam_profile.hpp"

namespace morvast_app::steam {
namespace {

constexpr std::size_t kSteamIdDigits = 17;

// Success is null; a failure carries the facility's own message.
CommandResult open(host::UrlOpener& opener, const std::string& url) {
  const Result<void> opened = opener.open_url(url);
  if (!opened) return opened.error();
  return Json(nullptr);
}

}  // namespace

std::string store_page_url(const SteamSites& sites, std::uint32_t app_id) {
  return sites.store.base_url() + "/app/" + std::to_string(app_id) + "/";
}

std::string privacy_settings_url(const SteamSites& sites) {
  return sites.community.base_url() + "/my/edit/settings/";
}

std::string chat_link(std::string_view steam_id) {
  return "steam://friends/message/" + std::string(steam_id);
}

bool is_steam_id(std::string_view id) {
  return id.size() == kSteamIdDigits &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

CommandResult open_store(host::UrlOpener& opener, const SteamSites& sites, std::uint32_t app_id) {
  return open(opener, store_page_url(sites, app_id));
}

CommandResult open_profile(host::UrlOpener& opener, const SteamSites& sites,
                           std::string_view path) {
  if (!is_steam_profile_path(path)) return Error{std::string(kInvalidProfile)};
  return open(opener, sites.community.base_url() + "/" + std::string(path) + "/");
}

CommandResult steam_chat(host::UrlOpener& opener, std::string_view id) {
  if (!is_steam_id(id)) return Error{std::string(kInvalidSteamId)};
  if (!opener.open_url(chat_link(id))) return Error{std::string(kUnavailable)};
  return Json(nullptr);
}

CommandResult steam_privacy(host::UrlOpener& opener, const SteamSites& sites) {
  return open(opener, privacy_settings_url(sites));
}

}  // namespace morvast_app::steam
