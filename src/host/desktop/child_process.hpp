#pragma once
// A program started with nothing of ours but standard input, output and error, whose end can be
// awaited for a bounded time.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "base/result.hpp"

namespace morvast_app::host::desktop {

// How a child ended, as waitid reports it.
struct ChildEnd {
  bool exited = true;  // false: ended by the signal in `code`
  int code = 0;
};

class ChildProcess {
 public:
  // Starts `program` (an absolute path) with the arguments after its own name and this process's
  // environment; every descriptor above 2 is closed in the child before it runs.
  static Result<ChildProcess> start(const std::string& program,
                                    const std::vector<std::string>& arguments);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits at most `limit` for the end; none while the child still runs. Once it has answered an
  // end, the child is reaped and the answer stays.
  std::optional<ChildEnd> wait_for(std::chrono::milliseconds limit);

 private:
  ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}

  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<ChildEnd> end_;
};

}  // namespace morvast_app::host::desktop
