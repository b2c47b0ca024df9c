#pragma once
// The voice host of the benchmark: a lean TLS server on loopback, one blocking thread per
// connection, so that what it adds weighs as little as possible and the same on every path.
//   POST with Content-Length n: reads the n body bytes, then answers with the body, or with
//     X-Reply-Bytes m bytes when the request asks for them.
//   GET /rtc with a WebSocket upgrade: echoes every frame until a close frame or the end.
// Every reply ends the connection (Connection: close, then the TLS close notice).
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "test_pki.hpp"

namespace morvast_bench::proxy {

class BenchHost {
 public:
  explicit BenchHost(const morvast_test::pilot::Identity& identity);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  void accept_loop();
  void serve(int fd);

  SSL_CTX* tls_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread acceptor_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t active_ = 0;  // connections still being served
};

}  // namespace morvast_bench::proxy
