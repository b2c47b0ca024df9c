#pragma once
// Parsing and normalising addresses with curl's URL API.
#include <optional>
#include <string>
#include <string_view>

namespace morvast_app::steam {

// An absolute address split into the parts a redirect decision looks at. The scheme and host
// are lower-cased, a port equal to the scheme's default is dropped and the fragment removed.
struct UrlParts {
  std::string url;  // the whole normalised address, as it would be requested
  std::string scheme;
  std::string host;
  std::optional<std::string> port;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::string path;
};

// Resolves `reference` (absolute or relative, as a Location header gives it) against the
// absolute address `base`; nullopt when either cannot be parsed.
std::optional<UrlParts> resolve_url(std::string_view base, std::string_view reference);

}  // namespace morvast_app::steam
