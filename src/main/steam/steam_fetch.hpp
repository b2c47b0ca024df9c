#pragma once
// The store and community fetches. Each call builds its own client and blocks until it has an
// answer; the commands run them off the task runtime.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "host/host.hpp"
#include "main/steam/https_fetch.hpp"
#include "main/steam/steam_sites.hpp"

namespace morvast_app::steam {

inline constexpr std::string_view kHttpError = "HTTP";
inline constexpr std::string_view kUnavailable = "Steam unavailable";
inline constexpr std::string_view kBadResponse = "Steam response";
inline constexpr std::string_view kTooLarge = "Steam response too large";
inline constexpr std::string_view kInvalidProfile = "Invalid Steam profile";

inline constexpr std::chrono::milliseconds kPreviewTimeout{7000};
inline constexpr std::chrono::milliseconds kCollectionTimeout{8000};
inline constexpr std::chrono::milliseconds kProfileTimeout{8000};
inline constexpr std::size_t kProfilePageLimit = 2 * 1024 * 1024;
inline constexpr std::size_t kFriendsPageLimit = 4 * 1024 * 1024;
// A store answer is small; a larger one is no answer ("Steam response"), not a memory hog.
inline constexpr std::size_t kStoreAnswerLimit = 16 * 1024 * 1024;

std::string game_preview_url(const SteamSites& sites, std::uint32_t app_id, bool english);
std::string steam_collection_url(const SteamSites& sites, bool sale);
// Assumes a path that passed is_steam_profile_path.
std::string profile_page_url(const SteamSites& sites, std::string_view path, bool friends);

// {"screenshots", "short_description"} of the app's record in a store answer, null where missing.
Json preview_from_answer(const Json& answer, std::uint32_t app_id);

// The store's short description and screenshots of one app.
CommandResult game_preview(const SteamSites& sites, std::uint32_t app_id, bool english,
                           FetchControl control = {kPreviewTimeout});
// The HTML of one page of store search results: games on sale, or popular new releases.
CommandResult steam_collection(const SteamSites& sites, bool sale,
                               FetchControl control = {kCollectionTimeout});
// The profile page, or with `friends` the friends page, of one community profile.
CommandResult steam_profile_fetch(const SteamSites& sites, std::string_view path, bool friends,
                                  FetchControl control = {kProfileTimeout});

}  // namespace morvast_app::steam
