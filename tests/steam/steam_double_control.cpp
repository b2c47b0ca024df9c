/*
 * Turns control requests into calls on a SteamDouble and its state into JSON answers.
 * read_control_head gives the caller the method, target and body length; control then takes the
 * method, target and body, and passes a /serve body to scripted_reply. Checks return an Error with
 * a short text instead of throwing, and control puts a refusal from scripted_reply into a 400
 * answer. A reply is built only after every field has been checked, so a refused request leaves
 * the routes as they were.
 */
#include "steam_double_control.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace morvast_test {
namespace {

using morvast_app::Error;
using morvast_app::Json;
using morvast_app::Result;

Error refusal(std::string text) { return Error{std::move(text)}; }

// The length 3 is given explicitly because the set ends in a NUL, which would otherwise end the
// literal. A line break in a header value would split the head that the double writes.
bool has_line_break(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// An HTTP token: what a header name may hold.
bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // Sizes are compared first, so std::equal cannot read past the end of b. Only ASCII letters are
  // folded.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The result is a view into the caller's text and lives no longer than it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

Result<std::size_t> content_length(std::string_view value) {
  std::size_t length = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), length);
  // Digits must fill the whole value: "12x" stops early, "-1" does not parse and a number too
  // large for size_t sets the failure code. Exactly 67108864 bytes still pass the limit below.
  if (failure != std::errc() || end != value.data() + value.size() || value.empty())
    return refusal("bad Content-Length");
  if (length > kLongestControlBody) return refusal("body too large");
  return length;
}

// An integer member within [low, high], or `fallback` when absent.
Result<std::int64_t> integer_member(const Json& object, const char* name, std::int64_t low,
                                    std::int64_t high, std::int64_t fallback) {
  const auto it = object.find(name);
  if (it == object.end()) return fallback;
  if (!it->is_number_integer()) return refusal(std::string(name) + " must be an integer");
  // The JSON library keeps large positive integers as unsigned. Read as signed,
  // 18446744073709551615 would become -1, so such values are refused before the conversion.
  if (it->is_number_unsigned() &&
      it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return refusal(std::string(name) + " is out of range");
  const std::int64_t value = it->get<std::int64_t>();
  if (value < low || value > high) return refusal(std::string(name) + " is out of range");
  return value;
}

// An absent member gives an empty list; one bad entry refuses the whole object.
Result<std::vector<std::pair<std::string, std::string>>> headers_member(const Json& object) {
  std::vector<std::pair<std::string, std::string>> headers;
  const auto it = object.find("headers");
  if (it == object.end()) return headers;
  if (!it->is_object()) return refusal("headers must be an object");
  for (const auto& [name, value] : it->items()) {
    if (!is_token(name)) return refusal("bad header name");
    if (!value.is_string() || has_line_break(value.get_ref<const std::string&>()))
      return refusal("header " + name + " must be text on one line");
    headers.emplace_back(name, value.get<std::string>());
  }
  return headers;
}

// Request targets and echoed methods may hold any bytes; those that are not UTF-8 are replaced.
std::string text_of(const Json& value) {
  // The library's default handler throws on invalid UTF-8, which would turn an odd request target
  // into an exception here.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string error_body(std::string_view text) { return text_of(Json{{"error", text}}); }

}  // namespace

Result<ControlHead> read_control_head(std::string_view head) {
  const auto line_end = head.find("\r\n");
  if (line_end == std::string_view::npos) return refusal("no request line");
  const std::string_view line = head.substr(0, line_end);
  const auto first = line.find(' ');
  // A missing first space carries npos into second, so one test covers both. For "POST /serve
  // HTTP/1.1" the spaces are at 4 and 11, leaving "/serve" as the target.
  const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || first == 0 || second == first + 1)
    return refusal("bad request line");
  ControlHead parsed{std::string(line.substr(0, first)),
                     std::string(line.substr(first + 1, second - first - 1)), 0};
  std::string_view rest = head.substr(line_end + 2);
  // Stops at the blank line or when the text runs out; a last field without a line end is still
  // read. Other headers need a colon but are otherwise skipped, and without a Content-Length the
  // length stays 0.
  while (!rest.empty() && !rest.starts_with("\r\n")) {
    const auto end = rest.find("\r\n");
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const auto colon = field.find(':');
    if (colon == std::string_view::npos) return refusal("bad header line");
    if (!equals_ignoring_case(field.substr(0, colon), "content-length")) continue;
    auto length = content_length(trimmed(field.substr(colon + 1)));
    // The error is wrapped anew because the two Result types hold different values.
    if (!length) return Error{length.error()};
    parsed.content_length = length.value();
  }
  return parsed;
}

