#include "voice_host.hpp"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

namespace morvast_test::pilot {
namespace {

using asio::ip::tcp;
using TlsStream = asio::ssl::stream<tcp::socket>;
constexpr auto use_nothrow = asio::experimental::as_tuple(asio::use_awaitable);

// Sends this side's close notice and leaves the stream readable (a half-close). Marking the
// peer's notice as received makes the engine only write ours instead of also reading; it does
// that step inside this call, so the mark is gone before any read runs.
template <class CompletionToken>
auto async_send_close_notify(TlsStream& stream, CompletionToken&& token) {
  return asio::async_initiate<CompletionToken, void(asio::error_code)>(
      [&stream](auto handler) {
        SSL* ssl = stream.native_handle();
        const int before = SSL_get_shutdown(ssl);
        SSL_set_shutdown(ssl, before | SSL_RECEIVED_SHUTDOWN);
        stream.async_shutdown(std::move(handler));
        SSL_set_shutdown(ssl, SSL_SENT_SHUTDOWN | (before & SSL_RECEIVED_SHUTDOWN));
      },
      token);
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The value of a header (name matched without regard to case), if present.
std::optional<std::string> header(std::string_view head, std::string_view name) {
  const std::string wanted = lower(name) + ":";
  std::size_t line = head.find('\n');
  while (line != std::string_view::npos && line + 1 < head.size()) {
    const std::size_t start = line + 1;
    const std::size_t end = head.find('\n', start);
    std::string_view text = head.substr(start, end == std::string_view::npos ? end : end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (lower(text.substr(0, wanted.size())) == wanted) {
      std::string_view value = text.substr(wanted.size());
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return std::string(value);
    }
    line = end;
  }
  return std::nullopt;
}

std::string reply(std::string_view status, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) +
         "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n"
         "Content-Type: application/octet-stream\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace

std::string websocket_accept(std::string_view key) {
  const std::string text = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  std::array<unsigned char, 32> encoded{};
  const int size = EVP_EncodeBlock(encoded.data(), digest.data(), digest.size());
  return {reinterpret_cast<const char*>(encoded.data()), static_cast<std::size_t>(size)};
}

namespace {

std::string frame_header(std::uint8_t first_byte, std::size_t size, bool masked) {
  std::string out(1, static_cast<char>(first_byte));
  const std::uint8_t mask_bit = masked ? 0x80 : 0;
  if (size < 126) {
    out.push_back(static_cast<char>(mask_bit | size));
  } else if (size <= 0xffff) {
    out.push_back(static_cast<char>(mask_bit | 126));
    out.push_back(static_cast<char>(size >> 8));
    out.push_back(static_cast<char>(size & 0xff));
  } else {
    out.push_back(static_cast<char>(mask_bit | 127));
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(size >> shift));
  }
  return out;
}

}  // namespace

std::string websocket_frame(std::uint8_t first_byte, std::string_view payload) {
  return frame_header(first_byte, payload.size(), false) + std::string(payload);
}

std::string masked_websocket_frame(std::uint8_t first_byte, std::string_view payload,
                                   std::uint32_t mask) {
  std::string out = frame_header(first_byte, payload.size(), true);
  const std::array<char, 4> key = {static_cast<char>(mask >> 24), static_cast<char>(mask >> 16),
                                   static_cast<char>(mask >> 8), static_cast<char>(mask)};
  out.append(key.data(), key.size());
  for (std::size_t i = 0; i < payload.size(); ++i) out.push_back(payload[i] ^ key[i % 4]);
  return out;
}

struct TestVoiceHost::Connection {
  TestVoiceHost& host;
  TlsStream stream;
  std::string data;  // everything received so far
  bool at_end = false;

  Connection(TestVoiceHost& owner, tcp::socket socket)
      : host(owner), stream(std::move(socket), owner.tls_) {}

  asio::awaitable<bool> read_more() {
    if (at_end) co_return false;
    std::array<char, 16384> buffer;
    const auto [ec, n] = co_await stream.async_read_some(asio::buffer(buffer), use_nothrow);
    if (ec) {
      at_end = true;
      co_return false;
    }
    data.append(buffer.data(), n);
    co_return true;
  }

  asio::awaitable<bool> read_to(std::size_t size) {
    while (data.size() < size) {
      const bool more = co_await read_more();
      if (!more) co_return false;
    }
    co_return true;
  }

  asio::awaitable<bool> send(std::string_view bytes) {
    const auto [ec, n] = co_await asio::async_write(stream, asio::buffer(bytes), use_nothrow);
    co_return !ec;
  }

  // Echoes frames until the page's close frame (answered in kind) or the end of the stream.
  asio::awaitable<void> echo_frames(std::size_t at) {
    for (;;) {
      bool ok = co_await read_to(at + 2);
      if (!ok) co_return;
      const auto first = static_cast<std::uint8_t>(data[at]);
      const auto second = static_cast<std::uint8_t>(data[at + 1]);
      std::size_t size = second & 0x7f;
      std::size_t pos = at + 2;
      const std::size_t extra = size == 126 ? 2 : size == 127 ? 8 : 0;
      ok = co_await read_to(pos + extra);
      if (!ok) co_return;
      if (extra != 0) {
        size = 0;
        for (std::size_t i = 0; i < extra; ++i) {
          size = (size << 8) | static_cast<std::uint8_t>(data[pos + i]);
        }
        pos += extra;
      }
      const bool masked = (second & 0x80) != 0;
      ok = co_await read_to(pos + (masked ? 4 : 0) + size);
      if (!ok) co_return;
      std::string payload = data.substr(pos + (masked ? 4 : 0), size);
      if (masked) {
        for (std::size_t i = 0; i < size; ++i) payload[i] ^= data[pos + i % 4];
      }
      at = pos + (masked ? 4 : 0) + size;
      const std::string echo = websocket_frame(first, payload);
      ok = co_await send(echo);
      if (!ok) co_return;
      if ((first & 0x0f) == 0x8) co_return;
    }
  }

  asio::awaitable<void> serve() {
    const auto [handshake_ec] =
        co_await stream.async_handshake(asio::ssl::stream_base::server, use_nothrow);
    if (handshake_ec) {
      const std::lock_guard lock(host.mutex_);
      ++host.failed_handshakes_;
      co_return;
    }
    if (SSL_get_servername(stream.native_handle(), TLSEXT_NAMETYPE_host_name) != nullptr) {
      const std::lock_guard lock(host.mutex_);
      ++host.server_names_seen_;
    }
    std::size_t head_end = std::string::npos;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      const bool more = co_await read_more();
      if (!more) break;
    }
    if (head_end != std::string::npos) {
      head_end += 4;
      co_await answer(head_end);
      const auto [notify_ec] = co_await async_send_close_notify(stream, use_nothrow);
      asio::error_code ignored;
      if (!notify_ec) stream.next_layer().shutdown(tcp::socket::shutdown_send, ignored);
    }
    for (bool more = true; more;) more = co_await read_more();
    host.finished(host.options_.record ? std::move(data) : std::string());
  }

  asio::awaitable<void> answer(std::size_t head_end) {
    ReceivedRequest request{data.substr(0, head_end), {}};
    const std::string_view head = request.head;
    const std::string_view request_line = head.substr(0, head.find('\r'));
    const auto key = header(head, "Sec-WebSocket-Key");
    if (request_line.starts_with("GET /rtc") && key &&
        lower(header(head, "Upgrade").value_or("")) == "websocket") {
      const std::string switching =
          "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
          "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
          websocket_accept(*key) + "\r\n\r\n";
      const bool sent = co_await send(switching);
      if (!sent) co_return;
      co_await echo_frames(head_end);
      co_return;
    }
    if (const auto length = header(head, "Content-Length");
        length && !host.options_.echo && !host.options_.record) {
      // Only the body's length is answered: count the bytes instead of keeping them.
      const std::size_t size = std::stoul(*length);
      std::size_t counted = 0;
      for (;;) {
        counted += data.size() - head_end;
        data.resize(head_end);
        if (counted >= size) break;
        const bool more = co_await read_more();
        if (!more) co_return;
      }
      request.body.clear();
      const std::string answer = reply("200 OK", std::to_string(counted));
      co_await send(answer);
      co_return;
    }
    if (const auto length = header(head, "Content-Length")) {
      const std::size_t size = std::stoul(*length);
      const bool complete = co_await read_to(head_end + size);
      if (!complete) co_return;
      request.body = data.substr(head_end, size);
    } else {
      for (bool more = true; more;) more = co_await read_more();
      request.body = data.substr(head_end);
    }
    if (host.options_.on_request) host.options_.on_request(request);
    const std::string answer =
        reply("200 OK", host.options_.echo ? request.body : std::to_string(request.body.size()));
    co_await send(answer);
  }
};

TestVoiceHost::TestVoiceHost(Options options)
    : options_(std::move(options)),
      tls_(asio::ssl::context::tls_server),
      listener_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  tls_.use_certificate_chain(asio::buffer(options_.identity.cert_pem));
  tls_.use_private_key(asio::buffer(options_.identity.key_pem), asio::ssl::context::pem);
  // This machine's OpenSSL settings put P-384 first, whose generic arithmetic makes every
  // handshake costly; the host asks for X25519 instead (one retry of the client's key share).
  SSL_CTX_set1_groups_list(tls_.native_handle(), "X25519:P-256");
  if (options_.max_version != 0) {
    SSL_CTX_set_max_proto_version(tls_.native_handle(), options_.max_version);
  }
  port_ = listener_.local_endpoint().port();
  asio::co_spawn(
      context_,
      [this]() -> asio::awaitable<void> {
        for (;;) {
          const asio::any_io_executor executor = asio::make_strand(context_);
          auto [ec, socket] = co_await listener_.async_accept(executor, use_nothrow);
          if (ec) co_return;
          {
            const std::lock_guard lock(mutex_);
            ++tcp_connections_;
          }
          asio::co_spawn(
              executor,
              [connection = std::make_shared<Connection>(*this, std::move(socket))]() {
                return connection->serve();
              },
              asio::detached);
        }
      },
      asio::detached);
  for (std::size_t i = 0; i < options_.threads; ++i)
    threads_.emplace_back([this] { context_.run(); });
}

// Stops every thread first, so no connection outlives the members it uses.
TestVoiceHost::~TestVoiceHost() {
  context_.stop();
  for (auto& thread : threads_) thread.join();
}

void TestVoiceHost::finished(std::string bytes) {
  const std::lock_guard lock(mutex_);
  if (options_.record) finished_.push_back(std::move(bytes));
  ++finished_count_;
  changed_.notify_all();
}

std::size_t TestVoiceHost::tcp_connections() const {
  const std::lock_guard lock(mutex_);
  return tcp_connections_;
}

std::size_t TestVoiceHost::failed_handshakes() const {
  const std::lock_guard lock(mutex_);
  return failed_handshakes_;
}

std::size_t TestVoiceHost::server_names_seen() const {
  const std::lock_guard lock(mutex_);
  return server_names_seen_;
}

std::vector<std::string> TestVoiceHost::received() const {
  const std::lock_guard lock(mutex_);
  return finished_;
}

std::vector<std::string> TestVoiceHost::wait_for_finished(std::size_t count,
                                                          std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return finished_count_ >= count; });
  return finished_;
}

SilentHost::SilentHost()
    : listener_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
  port_ = listener_.local_endpoint().port();
  asio::co_spawn(
      context_,
      [this]() -> asio::awaitable<void> {
        for (;;) {
          auto [ec, socket] = co_await listener_.async_accept(use_nothrow);
          if (ec) co_return;
          const std::lock_guard lock(mutex_);
          held_.push_back(std::make_unique<tcp::socket>(std::move(socket)));
        }
      },
      asio::detached);
  thread_ = std::thread([this] { context_.run(); });
}

SilentHost::~SilentHost() {
  context_.stop();
  thread_.join();
}

std::size_t SilentHost::accepted() const {
  const std::lock_guard lock(mutex_);
  return held_.size();
}

std::uint16_t closed_port() {
  asio::io_context context;
  tcp::acceptor probe(context, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return probe.local_endpoint().port();
}

}  // namespace morvast_test::pilot
