#pragma once
// The process's one multi-threaded task runtime: an Asio io_context run by a small thread pool.
#include <cstddef>
#include <thread>
#include <utility>
#include <vector>

#include <asio.hpp>

namespace morvast_app::runtime {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t threads = default_threads())
      : work_(asio::make_work_guard(context_)) {
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { context_.run(); });
  }
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  ~TaskRuntime() {
    work_.reset();
    context_.stop();
    for (auto& worker : workers_) worker.join();
  }

  asio::io_context& context() { return context_; }
  asio::io_context::executor_type executor() { return context_.get_executor(); }

  template <class F>
  void spawn(F&& task) {
    asio::post(context_, std::forward<F>(task));
  }

  // The tasks only start work and hand it on: blocking fetches and the proxy's connections run on
  // threads of their own. More workers would each cost a stack and per-thread storage, idle.
  static constexpr std::size_t default_threads() { return 2; }

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> workers_;
};

}  // namespace morvast_app::runtime
