#include "main/steam/steam_fetch.hpp"

#include <functional>
#include <variant>

#include "base/utf8.hpp"
#include "main/steam/https_fetch.hpp"
#include "main/steam/steam_profile.hpp"

namespace morvast_app::steam {
namespace {

// Deeper answers are refused rather than walked: copying or writing them recurses per level.
constexpr int kMaxJsonDepth = 512;

Error error(std::string_view text) { return Error{std::string(text)}; }

// The answer for a failed exchange; a body is only ever too large where a limit was set, and
// each fetch says what that answers.
std::string_view failure_text(HttpFailure failure, std::string_view too_large) {
  switch (failure) {
    case HttpFailure::client:
      return kHttpError;
    case HttpFailure::no_response:
    case HttpFailure::status_refused:
      return kUnavailable;
    case HttpFailure::too_large:
      return too_large;
    case HttpFailure::body:
      return kBadResponse;
  }
  return kBadResponse;
}

// The member's value, or null where there is no object or no such member; never a copy.
const Json& member(const Json& value, const std::string& key) {
  static const Json kNull;
  if (!value.is_object()) return kNull;
  const auto it = value.find(key);
  return it == value.end() ? kNull : *it;
}

// The parsed body, or a discarded value when it is not JSON or nests too deep.
Json parse_body(const std::string& body) {
  bool too_deep = false;
  Json parsed = Json::parse(
      body,
      [&too_deep](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) too_deep = true;
        return !too_deep;
      },
      false);
  return too_deep ? Json(Json::value_t::discarded) : parsed;
}

// The store fetches: a 3xx is final, and only the status rule differs between the two.
Result<Json> fetch_store_json(const SteamSites& sites, std::string url, FetchControl control,
                              std::function<bool(long)> accept_status) {
  const HttpOutcome outcome = https_get(HttpRequest{
      .url = std::move(url),
      .control = control,
      .ca_file = sites.ca_file,
      .accept_status = std::move(accept_status),
      .body_limit = kStoreAnswerLimit,
      .redirect_policy = {},
  });
  if (const auto* failure = std::get_if<HttpFailure>(&outcome))
    return error(failure_text(*failure, kBadResponse));
  Json parsed = parse_body(std::get<HttpReply>(outcome).body);
  if (parsed.is_discarded()) return error(kBadResponse);
  return parsed;
}

}  // namespace

std::string game_preview_url(const SteamSites& sites, std::uint32_t app_id, bool english) {
  return sites.store.base_url() + "/api/appdetails?appids=" + std::to_string(app_id) +
         "&l=" + (english ? "english" : "russian") + "&filters=basic,screenshots";
}

std::string steam_collection_url(const SteamSites& sites, bool sale) {
  return sites.store.base_url() +
         "/search/results/"
         "?category2=9&category1=998&json=1&count=25&start=0&infinite=1&l=english&" +
         (sale ? "specials=1" : "sort_by=Released_DESC&filter=popularnew");
}

std::string profile_page_url(const SteamSites& sites, std::string_view path, bool friends) {
  return sites.community.base_url() + "/" + std::string(path) + "/" + (friends ? "friends/" : "") +
         "?l=english";
}

Json preview_from_answer(const Json& answer, std::uint32_t app_id) {
  const Json& data = member(member(answer, std::to_string(app_id)), "data");
  return Json{{"screenshots", member(data, "screenshots")},
              {"short_description", member(data, "short_description")}};
}

CommandResult game_preview(const SteamSites& sites, std::uint32_t app_id, bool english,
                           FetchControl control) {
  auto answer = fetch_store_json(sites, game_preview_url(sites, app_id, english), control,
                                 [](long status) { return status < 400 || status > 599; });
  if (!answer) return answer.error();
  return preview_from_answer(answer.value(), app_id);
}

CommandResult steam_collection(const SteamSites& sites, bool sale, FetchControl control) {
  auto answer = fetch_store_json(sites, steam_collection_url(sites, sale), control, {});
  if (!answer) return answer.error();
  // Moved out, not copied: it is most of the answer.
  const auto results = answer.value().find("results_html");
  if (results == answer.value().end() || !results->is_string()) return error(kBadResponse);
  return std::move(*results);
}

CommandResult steam_profile_fetch(const SteamSites& sites, std::string_view path, bool friends,
                                  FetchControl control) {
  if (!is_steam_profile_path(path)) return error(kInvalidProfile);
  const SteamSite community = sites.community;
  HttpOutcome outcome = https_get(HttpRequest{
      .url = profile_page_url(sites, path, friends),
      .control = control,
      .ca_file = sites.ca_file,
      .accept_status = [](long status) { return status >= 200 && status <= 299; },
      .body_limit = friends ? kFriendsPageLimit : kProfilePageLimit,
      .redirect_policy =
          [community](const RedirectAttempt& attempt) {
            return steam_redirect_policy(attempt, community);
          },
  });
  if (const auto* failure = std::get_if<HttpFailure>(&outcome))
    return error(failure_text(*failure, kTooLarge));
  std::string& body = std::get<HttpReply>(outcome).body;
  if (!text::is_valid_utf8(body)) return error(kBadResponse);
  return Json(std::move(body));
}

}  // namespace morvast_app::steam
