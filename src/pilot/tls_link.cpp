/*
 * Opens a TLS client connection to the voice host and runs it over a non-blocking socket.
 * connect_voice_host sets up the link, connects and shakes hands under one deadline; reads, writes
 * and the closing notice then go through drive, which repeats a TLS call until it completes and
 * suspends the coroutine while the socket is not ready. The library reaches the socket through the
 * small BIO defined here. The TLS state, send flags and closed mark are shared without a lock, so
 * both copy directions must run on the same thread.
 */
#include "pilot/tls_link.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include <asio/error.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/ssl/error.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include "pilot/deadline.hpp"

namespace morvast_app::pilot {
namespace {

constexpr auto use_nothrow = asio::experimental::as_tuple(asio::use_awaitable);

// The TLS library's text for the earliest queued error, or `fallback` when it queued none.
std::string openssl_error_text(std::string_view fallback) {
  // Takes the earliest error and drops the rest, so a later call does not report leftovers.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  if (const char* reason = ERR_reason_error_string(code)) return reason;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct StoreFree {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct CtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};

// A socket BIO that never raises SIGPIPE: a peer that resets must not end the process. Its
// application data points at the link's extra send flags.
int socket_write(BIO* bio, const char* data, size_t size, size_t* written) {
  BIO_clear_retry_flags(bio);
  const auto* extra = static_cast<const int*>(BIO_get_app_data(bio));
  // The flags are read afresh for each send, so a change made by TlsLink::write applies from the
  // next record on.
  const int flags = MSG_NOSIGNAL | (extra != nullptr ? *extra : 0);
  const ssize_t sent = ::send(BIO_get_fd(bio, nullptr), data, size, flags);
  if (sent < 0) {
    // The retry mark is what makes SSL_get_error answer "want write" instead of a failure; without
    // it a full socket buffer would end the connection.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(bio);
    return 0;
  }
  *written = static_cast<size_t>(sent);
  return 1;
}

int socket_read(BIO* bio, char* data, size_t size, size_t* read) {
  BIO_clear_retry_flags(bio);
  const ssize_t got = ::recv(BIO_get_fd(bio, nullptr), data, size, 0);
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_read(bio);
    return 0;
  }
  // Zero bytes means the peer closed its side. The mark lets the library tell this from a failed
  // read when it asks through BIO_CTRL_EOF.
  if (got == 0) BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
  *read = static_cast<size_t>(got);
  return got > 0 ? 1 : 0;
}

long socket_ctrl(BIO* bio, int command, long number, void* pointer) {
  switch (command) {
    case BIO_C_SET_FD:
      // The descriptor number itself is stored in the data pointer, with no allocation. The
      // application data used for the send flags is a separate slot.
      BIO_set_data(bio,
                   reinterpret_cast<void*>(static_cast<intptr_t>(*static_cast<int*>(pointer))));
      // The library refuses reads and writes on a BIO that is not marked as initialised.
      BIO_set_init(bio, 1);
      return 1;
    case BIO_C_GET_FD: {
      const int fd = static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
      if (pointer != nullptr) *static_cast<int*>(pointer) = fd;
      return fd;
    }
    case BIO_CTRL_FLUSH:
      // Nothing is buffered here, but the answer must be success: the handshake flushes its BIO
      // and treats 0 or less as a failure to write.
      return 1;
    case BIO_CTRL_EOF:
      return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    default:
      (void)number;
      return 0;
  }
}

const BIO_METHOD* socket_method() {
  // Built once on first use and kept for the life of the process, since live BIOs point at it.
  static const BIO_METHOD* const method = [] {
    BIO_METHOD* made = BIO_meth_new(
        BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "voice link socket");
    BIO_meth_set_write_ex(made, socket_write);
    BIO_meth_set_read_ex(made, socket_read);
    BIO_meth_set_ctrl(made, socket_ctrl);
    return made;
  }();
  return method;
}

asio::error_code last_tls_error(int ssl_error) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  // With an empty queue only errno can explain the failure, which works because drive zeroes it
  // before the call. A zero errno means the stream ended without a closing notice.
  if (ssl_error == SSL_ERROR_SYSCALL && code == 0) {
    return errno != 0 ? asio::error_code(errno, asio::system_category())
                      : asio::error_code(asio::ssl::error::stream_truncated);
  }
  if (code == 0) return asio::ssl::error::stream_truncated;
  return {static_cast<int>(code), asio::error::get_ssl_category()};
}

// A loopback or nearby host usually accepts before connect() has even returned; only a
// connection still in progress waits on the runtime.
asio::awaitable<asio::error_code> connect_socket(asio::ip::tcp::socket& socket,
                                                 const asio::ip::tcp::endpoint& endpoint) {
  const int fd = socket.native_handle();
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) {
    co_return asio::error_code();
  }
  // An interrupted connect goes on in the background, so it is waited for like one in progress.
  if (errno != EINPROGRESS && errno != EINTR) {
    co_return asio::error_code(errno, asio::system_category());
  }
  pollfd ready{fd, POLLOUT, 0};
  // A zero timeout only asks whether the result is already there; 0 means not yet, and only then
  // does the coroutine suspend.
  if (::poll(&ready, 1, 0) == 0) {
    const auto [wait_ec] =
        co_await socket.async_wait(asio::ip::tcp::socket::wait_write, use_nothrow);
    if (wait_ec) co_return wait_ec;
  }
  int error = 0;
  socklen_t size = sizeof error;
  // Writable says that the attempt is over, not that it worked; the outcome is in SO_ERROR.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
  co_return error == 0 ? asio::error_code() : asio::error_code(error, asio::system_category());
}

}  // namespace

