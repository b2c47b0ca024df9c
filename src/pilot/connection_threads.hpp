#pragma once
// The proxy's own threads. Each runs a single-threaded io_context, so a connection handed to one
// lives there from accept to close: its deadline, both copy directions and its TLS calls run on
// that thread, with no strand and no wake-up of another thread between two events.
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <asio/execution_context.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace morvast_app::pilot {

inline constexpr std::size_t kConnectionThreads = 4;

// Owned by the task runtime's context as one of its services: the threads start with the first
// proxy of that runtime and stop when the runtime ends, taking their connections with them.
class ConnectionThreads : public asio::execution_context::service {
 public:
  using Executor = asio::io_context::executor_type;
  static asio::execution_context::id id;

  explicit ConnectionThreads(asio::execution_context& owner);
  ~ConnectionThreads() override;

  // A connection's place on one thread, counted as that thread's load until it is dropped.
  class Lease {
   public:
    Lease(Lease&& other) noexcept
        : load_(std::exchange(other.load_, nullptr)), executor_(other.executor_) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (load_ != nullptr) load_->fetch_sub(1, std::memory_order_relaxed);
    }
    const Executor& executor() const { return executor_; }

   private:
    friend class ConnectionThreads;
    Lease(std::atomic<std::size_t>& load, Executor executor)
        : load_(&load), executor_(std::move(executor)) {
      load_->fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<std::size_t>* load_;
    Executor executor_;
  };

  // The thread with the fewest connections; ties go to the first, which also accepts.
  Lease least_loaded();
  // Connections open on all threads, as their leases count them.
  std::size_t open_connections() const;
  // The thread the accept loop runs on.
  Executor first() { return workers_.front()->context.get_executor(); }

 private:
  // The load outlives the context: destroying the context ends its connections' leases.
  struct Worker {
    std::atomic<std::size_t> load{0};
    asio::io_context context{1};
    asio::executor_work_guard<Executor> work{context.get_executor()};
    std::thread thread;
  };
  void shutdown() override;

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace morvast_app::pilot
