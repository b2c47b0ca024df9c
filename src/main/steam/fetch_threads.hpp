#pragma once
// Runs blocking fetches on threads of their own, off the task runtime, each answering its call
// when it ends. Destroying the runner cancels what still runs and waits for those threads, so
// no fetch outlives the commands that started it.
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/result.hpp"
#include "host/bridge.hpp"

namespace morvast_app::steam {

class FetchThreads {
 public:
  // Is handed the runner's cancel flag and must return soon after it is set.
  using Fetch = std::function<CommandResult(const std::atomic<bool>& cancelled)>;

  FetchThreads() = default;
  FetchThreads(const FetchThreads&) = delete;
  FetchThreads& operator=(const FetchThreads&) = delete;
  ~FetchThreads();

  // The answers for a fetch that could not run or did not end with an outcome.
  struct FailureTexts {
    std::string_view no_thread;  // no thread can be started
    std::string_view thrown;     // the fetch threw
  };

  // Answers through `respond` exactly once: with the fetch's outcome, or with one of `texts`.
  void run(bridge::Responder respond, Fetch fetch, FailureTexts texts);

 private:
  struct Running {
    std::thread thread;
    bool done = false;
  };

  void join_finished();  // lock_ held

  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  std::list<Running> running_;
};

}  // namespace morvast_app::steam