// The given certificate is the only one put in the store and the system's roots are not loaded, so
// a chain has to lead to it.
Result<TlsConfig> make_pilot_tls_config(std::string_view ca_pem) {
  ERR_clear_error();
  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  if (!store) return Error{openssl_error_text("could not make the root store")};

  // This BIO reads the caller's bytes without copying them, so they must stay valid until the
  // certificate is parsed.
  const std::unique_ptr<BIO, BioFree> pem(
      BIO_new_mem_buf(ca_pem.data(), static_cast<int>(ca_pem.size())));
  if (!pem) return Error{openssl_error_text("could not read the pinned certificate")};
  const std::unique_ptr<X509, X509Free> ca(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr));
  if (!ca) return Error{openssl_error_text("the pinned certificate is not a PEM certificate")};

  if (X509_STORE_add_cert(store.get(), ca.get()) != 1) {
    return Error{openssl_error_text("the pinned certificate was refused as a trust anchor")};
  }

  std::unique_ptr<SSL_CTX, CtxFree> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) return Error{openssl_error_text("could not build the TLS client configuration")};
  if (SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION) != 1) {
    return Error{openssl_error_text("could not set the TLS protocol versions")};
  }
  // The context takes over the store here, hence the release; freeing it again would be a double
  // free.
  SSL_CTX_set_cert_store(ctx.get(), store.release());
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  // Partial writes let a call return after one record, so TlsLink::write has to advance by the
  // count it gets back.
  SSL_CTX_set_mode(ctx.get(), SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  return TlsConfig(ctx.release(), CtxFree{});
}

// A failure leaves the TLS state empty instead of throwing; connect_voice_host checks for that,
// and drive refuses to run.
TlsLink::TlsLink(asio::ip::tcp::socket socket, TlsConfig config)
    : socket_(std::move(socket)), config_(std::move(config)), ssl_(SSL_new(config_.get())) {
  if (!ssl_) return;
  BIO* bio = BIO_new(socket_method());
  if (bio == nullptr) {
    ssl_.reset();
    return;
  }
  int fd = socket_.native_handle();
  BIO_ctrl(bio, BIO_C_SET_FD, 0, &fd);
  // The BIO keeps the address of this member, so the link must not move once it is built.
  BIO_set_app_data(bio, &send_flags_);
  // Passing the same BIO for both directions hands over a single reference, which is freed with
  // the TLS state.
  SSL_set_bio(ssl_.get(), bio, bio);
  // One receive takes a whole record (or more) at once, instead of its header and then its body.
  SSL_set_read_ahead(ssl_.get(), 1);
  SSL_set_connect_state(ssl_.get());
}

