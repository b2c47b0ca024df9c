#pragma once
// The test voice host: a TLS server on loopback that answers as the voice service does
// (Access-Control-Allow-Origin on every reply, Connection: close), echoes request bodies, speaks
// a minimal WebSocket on /rtc, and records the raw bytes of every connection.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>

#include "test_pki.hpp"

namespace morvast_test::pilot {

struct ReceivedRequest {
  std::string head;  // request line and headers, up to and including the blank line
  std::string body;
};

class TestVoiceHost {
 public:
  struct Options {
    Identity identity;
    bool record = true;
    // false: a request's reply carries the body's length in decimal instead of the body.
    bool echo = true;
    // The newest protocol version the host speaks (e.g. TLS1_2_VERSION); 0 for the library's.
    int max_version = 0;
    // Called for every HTTP request (not for WebSocket frames), on a host thread.
    std::function<void(const ReceivedRequest&)> on_request;
    std::size_t threads = 2;
  };

  explicit TestVoiceHost(Options options);
  ~TestVoiceHost();

  std::uint16_t port() const { return port_; }
  std::size_t tcp_connections() const;
  std::size_t failed_handshakes() const;
  // Handshakes whose client named a server (SNI).
  std::size_t server_names_seen() const;
  // The raw bytes of each finished connection that completed a handshake, in finishing order.
  std::vector<std::string> received() const;
  // Waits until `count` connections have finished; their raw bytes, or fewer on time-out.
  std::vector<std::string> wait_for_finished(std::size_t count,
                                             std::chrono::milliseconds timeout) const;

 private:
  struct Connection;
  friend struct Connection;
  void finished(std::string bytes);

  Options options_;
  asio::ssl::context tls_;
  asio::io_context context_;
  asio::ip::tcp::acceptor listener_;
  std::vector<std::thread> threads_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::size_t tcp_connections_ = 0;
  std::size_t failed_handshakes_ = 0;
  std::size_t server_names_seen_ = 0;
  std::vector<std::string> finished_;
  std::size_t finished_count_ = 0;
};

// A TCP listener that accepts and then never says a word (a handshake that never completes).
class SilentHost {
 public:
  SilentHost();
  ~SilentHost();
  std::uint16_t port() const { return port_; }
  std::size_t accepted() const;

 private:
  asio::io_context context_;
  asio::ip::tcp::acceptor listener_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> held_;
  std::thread thread_;
};

// A loopback port on which nothing listens.
std::uint16_t closed_port();

// The server frame that echoes one client frame's payload.
std::string websocket_frame(std::uint8_t first_byte, std::string_view payload);
// A masked client frame.
std::string masked_websocket_frame(std::uint8_t first_byte, std::string_view payload,
                                   std::uint32_t mask);
// The Sec-WebSocket-Accept value for a key.
std::string websocket_accept(std::string_view key);

}  // namespace morvast_test::pilot
