#pragma once
// A time limit on a phase of a connection: when it passes, the expiry action runs, which makes
// whatever operation is pending on that phase's sockets end.
#include <chrono>
#include <functional>
#include <memory>

#include <asio/any_io_executor.hpp>
#include <asio/steady_timer.hpp>

namespace morvast_app::pilot {

class Deadline {
 public:
  // `executor` must be the one the guarded operations run on (the connection's thread), so the
  // expiry action never races with them.
  Deadline(const asio::any_io_executor& executor, std::chrono::steady_clock::duration limit,
           std::function<void()> on_expiry)
      : state_(std::make_shared<State>(executor, std::move(on_expiry))) {
    state_->timer.expires_after(limit);
    state_->timer.async_wait([state = state_](const asio::error_code& ec) {
      if (ec || !state->armed) return;
      state->passed = true;
      state->on_expiry();
    });
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline() {
    state_->armed = false;
    state_->timer.cancel();
  }

  // Whether the limit passed (and the expiry action ran).
  bool passed() const { return state_->passed; }

 private:
  struct State {
    State(const asio::any_io_executor& executor, std::function<void()> action)
        : timer(executor), on_expiry(std::move(action)) {}
    asio::steady_timer timer;
    std::function<void()> on_expiry;
    bool armed = true;
    bool passed = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace morvast_app::pilot