// Closing ends a pending wait with an error. The mark stops later TLS calls: the BIO still holds
// the old descriptor number, which the system may have given to another socket.
void TlsLink::close() {
  closed_ = true;
  asio::error_code ignored;
  socket_.close(ignored);
}

// Runs one TLS call until it completes, waiting for the socket whenever it asks to.
template <class Operation>
asio::awaitable<asio::error_code> TlsLink::drive(Operation operation) {
  for (;;) {
    // Checked on every round, because the link can be closed while the coroutine is suspended
    // below.
    if (closed_ || !ssl_) co_return asio::error::bad_descriptor;
    // The error queue belongs to the thread, which several connections share; SSL_get_error would
    // take another one's leftover for a failure of this call.
    ERR_clear_error();
    errno = 0;
    const int result = operation();
    if (result > 0) co_return asio::error_code();
    const int ssl_error = SSL_get_error(ssl_.get(), result);
    // The peer's closing notice is an orderly end, so it becomes eof, which the copy loop handles
    // apart from errors.
    if (ssl_error == SSL_ERROR_ZERO_RETURN) co_return asio::error::eof;
    if (ssl_error != SSL_ERROR_WANT_READ && ssl_error != SSL_ERROR_WANT_WRITE) {
      co_return last_tls_error(ssl_error);
    }
    asio::error_code wait_ec;
    // The direction follows what the library asks for, not the operation: a handshake needs both,
    // and a read may have to send first.
    if (ssl_error == SSL_ERROR_WANT_READ) {
      wait_ec = co_await wait_readable();
    } else {
      wait_ec = co_await wait_writable();
    }
    if (wait_ec) co_return wait_ec;
  }
}

// A peek done by the reactor itself: bytes that came in after the TLS library last looked are
// seen at once, where a bare readiness wait could sleep past them. The end of the stream counts
// as readable; the next TLS call reports it.
asio::awaitable<asio::error_code> TlsLink::wait_readable() {
  // The peeked byte stays in the socket for socket_read to take.
  char byte = 0;
  const auto [ec, n] = co_await socket_.async_receive(asio::buffer(&byte, 1),
                                                      asio::socket_base::message_peek, use_nothrow);
  co_return ec == asio::error::eof ? asio::error_code() : ec;
}

asio::awaitable<asio::error_code> TlsLink::wait_writable() {
  const auto [ec] = co_await socket_.async_wait(asio::ip::tcp::socket::wait_write, use_nothrow);
  co_return ec;
}

asio::awaitable<asio::error_code> TlsLink::handshake() {
  co_return co_await drive([this] { return SSL_do_handshake(ssl_.get()); });
}

asio::awaitable<std::pair<asio::error_code, std::size_t>> TlsLink::read_some(
    std::span<char> buffer) {
  std::size_t got = 0;
  // Data already decrypted is returned at once, without waiting for the socket.
  const asio::error_code ec =
      co_await drive([&] { return SSL_read_ex(ssl_.get(), buffer.data(), buffer.size(), &got); });
  co_return std::pair{ec, got};
}

asio::awaitable<asio::error_code> TlsLink::write(std::span<const char> bytes, Follow follow) {
  // Remembered after the call so that flush knows whether anything may still sit in the kernel; a
  // write without a follow-up clears it, as its send pushes earlier bytes out too.
  held_back_ = follow == Follow::more;
  send_flags_ = held_back_ ? MSG_MORE : 0;
  while (!bytes.empty()) {
    std::size_t sent = 0;
    const asio::error_code ec =
        co_await drive([&] { return SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &sent); });
    if (ec) co_return ec;
    // With the usual record limit of 16384 bytes, a span of 20000 goes out as 16384 and then 3616.
    bytes = bytes.subspan(sent);
  }
  // Reset so that a later send, such as the closing notice, is not held back.
  send_flags_ = 0;
  co_return asio::error_code();
}

