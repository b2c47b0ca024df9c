// Fuzzes the profile path rule and the redirect decision. Input: one byte choosing how many
// addresses the chain has requested (1 to 5), then the text used both as a path and as a redirect
// target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "main/steam/steam_profile.hpp"

namespace {

using morvast_app::steam::RedirectAttempt;
using morvast_app::steam::RedirectDecision;
using morvast_app::steam::SteamSite;

const std::regex& profile_grammar() {
  static const std::regex grammar("id/[A-Za-z0-9_-]{2,64}|profiles/[0-9]{17}");
  return grammar;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// nlohmann's strict writer as an independent judge of UTF-8.
bool json_accepts_utf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t requested_count = 1 + data[0] % 5;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  check(morvast_app::text::is_valid_utf8(text) == json_accepts_utf8(text));

  const bool accepted = morvast_app::steam::is_steam_profile_path(text);
  check(accepted == std::regex_match(text, profile_grammar()));

  static const SteamSite community{.host = "steamcommunity.com", .port = std::nullopt};
  const std::string start = "https://steamcommunity.com/id/lera/?l=english";
  const auto target = morvast_app::steam::resolve_url(start, text);
  if (!target) return 0;
  const std::vector<std::string> requested(requested_count, start);
  if (morvast_app::steam::steam_redirect_policy(RedirectAttempt{*target, requested}, community) ==
      RedirectDecision::follow) {
    check(requested_count <= 3);
    check(target->scheme == "https" && target->host == community.host);
    check(!target->port && !target->password && target->user.value_or("").empty());
    check(target->url.starts_with("https://steamcommunity.com/"));
  }
  return 0;
}
