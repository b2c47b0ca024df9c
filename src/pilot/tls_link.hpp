#pragma once
// The pinned TLS link to the voice host: OpenSSL driven directly over a non-blocking socket, so
// that data already at hand moves without a trip through the task runtime's queue.
#include <openssl/ssl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include "base/result.hpp"
#include "pilot/connection_end.hpp"

namespace morvast_app::pilot {

// Built once, then shared read-only by every connection.
using TlsConfig = std::shared_ptr<SSL_CTX>;

inline constexpr std::chrono::seconds kLinkTimeLimit{8};

struct VoiceTarget {
  std::string host;  // an IP address: the TCP target and the name the certificate must carry
  std::uint16_t port = 0;
};

// A TLS 1.2/1.3 client configuration whose only trust anchor is the one PEM certificate given.
Result<TlsConfig> make_pilot_tls_config(std::string_view ca_pem);

// A TLS client session over a connected TCP socket. All calls of one link run on one thread.
class TlsLink {
 public:
  TlsLink(asio::ip::tcp::socket socket, TlsConfig config);
  TlsLink(const TlsLink&) = delete;
  TlsLink& operator=(const TlsLink&) = delete;

  // Null when the session cannot be made.
  SSL* native_handle() const { return ssl_.get(); }
  asio::ip::tcp::socket& socket() { return socket_; }
  // Closes the socket; no TLS call touches it afterwards, and a pending wait ends at once.
  void close();

  asio::awaitable<asio::error_code> handshake();
  // Some bytes, or asio::error::eof once the peer's close notice has arrived.
  asio::awaitable<std::pair<asio::error_code, std::size_t>> read_some(std::span<char> buffer);
  // `more`: further bytes follow at once, so the kernel may hold this record back to send it
  // with the next ones in fewer, larger segments; flush() ends the holding.
  enum class Follow { nothing, more };
  asio::awaitable<asio::error_code> write(std::span<const char> bytes,
                                          Follow follow = Follow::nothing);
  asio::error_code flush();
  // Whether the next read_some has bytes without waiting for the socket.
  bool decrypted_at_hand() const { return !closed_ && ssl_ && SSL_pending(ssl_.get()) > 0; }
  // Sends this side's close notice and then ends the TCP sending side; reading goes on.
  asio::awaitable<asio::error_code> shutdown_send();

 private:
  template <class Operation>
  asio::awaitable<asio::error_code> drive(Operation operation);
  asio::awaitable<asio::error_code> wait_readable();
  asio::awaitable<asio::error_code> wait_writable();

  asio::ip::tcp::socket socket_;
  TlsConfig config_;
  struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
  };
  std::unique_ptr<SSL, SslFree> ssl_;
  bool closed_ = false;
  bool held_back_ = false;
  int send_flags_ = 0;
};

// The voice link once it is up, or the step at which it failed.
struct VoiceLink {
  std::shared_ptr<TlsLink> stream;
  ConnectionEnd failure;
  explicit operator bool() const { return stream != nullptr; }
};

// TCP connection with keep-alive plus the verified handshake (no SNI, the address as the name),
// all within `limit`.
asio::awaitable<VoiceLink> connect_voice_host(
    TlsConfig config, VoiceTarget target,
    std::chrono::steady_clock::duration limit = kLinkTimeLimit);

}  // namespace morvast_app::pilot
