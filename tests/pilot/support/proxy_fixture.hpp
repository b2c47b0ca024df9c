/*
 * Runs the proxy inside the test process on its own task runtime and gives tests its port, its
 * token and a log of connection ends. The constructor splits the address returned by start_pilot;
 * pages then connect to the port and put the token in front of their paths. The proxy's callback
 * fills the log under a mutex, and tests wait on it until enough ends have come in.
 */
#pragma once
// A proxy started the way the voice endpoint starts it, pointed at a chosen voice host port.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "page_client.hpp"
#include "pilot/endpoint.hpp"
#include "runtime/task_runtime.hpp"
#include "test_pki.hpp"

namespace morvast_app::pilot {
// Lets failed comparisons show cause names; it sits in the namespace of Cause so that googletest
// finds it.
inline void PrintTo(Cause cause, std::ostream* out) { *out << cause_name(cause); }
}  // namespace morvast_app::pilot

namespace morvast_test::pilot {

// How the proxy's connections ended, in the order they ended.
class ConnectionLog {
 public:
  using Cause = morvast_app::pilot::Cause;

  void add(const morvast_app::pilot::ConnectionEnd& end) {
    const std::lock_guard lock(mutex_);
    causes_.push_back(end.cause);
    changed_.notify_all();
  }
  // Waits until `count` connections have ended; their causes, or fewer on time-out.
  std::vector<Cause> wait_for(std::size_t count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return causes_.size() >= count; });
    // Returns the whole log, which can hold more than count entries, so comparing it with an exact
    // list also catches extra ends already logged.
    return causes_;
  }
  std::vector<Cause> causes() const {
    const std::lock_guard lock(mutex_);
    return causes_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Cause> causes_;
};

class ProxyUnderTest {
 public:
  explicit ProxyUnderTest(std::uint16_t voice_port, std::size_t threads = 4) : runtime_(threads) {
    // The callback holds its own shared pointer to the log, so the log lives as long as the
    // callback does.
    const auto address = morvast_app::pilot::start_pilot(
        runtime_.executor(),
        {test_pki().ca_pem, "127.0.0.1", voice_port,
         [log = log_](const morvast_app::pilot::ConnectionEnd& end) { log->add(end); }});
    if (!address) throw std::runtime_error(address.error());
    address_ = address.value();
    const std::size_t colon = address_.rfind(':');
    const std::size_t slash = address_.find('/', colon);
    port_ = static_cast<std::uint16_t>(std::stoul(address_.substr(colon + 1, slash - colon - 1)));
    token_ = address_.substr(slash);
  }

  std::uint16_t port() const { return port_; }
  const std::string& token() const { return token_; }
  PageClient connect() const { return PageClient(port_); }
  const ConnectionLog& ends() const { return *log_; }
  // Connections that carry a page's request now.
  std::size_t sending() {
    return morvast_app::pilot::sending_pilot_connections(runtime_.executor());
  }

 private:
  // Must be declared before use in the constructor body and before runtime_, which is therefore
  // destroyed first.
  std::shared_ptr<ConnectionLog> log_ = std::make_shared<ConnectionLog>();
  morvast_app::runtime::TaskRuntime runtime_;
  std::string address_;
  std::uint16_t port_ = 0;
  std::string token_;
};

template <class Predicate>
bool eventually(Predicate predicate,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The predicate runs at least once, even with a zero timeout. The deadline is checked between
  // calls, so a slow predicate can overrun it.
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace morvast_test::pilot
