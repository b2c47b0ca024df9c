#pragma once
// The pinned TLS link to the voice host.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ssl.hpp>

#include "host/result.hpp"

namespace morvast_app::pilot {

using TlsStream = asio::ssl::stream<asio::ip::tcp::socket>;
// Built once, then shared read-only by every connection.
using TlsConfig = std::shared_ptr<asio::ssl::context>;

inline constexpr std::chrono::seconds kLinkTimeLimit{8};

struct VoiceTarget {
  std::string host;  // an IP address: the TCP target and the name the certificate must carry
  std::uint16_t port = 0;
};

// A TLS 1.2/1.3 client configuration whose only trust anchor is the one PEM certificate given.
Result<TlsConfig> make_pilot_tls_config(std::string_view ca_pem);

// TCP connection with keep-alive plus the verified handshake (no SNI, the address as the name),
// all within `limit`; null on any failure.
asio::awaitable<std::shared_ptr<TlsStream>> connect_voice_host(
    TlsConfig config, VoiceTarget target,
    std::chrono::steady_clock::duration limit = kLinkTimeLimit);

// Sends this side's close notice and leaves the stream readable, so the other direction can
// still run to its end (a half-close). Completes with void(asio::error_code).
template <class CompletionToken>
auto async_send_close_notify(TlsStream& stream, CompletionToken&& token) {
  return asio::async_initiate<CompletionToken, void(asio::error_code)>(
      [&stream](auto handler) {
        SSL* ssl = stream.native_handle();
        const int before = SSL_get_shutdown(ssl);
        // With the peer's notice marked as received, the shutdown only writes ours instead of
        // also reading (and discarding) what the peer still sends. The engine runs that step
        // inside this call, so the mark is gone before any read of the other direction.
        SSL_set_shutdown(ssl, before | SSL_RECEIVED_SHUTDOWN);
        stream.async_shutdown(std::move(handler));
        SSL_set_shutdown(ssl, SSL_SENT_SHUTDOWN | (before & SSL_RECEIVED_SHUTDOWN));
      },
      token);
}

}  // namespace morvast_app::pilot