asio::error_code TlsLink::flush() {
  if (!held_back_) return {};
  held_back_ = false;
  // Setting the option again sends whatever the kernel holds back at once.
  asio::error_code ec;
  socket_.set_option(asio::ip::tcp::no_delay(true), ec);
  return ec;
}

asio::awaitable<asio::error_code> TlsLink::shutdown_send() {
  // 0 means the notice went out and the peer's has not come yet: reading stays open.
  const asio::error_code ec = co_await drive([this] {
    const int result = SSL_shutdown(ssl_.get());
    // drive takes only a positive result as done, so 0 is turned into 1 here.
    return result >= 0 ? 1 : result;
  });
  if (ec) co_return ec;
  asio::error_code shutdown_ec;
  // Comes after the notice, which could no longer be sent once this side is shut.
  socket_.shutdown(asio::ip::tcp::socket::shutdown_send, shutdown_ec);
  co_return shutdown_ec;
}

asio::awaitable<VoiceLink> connect_voice_host(TlsConfig config, VoiceTarget target,
                                              std::chrono::steady_clock::duration limit) {
  const auto failed = [](Cause cause, asio::error_code ec = {}) {
    return VoiceLink{nullptr, {cause, ec}};
  };
  const auto executor = co_await asio::this_coro::executor;
  asio::error_code ec;
  // Parses a numeric address only; a host name fails here and is never looked up.
  const auto address = asio::ip::make_address(target.host, ec);
  if (ec) co_return failed(Cause::resolve, ec);
  const asio::ip::tcp::endpoint endpoint(address, target.port);

  asio::ip::tcp::socket socket(executor);
  // Opened before the link is made, because the link's constructor hands the descriptor to its
  // BIO.
  socket.open(endpoint.protocol(), ec);
  if (ec) co_return failed(Cause::connect, ec);
  auto link = std::make_shared<TlsLink>(std::move(socket), std::move(config));
  SSL* ssl = link->native_handle();
  if (ssl == nullptr) co_return failed(Cause::handshake);
  // The address is the name the certificate must carry; an IP name means no SNI is sent.
  if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), target.host.c_str()) != 1) {
    co_return failed(Cause::handshake);
  }

  // The link is declared before the deadline and so outlives it, which keeps the captured
  // reference valid.
  const Deadline deadline(executor, limit, [&link] { link->close(); });
  // Whatever fails once the limit has passed failed because of it.
  const auto failed_in_time = [&](Cause cause, asio::error_code step_ec) {
    return deadline.passed() ? failed(Cause::deadline, asio::error::timed_out)
                             : failed(cause, step_ec);
  };
  asio::ip::tcp::socket& connected = link->socket();
  // Needed before connecting: connect_socket calls connect directly and the BIO relies on
  // would-block errors, so a blocking socket would stall the whole thread.
  connected.non_blocking(true, ec);
  if (ec) co_return failed(Cause::connect, ec);
  const asio::error_code connect_ec = co_await connect_socket(connected, endpoint);
  if (connect_ec) co_return failed_in_time(Cause::connect, connect_ec);
  connected.set_option(asio::socket_base::keep_alive(true), ec);
  if (ec) co_return failed_in_time(Cause::connect, ec);
  // A relay must not hold small writes back waiting for acknowledgements.
  connected.set_option(asio::ip::tcp::no_delay(true), ec);
  if (ec) co_return failed_in_time(Cause::connect, ec);
  const asio::error_code handshake_ec = co_await link->handshake();
  if (handshake_ec) {
    // Read from the TLS state because the handshake error alone does not separate a rejected
    // certificate from other failures.
    const bool untrusted = SSL_get_verify_result(ssl) != X509_V_OK;
    co_return failed_in_time(untrusted ? Cause::certificate : Cause::handshake, handshake_ec);
  }
  // The limit can pass just as the handshake completes; the expiry action has then closed the
  // link, so it must not be handed out.
  if (deadline.passed()) co_return failed(Cause::deadline, asio::error::timed_out);
  // Returning disarms the deadline, so the limit covers the set-up and not the relayed traffic.
  co_return VoiceLink{std::move(link), {}};
}

}  // namespace morvast_app::pilot
