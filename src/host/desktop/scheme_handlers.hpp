#pragma once
// Whether the desktop has a program for an address's scheme, by the XDG rules that associate
// MIME types with applications (mimeapps.list files and the desktop entries' MimeType keys).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/desktop/environment.hpp"

namespace morvast_app::host::desktop {

// Larger than any real desktop entry or association list can be: such a file is skipped unread.
inline constexpr std::size_t kMaxKeyFileBytes = 1 << 20;

// An installed application: its desktop id ("org.example.App.desktop") and the entry's text.
struct DesktopEntry {
  std::string id;
  std::string text;
};

// Whether an application takes `type` ("x-scheme-handler/steam"; types compare without case).
// `association_lists` are the texts of the mimeapps.list files, the one that decides first;
// `entries` the desktop entries, an entry first where a later one has the same id (the user's own
// shadow the system's).
bool has_application_for(std::string_view type, std::span<const std::string> association_lists,
                         std::span<const DesktopEntry> entries);

// The same question asked of this desktop: the lists and entries under the XDG base folders that
// `environment` names.
bool has_scheme_handler(std::string_view scheme, const Environment& environment);

}  // namespace morvast_app::host::desktop
