#pragma once
// The thread that starts openers, one after another, away from the thread that asks for them,
// and reaps each one that outlives its wait as soon as it ends.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "host/desktop/child_process.hpp"

namespace morvast_app::host::desktop {

class OpenerThread {
 public:
  // Runs on the thread. A child it hands back still runs: it is reaped once it ends and its
  // status is read by no one.
  using Job = std::function<std::optional<ChildProcess>()>;

  OpenerThread();
  // Runs the jobs already posted, then stops; children still running end on their own (in their
  // own sessions, they do not end with us).
  ~OpenerThread();
  OpenerThread(const OpenerThread&) = delete;
  OpenerThread& operator=(const OpenerThread&) = delete;

  // From any thread.
  void post(Job job);

 private:
  void run();
  void wake() const;

  std::mutex mutex_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  const int wake_;  // an eventfd; -1 where none could be made, and the thread then polls
  std::thread thread_;
};

}  // namespace morvast_app::host::desktop
