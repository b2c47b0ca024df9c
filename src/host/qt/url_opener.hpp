#pragma once
// Opens addresses with the desktop's default handler (xdg-open), started with an argument vector
// and with only standard input, output and error of ours.
#include <string>
#include <vector>

#include "host/desktop/child_process.hpp"
#include "host/host.hpp"

namespace morvast_app::host::qt {

class DesktopUrlOpener final : public UrlOpener {
 public:
  // Answers within a short wait (the commands run on the GUI thread): a failure the opener reports
  // by then is this call's failure; one still running has taken the address.
  Result<void> open_url(const std::string& url) override;

 private:
  Result<void> open_with_xdg_open(const std::string& url, const std::string& scheme);

  // Openers that outlived their wait, reaped once they have ended.
  std::vector<desktop::ChildProcess> running_;
};

// The check every address passes before it leaves the program: an absolute URL with a scheme.
Result<void> check_openable(const std::string& url);

}  // namespace morvast_app::host::qt
