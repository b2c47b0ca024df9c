#pragma once
// Where the Steam sites live: the build settings name the public hosts in the product and the Steam
// double in the test build; unit tests point the same code at a double of their own.
#include <cstdint>
#include <optional>
#include <string>

namespace morvast_app::steam {

// One HTTPS site: a host and, only when it is not the default 443, a port.
struct SteamSite {
  std::string host;
  std::optional<std::uint16_t> port;

  // "https://host[:port]", without a trailing "/".
  std::string base_url() const;
};

struct SteamSites {
  SteamSite store;
  SteamSite community;
  // PEM file of the only authorities to trust; empty means the system's store.
  std::string ca_file;

  // The sites of the build settings.
  static SteamSites configured();
};

}  // namespace morvast_app::steam
