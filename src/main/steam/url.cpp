/*
 * Resolves a reference against a base with curl's URL parser and returns the parts a redirect
 * policy judges, together with the full address to request next. Both come from the same handle
 * after normalising, so what is judged is what gets requested.
 */
#include "main/steam/url.hpp"

#include <curl/curl.h>

#include <memory>

#include "base/ascii.hpp"

namespace morvast_app::steam {
namespace {

struct UrlDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// One part of the address, or nullopt when the address has none.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(handle, which, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
  // curl allocates the text and curl_free must release it; the owner is in place before the copy,
  // which may throw.
  const std::unique_ptr<char, TextDeleter> text(raw);
  return std::string(text.get());
}

}  // namespace

std::optional<UrlParts> resolve_url(std::string_view base, std::string_view reference) {
  // curl reads C strings: an embedded NUL would silently cut the address short.
  if (base.find('\0') != std::string_view::npos || reference.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const UrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  // Any scheme parses, so that the decision, not the parser, turns a foreign one away.
  constexpr unsigned kSetFlags = CURLU_NON_SUPPORT_SCHEME;
  if (curl_url_set(handle.get(), CURLUPART_URL, std::string(base).c_str(), kSetFlags) !=
          CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, std::string(reference).c_str(), kSetFlags) !=
          CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host) return std::nullopt;
  *host = text::ascii_lower(*host);
  // The lowercase host is written back and the fragment removed before the address is read, so
  // `url` carries both changes.
  if (curl_url_set(handle.get(), CURLUPART_HOST, host->c_str(), 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  auto port = part(handle.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  auto url = part(handle.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  auto path = part(handle.get(), CURLUPART_PATH);
  if (!url || !path) return std::nullopt;
  return UrlParts{
      .url = std::move(*url),
      .scheme = text::ascii_lower(*scheme),
      .host = std::move(*host),
      .port = std::move(port),
      .user = part(handle.get(), CURLUPART_USER),
      .password = part(handle.get(), CURLUPART_PASSWORD),
      .path = std::move(*path),
  };
}

}  // namespace morvast_app::steam
