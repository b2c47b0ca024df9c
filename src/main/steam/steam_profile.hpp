#pragma once
// Which profile paths the community fetches and links accept, and which redirects they follow.
#include <string>
#include <string_view>

#include "main/steam/https_fetch.hpp"
#include "main/steam/steam_sites.hpp"

namespace morvast_app::steam {

// "id/" and a vanity name of 2 to 64 of [A-Za-z0-9_-], or "profiles/" and 17 ASCII digits.
bool is_steam_profile_path(std::string_view path);

// Follows at most three redirects, each only to a profile page (or its friends page) of the
// community site over HTTPS, without user info and without a port other than the site's own.
RedirectDecision steam_redirect_policy(const RedirectAttempt& attempt, const SteamSite& community);

}  // namespace morvast_app::steam
