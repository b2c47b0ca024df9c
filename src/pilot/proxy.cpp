#include "pilot/proxy.hpp"

#include <sys/socket.h>
#include <array>

#include <cerrno>
#include <utility>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "pilot/deadline.hpp"
#include "pilot/gate.hpp"

namespace morvast_app::pilot {
namespace {

using asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

constexpr auto use_nothrow = asio::experimental::as_tuple(asio::use_awaitable);
constexpr std::chrono::milliseconds kAcceptBackoff{100};

void close_quietly(tcp::socket& socket) {
  asio::error_code ignored;
  socket.close(ignored);
}

// After this many back-to-back chunks a direction lets the other connections on its thread run.
constexpr int kChunksBeforeYield = 32;

// The two ends of a relayed connection. An error in either direction closes both, which also
// ends the other direction's pending wait. The permit goes back before the page can see its
// connection end in any way, so a page that reconnects the moment it does finds it free.
struct Pipe {
  tcp::socket& page;
  TlsLink& voice;
  ConnectionPermits::Permit& permit;
  asio::error_code first_error;

  void break_both(const asio::error_code& ec) {
    if (!first_error) first_error = ec;
    permit.give_back();
    close_quietly(page);
    voice.close();
  }

  void end_page_sending() {
    permit.give_back();
    asio::error_code ec;
    page.shutdown(tcp::socket::shutdown_send, ec);
    if (ec) break_both(ec);
  }
};

// The page socket is non-blocking: bytes at hand move at once, without a trip through the
// runtime's queue. Only an empty or full socket costs a reactor operation, and that one does the
// transfer itself, so bytes that arrive between the attempt and the wait cannot be missed.
bool would_block(const asio::error_code& ec) {
  return ec == asio::error::would_block || ec == asio::error::try_again;
}

std::pair<asio::error_code, std::size_t> try_read_page(tcp::socket& page, std::span<char> buffer) {
  asio::error_code ec;
  const std::size_t n = page.read_some(asio::buffer(buffer.data(), buffer.size()), ec);
  return {ec, n};
}

asio::awaitable<std::pair<asio::error_code, std::size_t>> read_page(tcp::socket& page,
                                                                    std::span<char> buffer) {
  const auto [ec, n] = try_read_page(page, buffer);
  if (!would_block(ec)) co_return std::pair{ec, n};
  const auto [read_ec, got] =
      co_await page.async_read_some(asio::buffer(buffer.data(), buffer.size()), use_nothrow);
  co_return std::pair{read_ec, got};
}

// `more`: further bytes are at hand for the page, so the kernel may hold these back and send
// them with the next ones in one segment; a write without it sends everything held.
asio::awaitable<asio::error_code> write_page(tcp::socket& page, std::span<const char> bytes,
                                             bool more) {
  asio::error_code ec;
  const std::size_t n =
      page.send(asio::buffer(bytes.data(), bytes.size()), more ? MSG_MORE : 0, ec);
  if (!ec) bytes = bytes.subspan(n);
  if (ec && !would_block(ec)) co_return ec;
  if (bytes.empty()) co_return asio::error_code();
  const auto [write_ec, written] =
      co_await asio::async_write(page, asio::buffer(bytes.data(), bytes.size()), use_nothrow);
  co_return write_ec;
}

asio::awaitable<void> yield_now() {
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// A full buffer means the page has more ready: that record may wait in the kernel for the next
// ones. Before this direction waits for the page, whatever was held back goes out.
asio::awaitable<void> copy_page_to_voice(Pipe& pipe) {
  std::array<char, kCopyBufferSize> buffer;
  for (std::uint32_t chunks = 1;; ++chunks) {
    std::pair<asio::error_code, std::size_t> got = try_read_page(pipe.page, buffer);
    if (would_block(got.first)) {
      if (const asio::error_code flush_ec = pipe.voice.flush()) co_return pipe.break_both(flush_ec);
      got = co_await read_page(pipe.page, buffer);
    }
    const auto [read_ec, n] = got;
    if (read_ec == asio::error::eof) {
      const asio::error_code shutdown_ec = co_await pipe.voice.shutdown_send();
      if (shutdown_ec) pipe.break_both(shutdown_ec);
      co_return;
    }
    if (read_ec) co_return pipe.break_both(read_ec);
    const auto follow = n == buffer.size() ? TlsLink::Follow::more : TlsLink::Follow::nothing;
    const asio::error_code write_ec = co_await pipe.voice.write({buffer.data(), n}, follow);
    if (write_ec) co_return pipe.break_both(write_ec);
    if (chunks % kChunksBeforeYield == 0) {
      if (const asio::error_code flush_ec = pipe.voice.flush()) co_return pipe.break_both(flush_ec);
      co_await yield_now();
    }
  }
}

asio::awaitable<void> copy_voice_to_page(Pipe& pipe) {
  std::array<char, kCopyBufferSize> buffer;
  for (std::uint32_t chunks = 1;; ++chunks) {
    const auto [read_ec, n] = co_await pipe.voice.read_some(buffer);
    if (read_ec == asio::error::eof) co_return pipe.end_page_sending();
    if (read_ec) co_return pipe.break_both(read_ec);
    const asio::error_code write_ec =
        co_await write_page(pipe.page, {buffer.data(), n}, pipe.voice.decrypted_at_hand());
    if (write_ec) co_return pipe.break_both(write_ec);
    if (chunks % kChunksBeforeYield == 0) co_await yield_now();
  }
}

// Running out of descriptors or memory passes; the loop waits a moment instead of ending.
bool accept_may_recover(const asio::error_code& ec) {
  if (ec.category() != asio::system_category()) return false;
  const int code = ec.value();
  return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

}  // namespace

asio::awaitable<std::optional<std::size_t>> read_request_line(tcp::socket& page,
                                                              std::span<char> buffer) {
  std::size_t count = 0;
  std::size_t scanned = 0;
  for (;;) {
    switch (scan_request_line({buffer.data(), count}, scanned, buffer.size())) {
      case HeadScan::complete:
        co_return count;
      case HeadScan::overflow:
        co_return std::nullopt;
      case HeadScan::more:
        break;
    }
    scanned = count;
    const auto [ec, n] = co_await read_page(page, buffer.subspan(count));
    if (ec || n == 0) co_return std::nullopt;
    count += n;
  }
}

namespace {

// Ends a pending head read without a word to the page: the next read sees the end of the stream.
void stop_reading(tcp::socket& page) {
  asio::error_code ignored;
  page.shutdown(tcp::socket::shutdown_receive, ignored);
  page.cancel(ignored);
}

asio::awaitable<ConnectionEnd> relay(tcp::socket& page, ConnectionPermits::Permit& permit,
                                     ConnectionThreads::Lease& lease, const ProxyRoute& route) {
  const auto executor = co_await asio::this_coro::executor;
  asio::error_code ec;
  page.set_option(tcp::no_delay(true), ec);
  if (!ec) page.non_blocking(true, ec);
  if (ec) co_return ConnectionEnd{Cause::head, ec};
  std::vector<char> head(kHeadBufferSize);
  std::optional<std::size_t> received;
  bool late = false;
  {
    const Deadline deadline(executor, kHeadTimeLimit, [&page] { stop_reading(page); });
    received = co_await read_request_line(page, head);
    late = deadline.passed();
  }
  if (late) co_return ConnectionEnd{Cause::deadline, asio::error::timed_out};
  if (!received) co_return ConnectionEnd{Cause::head, {}};
  lease.mark_sending();

  const auto admission = admit_head({head.data(), *received}, route.token);
  if (!admission) co_return ConnectionEnd{Cause::gate, {}};
  const std::size_t length = cut_token({head.data(), *received}, *admission);

  const VoiceLink voice = co_await connect_voice_host(route.tls, route.voice);
  if (!voice) co_return voice.failure;
  const asio::error_code write_ec = co_await voice.stream->write({head.data(), length});
  if (write_ec) co_return ConnectionEnd{Cause::forward, write_ec};
  std::vector<char>().swap(head);

  Pipe pipe{page, *voice.stream, permit, {}};
  co_await (copy_page_to_voice(pipe) && copy_voice_to_page(pipe));
  if (pipe.first_error) co_return ConnectionEnd{Cause::copy, pipe.first_error};
  co_return ConnectionEnd{};
}

void tell(const ProxyRoute& route, const ConnectionEnd& end) {
  if (route.watch) route.watch(end);
}

}  // namespace

asio::awaitable<void> pilot_connection(tcp::socket page, ConnectionPermits::Permit permit,
                                       ConnectionThreads::Lease lease,
                                       std::shared_ptr<const ProxyRoute> route) {
  const ConnectionEnd end = co_await relay(page, permit, lease, *route);
  permit.give_back();
  close_quietly(page);
  tell(*route, end);
}

asio::awaitable<void> pilot_accept_loop(tcp::acceptor listener, ConnectionThreads& threads,
                                        std::shared_ptr<const ProxyRoute> route) {
  const auto permits = std::make_shared<ConnectionPermits>();
  asio::error_code ec;
  listener.non_blocking(true, ec);
  if (ec) co_return;
  for (;;) {
    // The thread is chosen once a connection is waiting: by then the previous one has usually
    // ended, and an idle accepting thread keeps the new connection itself.
    const auto [wait_ec] = co_await listener.async_wait(tcp::acceptor::wait_read, use_nothrow);
    if (wait_ec) co_return;
    for (;;) {
      ConnectionThreads::Lease lease = threads.least_loaded();
      tcp::socket page = listener.accept(asio::any_io_executor(lease.executor()), ec);
      if (would_block(ec)) break;
      if (ec) {
        if (!accept_may_recover(ec)) co_return;
        asio::steady_timer pause(listener.get_executor(), kAcceptBackoff);
        co_await pause.async_wait(use_nothrow);
        break;
      }
      auto permit = permits->try_take();
      if (!permit) {
        close_quietly(page);
        tell(*route, {Cause::limit, {}});
        continue;
      }
      asio::co_spawn(lease.executor(),
                     pilot_connection(std::move(page), std::move(*permit), std::move(lease), route),
                     asio::detached);
    }
  }
}

}  // namespace morvast_app::pilot
