#pragma once
// A proxy started the way the voice endpoint starts it, pointed at a chosen voice host port.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "page_client.hpp"
#include "pilot/endpoint.hpp"
#include "runtime/task_runtime.hpp"
#include "test_pki.hpp"

namespace morvast_test::pilot {

class ProxyUnderTest {
 public:
  explicit ProxyUnderTest(std::uint16_t voice_port, std::size_t threads = 4) : runtime_(threads) {
    const auto address = morvast_app::pilot::start_pilot(
        runtime_.executor(), {test_pki().ca_pem, "127.0.0.1", voice_port});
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

 private:
  morvast_app::runtime::TaskRuntime runtime_;
  std::string address_;
  std::uint16_t port_ = 0;
  std::string token_;
};

template <class Predicate>
bool eventually(Predicate predicate,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace morvast_test::pilot
