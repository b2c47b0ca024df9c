#pragma once
// Moving work onto the Qt GUI thread from any thread, while the host runs.
#include <functional>
#include <future>
#include <memory>

#include <QObject>

#include "host/result.hpp"

namespace morvast_app::host::qt {

class GuiThread {
 public:
  // The object that receives posted work; set on the GUI thread when the host starts, cleared
  // (nullptr) before it ends. Work still queued then is dropped.
  static void attach(QObject* target);
  static bool is_current();
  // Queues a task for the GUI thread; false when the host is not running.
  static bool post(std::function<void()> task);

  // Runs a task on the GUI thread and waits for its outcome; runs it directly on that thread.
  template <class T>
  static Result<T> call(std::function<Result<T>()> task) {
    if (is_current()) return task();
    auto promise = std::make_shared<std::promise<Result<T>>>();
    auto future = promise->get_future();
    if (!post([promise, task = std::move(task)] { promise->set_value(task()); })) {
      return Error{"the host is not running"};
    }
    try {
      return future.get();
    } catch (const std::future_error&) {
      // The host ended before the task ran.
      return Error{"the host is not running"};
    }
  }
};

}  // namespace morvast_app::host::qt
