#include "pilot/connection_threads.hpp"

#include <asio/steady_timer.hpp>

namespace morvast_app::pilot {

asio::execution_context::id ConnectionThreads::id;

ConnectionThreads::ConnectionThreads(asio::execution_context& owner)
    : asio::execution_context::service(owner) {
  workers_.reserve(kConnectionThreads);
  for (std::size_t i = 0; i < kConnectionThreads; ++i) {
    auto worker = std::make_unique<Worker>();
    // The context makes its reactor (and that reactor's descriptors) on first use; made now, so
    // that a connection handed over while descriptors run short does not fail there.
    { const asio::steady_timer first_use(worker->context); }
    worker->thread = std::thread([context = &worker->context] { context->run(); });
    workers_.push_back(std::move(worker));
  }
}

ConnectionThreads::~ConnectionThreads() { shutdown(); }

ConnectionThreads::Lease ConnectionThreads::least_loaded() {
  Worker* chosen = workers_.front().get();
  std::size_t lowest = chosen->load.load(std::memory_order_relaxed);
  for (const auto& worker : workers_) {
    const std::size_t load = worker->load.load(std::memory_order_relaxed);
    if (load < lowest) {
      lowest = load;
      chosen = worker.get();
    }
  }
  return Lease(chosen->load, chosen->sending, chosen->context.get_executor());
}

std::size_t ConnectionThreads::sending_connections() const {
  std::size_t sending = 0;
  for (const auto& worker : workers_) sending += worker->sending.load(std::memory_order_relaxed);
  return sending;
}

// Stops every thread before any context is destroyed, so no connection runs while another's
// sockets go away; the contexts then destroy their suspended connections with the workers.
void ConnectionThreads::shutdown() {
  for (const auto& worker : workers_) worker->context.stop();
  for (const auto& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

}  // namespace morvast_app::pilot
