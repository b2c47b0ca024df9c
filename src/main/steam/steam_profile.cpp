/*
 * Decides which profile paths are accepted and applies the same path rule to redirect targets. The
 * redirect policy first reduces a target's path to its profile part, so a profile's friends page
 * passes as the profile itself does.
 */
#include "main/steam/steam_profile.hpp"

#include <algorithm>

namespace morvast_app::steam {
namespace {

constexpr std::size_t kSteamIdDigits = 17;
constexpr std::size_t kMinVanity = 2;
constexpr std::size_t kMaxVanity = 64;
// The first request plus the three redirects a chain may follow.
constexpr std::size_t kMaxRequested = 3;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_vanity_char(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '_';
}

// Drops every leading and trailing "/", then every "/friends" at the end.
std::string_view profile_part(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.ends_with('/')) path.remove_suffix(1);
  // The outer slashes must go first, or the suffix would not match: "/id/name/friends/" becomes
  // "id/name/friends" and then "id/name".
  constexpr std::string_view kFriends = "/friends";
  while (path.ends_with(kFriends)) path.remove_suffix(kFriends.size());
  return path;
}

// resolve_url leaves out a scheme's default port, so a site without a port matches a target that
// names none or names 443.
bool port_matches(const std::optional<std::string>& target, const SteamSite& site) {
  if (!site.port) return !target.has_value();
  return target && *target == std::to_string(*site.port);
}

}  // namespace

bool is_steam_profile_path(std::string_view path) {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view head = path.substr(0, slash);
  // Only the first slash splits, so a further one stays in the tail and fails its character test,
  // as in "id/name/extra".
  const std::string_view tail = path.substr(slash + 1);
  if (head == "id") {
    return tail.size() >= kMinVanity && tail.size() <= kMaxVanity &&
           std::all_of(tail.begin(), tail.end(), is_vanity_char);
  }
  if (head == "profiles") {
    return tail.size() == kSteamIdDigits && std::all_of(tail.begin(), tail.end(), is_ascii_digit);
  }
  return false;
}

RedirectDecision steam_redirect_policy(const RedirectAttempt& attempt, const SteamSite& community) {
  const UrlParts& target = attempt.target;
  // The list holds the requests already made: 1 at the first redirect and 3 at the third, which is
  // still followed; at the fourth it holds 4 and the chain stops. The host is compared exactly
  // with one that resolve_url has lowercased, so the site's host must be in lower case.
  const bool follow = attempt.requested.size() <= kMaxRequested && target.scheme == "https" &&
                      target.host == community.host && port_matches(target.port, community) &&
                      target.user.value_or("").empty() && !target.password.has_value() &&
                      is_steam_profile_path(profile_part(target.path));
  return follow ? RedirectDecision::follow : RedirectDecision::stop;
}

}  // namespace morvast_app::steam
