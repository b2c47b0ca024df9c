/*
 * Accepts loopback connections on a thread of its own and serves each one on a detached thread,
 * from the TLS handshake to the close. A connection's request head decides its path: a WebSocket
 * upgrade goes to the frame echo, everything else to the POST answer. Bytes read past the head are
 * handed on, since body or frames may arrive together with it. The threads share the TLS context
 * and a count of active connections, and the destructor waits for that count to reach zero before
 * it frees the context.
 */
#include "bench_host.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/pem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "voice_host.hpp"

namespace morvast_bench::proxy {
namespace {

// Looks at what follows each line break, which skips the request line. Names compare without
// regard to case, the first match wins, and leading spaces are dropped: "content-length:  42"
// yields "42".
std::optional<std::string> header(std::string_view head, std::string_view name) {
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;
       at = head.find("\r\n", at + 2)) {
    const std::string_view line = head.substr(at + 2, head.find("\r\n", at + 2) - at - 2);
    // The size test comes first and keeps the index of the colon in range. The colon must follow
    // the name directly, so a longer header name with the same beginning does not match.
    if (line.size() > name.size() && line[name.size()] == ':' &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      std::string_view value = line.substr(name.size() + 1);
      while (value.starts_with(' ')) value.remove_prefix(1);
      return std::string(value);
    }
  }
  return std::nullopt;
}

// Owns the SSL object and the descriptor. SSL_set_fd leaves the descriptor open when the SSL
// object is freed, so the destructor closes it separately.
class Session {
 public:
  Session(SSL_CTX* tls, int fd) : ssl_(SSL_new(tls)), fd_(fd) { SSL_set_fd(ssl_, fd_); }
  ~Session() {
    SSL_free(ssl_);
    ::close(fd_);
  }

  bool handshake() { return SSL_accept(ssl_) == 1; }

  // More bytes appended to `data`; false at the end of the stream or on an error.
  bool read_more(std::string& data) {
    char buffer[16384];
    std::size_t got = 0;
    if (SSL_read_ex(ssl_, buffer, sizeof buffer, &got) != 1) return false;
    data.append(buffer, got);
    return true;
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t sent = 0;
      if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &sent) != 1) return false;
      bytes.remove_prefix(sent);
    }
    return true;
  }

  // The close notice and the end of the sending side, then whatever the peer still sends.
  void finish() {
    // Closing a socket with unread input can make TCP send a reset, which may cost the peer the
    // end of the reply. Hence the reading until the peer ends its side too.
    SSL_shutdown(ssl_);
    ::shutdown(fd_, SHUT_WR);
    std::string ignored;
    while (read_more(ignored)) ignored.clear();
  }

 private:
  SSL* ssl_;
  int fd_;
};

// `data` may already hold the start of the body behind the head: with a head of 150 bytes and 1000
// bytes read, 850 count as received. Without Content-Length the body is taken as empty. If the
// stream ends early, no answer is sent.
void answer_post(Session& session, std::string data, std::size_t head_end, std::string_view head) {
  const std::size_t length = std::stoul(header(head, "Content-Length").value_or("0"));
  const auto reply_bytes = header(head, "X-Reply-Bytes");
  std::string body = data.substr(head_end);
  std::size_t received = body.size();
  // Large bodies are counted, not kept.
  if (reply_bytes) body.clear();
  while (received < length) {
    std::string more;
    if (!session.read_more(more)) return;
    received += more.size();
    if (!reply_bytes) body += more;
  }
  const std::size_t size = reply_bytes ? std::stoul(*reply_bytes) : body.size();
  if (!session.send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                    std::to_string(size) + "\r\n\r\n")) {
    return;
  }
  if (!reply_bytes) {
    session.send(body);
    return;
  }
  // At most 64 KiB per write, the last one cut to fit: 150000 bytes go out as 65536, 65536 and
  // 18928. With size 0 the chunk is empty, but the loop is not entered.
  const std::string chunk(std::min<std::size_t>(size, 1u << 16), 'y');
  for (std::size_t sent = 0; sent < size; sent += chunk.size()) {
    if (!session.send(std::string_view(chunk).substr(0, std::min(chunk.size(), size - sent)))) {
      return;
    }
  }
}

