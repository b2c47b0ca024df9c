#pragma once
// Opens addresses with the desktop's default handler (xdg-open), started with an argument vector.
#include <string>

#include "host/host.hpp"

namespace morvast_app::host::qt {

class DesktopUrlOpener final : public UrlOpener {
 public:
  Result<void> open_url(const std::string& url) override;
};

// The check every address passes before it leaves the program: an absolute URL with a scheme.
Result<void> check_openable(const std::string& url);

}  // namespace morvast_app::host::qt
