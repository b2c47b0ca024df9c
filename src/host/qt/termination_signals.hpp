#pragma once
// SIGTERM (log-out, shutdown, kill), SIGINT and SIGHUP taken as a request to close: the handler
// only notes the signal on a pipe, and the GUI thread then closes as the user would, so that the
// engine writes its page storage and every thread stops as on any close. Signals that come
// together (a terminal hanging up during a log-out) ask for that one close; a signal once the GUI
// thread has begun the close ends the process at once. A signal ignored when the program started
// (nohup, a script's background job) stays ignored.
#include <csignal>
#include <functional>
#include <memory>

#include "base/result.hpp"

class QSocketNotifier;

namespace morvast_app::host::qt {

class TerminationSignals {
 public:
  // `close` runs on the calling thread's event loop, once, at the first signal. One at a time.
  static Result<std::unique_ptr<TerminationSignals>> install(std::function<void()> close);

  struct Made {};  // only install() makes one
  explicit TerminationSignals(Made);
  // From now on a signal ends the process at once. GUI thread; the first signal's close calls it.
  void close_begun();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  int read_end_ = -1;
  int write_end_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> close_;
  struct Previous {
    int number;
    struct sigaction action;
  };
  Previous previous_[3]{};
  int installed_ = 0;
};

}  // namespace morvast_app::host::qt
