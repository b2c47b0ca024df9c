#pragma once
// The voice endpoint: starts the local proxy once per process and hands out its base address.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <asio/any_io_executor.hpp>

#include "base/result.hpp"
#include "pilot/connection_end.hpp"

namespace morvast_app::pilot {

using AddressHandler = std::function<void(Result<std::string>)>;

// A cell written at most once, with one start-up permit. While a start-up runs, other callers
// wait without blocking a thread; a success answers them all with the stored address, a failure
// answers only the caller whose start-up failed and hands the permit to the next waiter, who
// runs its own start-up. A start-up that throws has failed with the exception's text. Failures
// are never remembered.
class EndpointCell {
 public:
  using StartUp = std::function<Result<std::string>()>;

  // Answers `done` with the stored address, or runs (or waits for) a start-up.
  void get(StartUp start_up, AddressHandler done);
  std::optional<std::string> address() const;

 private:
  struct Waiter {
    StartUp start_up;
    AddressHandler done;
  };
  void run_start_ups(StartUp start_up, AddressHandler done);

  mutable std::mutex mutex_;
  std::optional<std::string> address_;
  bool permit_taken_ = false;
  std::deque<Waiter> waiters_;
};

// The process-wide cell behind `voice_endpoint`.
EndpointCell& pilot_endpoint();

struct PilotSettings {
  std::string ca_pem;      // the one authority the voice link trusts
  std::string voice_host;  // IP address of the voice host
  std::uint16_t voice_port = 0;
  ConnectionWatch watch;  // hears how each connection ended; the program sets none
};

// Builds the TLS configuration, binds the loopback listener, draws the token and starts the
// accept loop on the proxy's threads, which `executor`'s context owns; yields the base address or
// the failing component's error text. A failure leaves no socket open.
Result<std::string> start_pilot(const asio::any_io_executor& executor,
                                const PilotSettings& settings);

// Page connections of the proxy of `executor`'s context that carry a request now; none before it
// started.
std::size_t sending_pilot_connections(const asio::any_io_executor& executor);

// The command's body: the address from `cell`, starting the proxy first when needed.
void voice_endpoint(EndpointCell& cell, const asio::any_io_executor& executor,
                    PilotSettings settings, AddressHandler done);

}  // namespace morvast_app::pilot
