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
        : load_(std::exchange(other.load_, nullptr)),
          sending_(std::exchange(other.sending_, nullptr)),
          marked_(std::exchange(other.marked_, false)),
          executor_(other.executor_) {}
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (load_ != nullptr) load_->fetch_sub(1, std::memory_order_relaxed);
      if (marked_) sending_->fetch_sub(1, std::memory_order_relaxed);
    }
    const Executor& executor() const { return executor_; }
    // The page has sent a request on this connection: counted as sending until it ends.
    void mark_sending() {
      if (marked_ || sending_ == nullptr) return;
      marked_ = true;
      sending_->fetch_add(1, std::memory_order_relaxed);
    }

   private:
    friend class ConnectionThreads;
    Lease(std::atomic<std::size_t>& load, std::atomic<std::size_t>& sending, Executor executor)
        : load_(&load), sending_(&sending), executor_(std::move(executor)) {
      load_->fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<std::size_t>* load_;
    std::atomic<std::size_t>* sending_;
    bool marked_ = false;
    Executor executor_;
  };

  // The thread with the fewest connections; ties go to the first, which also accepts.
  Lease least_loaded();
  // Connections on all threads that carry a page's request, from its first line to their end
  // (not those a page opened ahead and sent nothing on).
  std::size_t sending_connections() const;
  // The thread the accept loop runs on.
  Executor first() { return workers_.front()->context.get_executor(); }

 private:
  // The load outlives the context: destroying the context ends its connections' leases.
  struct Worker {
    std::atomic<std::size_t> load{0};
    std::atomic<std::size_t> sending{0};
    asio::io_context context{1};
    asio::executor_work_guard<Executor> work{context.get_executor()};
    std::thread thread;
  };
  void shutdown() override;

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace morvast_app::pilot
