#pragma once
// A program started on its own, with nothing of ours but standard input, output and error, whose
// end can be awaited for a bounded time.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "base/result.hpp"

namespace morvast_app::host::desktop {

// How a child ended, as waitid reports it.
struct ChildEnd {
  enum class How {
    exited,
    signalled,
    // waitid failed (an unexpected ECHILD: someone else reaped it): nothing says it succeeded.
    unknown,
  };
  How how = How::exited;
  int code = 0;  // the exit status, the signal, or waitid's error
};

class ChildProcess {
 public:
  // Starts `program` (an absolute path) with the arguments after its own name and `environment`
  // ("NAME=value" entries), detached from us: in a session of its own, every signal at its
  // default and none blocked, and every descriptor above 2 closed before it runs.
  static Result<ChildProcess> start(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits at most `limit` for the end; none while the child still runs. Once it has answered an
  // end, the child is reaped and the answer stays.
  std::optional<ChildEnd> wait_for(std::chrono::milliseconds limit);

  pid_t pid() const { return pid_; }
  // Readable once the child has ended; -1 where the kernel gives no such descriptor.
  int end_descriptor() const { return pidfd_; }

 private:
  ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<ChildEnd> end_;
};

}  // namespace morvast_app::host::desktop
