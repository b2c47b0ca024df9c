#include "host/desktop/environment.hpp"

#include <algorithm>
#include <array>

extern char** environ;

namespace morvast_app::host::desktop {
namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool is_ours_alone(std::string_view name) {
  // A web-engine program opened by a link would open the same debugging port and take our
  // switches; the engine sets the driver setting at run time; the start-up notice (and its
  // Wayland counterpart) is consumed by our own first window.
  static constexpr std::array<std::string_view, 5> kOurs{
      "QTWEBENGINE_REMOTE_DEBUGGING", "QTWEBENGINE_CHROMIUM_FLAGS", "force_s3tc_enable",
      "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};
  return std::find(kOurs.begin(), kOurs.end(), name) != kOurs.end();
}

}  // namespace

Environment Environment::current() {
  Environment environment;
  for (char** entry = environ; entry && *entry; ++entry) environment.entries.emplace_back(*entry);
  return environment;
}

std::optional<std::string_view> Environment::value(std::string_view name) const {
  for (const std::string& entry : entries) {
    if (name_of(entry) == name && entry.size() > name.size() + 1) {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

Environment for_started_programs(const Environment& at_start) {
  Environment passed;
  for (const std::string& entry : at_start.entries) {
    if (!is_ours_alone(name_of(entry))) passed.entries.push_back(entry);
  }
  return passed;
}

}  // namespace morvast_app::host::desktop
