#pragma once
// The deployment settings. Each build of the program links exactly one definition of them (a unit
// written from config/build_settings.cpp.in): the product's public values, or the test build's,
// which point at local doubles under throw-away authorities.
#include <cstdint>
#include <string_view>

namespace morvast_app::settings {
extern const std::string_view kMakerSite;
extern const std::string_view kSupportEmail;
extern const std::string_view kSteamStoreHost;
extern const std::string_view kSteamCommunityHost;
// The port of both Steam sites; 0 for the default HTTPS port.
extern const std::uint16_t kSteamSitesPort;
// PEM file of the only authorities the Steam fetches trust; empty for the system's store.
extern const std::string_view kSteamCaFile;
extern const std::string_view kSteamImageHost;
extern const std::string_view kVoiceHost;
inline constexpr std::uint16_t kVoicePort = 17883;
// The pinned authority, embedded at build time from the pilot_ca setting.
extern const std::string_view kPilotCaPem;
}  // namespace morvast_app::settings
