#pragma once
// A private X display for tests and benchmarks: Xvfb on a free display number with openbox
// managing it. Both processes end with the session.
#include <sys/types.h>

#include <memory>
#include <string>

namespace morvast_app::testing {

class XSession {
 public:
  // Null with `why` set when the session cannot be had; `missing_server` tells whether that is
  // because Xvfb is not installed.
  static std::unique_ptr<XSession> start(std::string& why, bool& missing_server, int width = 1920,
                                         int height = 1080);
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  const std::string& display() const { return display_; }
  // A process of another program: the X server.
  pid_t server_pid() const { return server_; }

 private:
  XSession() = default;
  std::string display_;
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
};

}  // namespace morvast_app::testing