void echo_frames(Session& session, std::string data) {
  for (;;) {
    while (data.size() < 2) {
      if (!session.read_more(data)) return;
    }
    const auto first = static_cast<std::uint8_t>(data[0]);
    std::size_t size = static_cast<std::uint8_t>(data[1]) & 0x7f;
    std::size_t at = 2;
    if (size == 126) {
      while (data.size() < 4) {
        if (!session.read_more(data)) return;
      }
      // The value 126 announces a 16-bit length in network order: bytes 0x01 0x2c mean 300, and
      // the header is then 4 bytes long before any mask.
      size = (static_cast<std::uint8_t>(data[2]) << 8) | static_cast<std::uint8_t>(data[3]);
      at = 4;
    }
    const bool masked = (static_cast<std::uint8_t>(data[1]) & 0x80) != 0;
    // For a masked payload of 120 bytes the second byte is 0xf8: size 120, at 2, end 2 + 4 + 120 =
    // 126, and the payload starts at 6.
    const std::size_t end = at + (masked ? 4 : 0) + size;
    while (data.size() < end) {
      if (!session.read_more(data)) return;
    }
    std::string payload = data.substr(end - size, size);
    if (masked) {
      // The four mask bytes start at `at` and repeat over the payload. They are still needed here,
      // so the frame is erased from `data` afterwards.
      for (std::size_t i = 0; i < size; ++i) payload[i] ^= data[at + i % 4];
    }
    // Removes this frame alone; the beginning of the next one may have come with the same read and
    // stays at the front.
    data.erase(0, end);
    if (!session.send(morvast_test::pilot::websocket_frame(first, payload))) return;
    // Opcode 8 is a close frame. It is echoed like the others before the loop ends.
    if ((first & 0x0f) == 0x8) return;
  }
}

}  // namespace

BenchHost::BenchHost(const morvast_test::pilot::Identity& identity)
    : tls_(SSL_CTX_new(TLS_server_method())) {
  // Length -1 makes the BIO read up to the terminating null. The context takes references of its
  // own to the certificate and key, so both can be freed below before the result is checked.
  BIO* cert_bio = BIO_new_mem_buf(identity.cert_pem.data(), -1);
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  BIO* key_bio = BIO_new_mem_buf(identity.key_pem.data(), -1);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  const bool ready = cert != nullptr && key != nullptr &&
                     SSL_CTX_use_certificate(tls_, cert) == 1 &&
                     SSL_CTX_use_PrivateKey(tls_, key) == 1;
  X509_free(cert);
  EVP_PKEY_free(key);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  if (!ready) throw std::runtime_error("bench host: certificate or key");
  // As the test voice host: X25519 first, not this machine's P-384 default.
  SSL_CTX_set1_groups_list(tls_, "X25519:P-256");

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the kernel picks a free one; getsockname then writes it back into
  // `address`.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  socklen_t size = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 128) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("bench host: listener");
  }
  port_ = ntohs(address.sin_port);
  // Started last, when the listener and the context are ready. It also has to be in the body:
  // mutex_, idle_ and active_ are declared after acceptor_ and would not yet exist in its
  // initializer.
  acceptor_ = std::thread([this] { accept_loop(); });
}

BenchHost::~BenchHost() {
  // Set before the shutdown that wakes accept4; otherwise the loop could see the failure with the
  // flag still false and go on. After the join no new connection can be counted, so active_ can
  // only fall.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return active_ == 0; });
  SSL_CTX_free(tls_);
}

void BenchHost::accept_loop() {
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    {
      // Counted before the thread starts, so the destructor cannot miss a connection that was
      // accepted but is not yet being served.
      const std::lock_guard lock(mutex_);
      ++active_;
    }
    std::thread([this, fd] {
      serve(fd);
      // Notifying under the lock keeps the destructor from leaving its wait, and destroying idle_,
      // while notify_all is still running.
      const std::lock_guard lock(mutex_);
      --active_;
      idle_.notify_all();
    }).detach();
  }
}

void BenchHost::serve(int fd) {
  Session session(tls_, fd);
  if (!session.handshake()) return;
  std::string data;
  std::size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (!session.read_more(data)) return;
  }
  // Moves past the blank line, so head_end is the offset of the first byte of the body or of the
  // first frame.
  head_end += 4;
  const std::string head = data.substr(0, head_end);
  const auto key = header(head, "Sec-WebSocket-Key");
  if (head.starts_with("GET /rtc") && key) {
    if (!session.send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                      "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                      morvast_test::pilot::websocket_accept(*key) + "\r\n\r\n")) {
      return;
    }
    echo_frames(session, data.substr(head_end));
  } else {
    answer_post(session, data, head_end, head);
  }
  session.finish();
}

}  // namespace morvast_bench::proxy
