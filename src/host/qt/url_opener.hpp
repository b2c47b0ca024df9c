#pragma once
// Opens addresses with the desktop's default handler (xdg-open), started detached, with an
// argument vector and with only standard input, output and error of ours.
#include <string>

#include "host/desktop/environment.hpp"
#include "host/desktop/opener_thread.hpp"
#include "host/host.hpp"

namespace morvast_app::host::qt {

class DesktopUrlOpener final : public UrlOpener {
 public:
  // Made at start-up, before the host changes this process's environment: the programs it starts
  // get the environment the user started us with.
  DesktopUrlOpener();

  // The handler lookup and the short wait for xdg-open's verdict run on the opener's own thread:
  // a failure it reports by then is this call's failure; one still running has taken the address.
  void open_url(const std::string& url, Done done) override;

 private:
  const desktop::Environment environment_;
  // Last: it stops, running what was asked of it, before the environment goes.
  desktop::OpenerThread thread_;
};

// The check every address passes before it leaves the program: an absolute URL with a scheme.
Result<void> check_openable(const std::string& url);

}  // namespace morvast_app::host::qt