Result<std::pair<std::string, ScriptedReply>> scripted_reply(std::string_view request) {
  // With exceptions off, malformed JSON gives a discarded value, which is not an object, so the
  // next line refuses it too.
  const Json parsed = Json::parse(request, nullptr, false);
  if (!parsed.is_object()) return refusal("the request must be a JSON object");
  // Unknown names are refused so that a misspelt field, such as "delay" for "delay_ms", fails at
  // once instead of being ignored.
  for (const auto& [name, value] : parsed.items()) {
    static constexpr std::string_view kFields[] = {"path",    "status",   "body",
                                                   "headers", "location", "delay_ms"};
    if (std::find(std::begin(kFields), std::end(kFields), name) == std::end(kFields))
      return refusal("unknown field " + name);
  }

  const auto path = parsed.find("path");
  if (path == parsed.end() || !path->is_string()) return refusal("path must be text");
  const std::string& path_text = path->get_ref<const std::string&>();
  // Routes are looked up without the query, so a path with one would never answer.
  if (!path_text.starts_with('/') || path_text.find_first_of("? \r\n") != std::string::npos)
    return refusal("path must start with / and hold no query or blank");

  const auto location = parsed.find("location");
  const bool redirecting = location != parsed.end();
  if (redirecting &&
      (!location->is_string() || has_line_break(location->get_ref<const std::string&>())))
    return refusal("location must be text on one line");
  const auto body = parsed.find("body");
  if (body != parsed.end() && !body->is_string()) return refusal("body must be text");
  if (redirecting && body != parsed.end()) return refusal("a redirect takes no body");

  // A location only changes the default status; an explicit one from 100 to 599 is used as given.
  const auto status = integer_member(parsed, "status", 100, 599, redirecting ? 302 : 200);
  if (!status) return Error{status.error()};
  const auto delay = integer_member(parsed, "delay_ms", 0, kLongestDelay.count(), 0);
  if (!delay) return Error{delay.error()};
  auto headers = headers_member(parsed);
  if (!headers) return Error{headers.error()};

  // The types were checked above, so the get calls here cannot throw for a wrong type.
  ScriptedReply reply =
      redirecting ? redirect(int(status.value()), location->get<std::string>())
                  : page(int(status.value()), body == parsed.end() ? "" : body->get<std::string>());
  // Added after the Location header that redirect() has already set.
  for (auto& header : headers.value()) reply.headers.push_back(std::move(header));
  reply.delay_before_headers = std::chrono::milliseconds(delay.value());
  // The pair copies the path, because path_text refers into parsed, which ends with this function.
  return std::pair{path_text, std::move(reply)};
}

ControlReply control(SteamDouble& steam, std::string_view method, std::string_view target,
                     std::string_view body) {
  // Target and method must both match exactly, so a GET of /serve or a query after /requests ends
  // in the 404 below.
  if (target == "/serve" && method == "POST") {
    auto scripted = scripted_reply(body);
    if (!scripted) return {400, error_body(scripted.error())};
    // Scripting a path again replaces its earlier reply for the requests that follow.
    steam.serve(scripted.value().first, std::move(scripted.value().second));
    return {200, "{}"};
  }
  if (target == "/requests" && method == "GET") {
    return {200, text_of(Json{{"requests", steam.requests()}})};
  }
  return {404, error_body("no such control: " + std::string(method) + " " + std::string(target))};
}

}  // namespace morvast_test
