#pragma once
// Moving work onto the Qt GUI thread from any thread, while the host runs.
#include <atomic>
#include <functional>
#include <future>
#include <memory>

#include <QObject>

#include "base/result.hpp"

namespace morvast_app::host::qt {

class GuiThread {
 public:
  // The object that receives posted work; set on the GUI thread when the host starts, cleared
  // (nullptr) on it before it ends. Clearing it drops queued work: calls still waiting for theirs
  // return an error at once.
  static void attach(QObject* target);
  static bool is_current();
  // Queues a task for the GUI thread; false when the host is not running.
  static bool post(std::function<void()> task);

  // Runs a task on the GUI thread and waits for its outcome; runs it directly on that thread.
  template <class T>
  static Result<T> call(std::function<Result<T>()> task) {
    if (is_current()) return task();
    auto pending = std::make_shared<Pending<T>>();
    auto future = pending->promise.get_future();
    const bool queued = post_cancellable(
        [pending, task = std::move(task)] {
          if (!pending->settled.load()) pending->settle(task());
        },
        [pending] { pending->settle(Error{"the host is not running"}); });
    if (!queued) return Error{"the host is not running"};
    return future.get();
  }

 private:
  template <class T>
  struct Pending {
    std::promise<Result<T>> promise;
    std::atomic<bool> settled = false;
    void settle(Result<T> result) {
      if (!settled.exchange(true)) promise.set_value(std::move(result));
    }
  };

  // Queues a task; `cancel` runs instead when the host stops before the task has run.
  static bool post_cancellable(std::function<void()> task, std::function<void()> cancel);
};

}  // namespace morvast_app::host::qt
