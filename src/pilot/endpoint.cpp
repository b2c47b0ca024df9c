/*
 * Starts the local proxy on demand and hands its base address to callers. voice_endpoint wraps
 * start_pilot in a closure and gives it to the cell, which answers from the stored address, queues
 * the caller, or runs the closure on the calling thread. Start-ups and handlers run with the
 * cell's mutex released, so a handler may call the cell again without deadlock.
 */
#include "pilot/endpoint.hpp"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>

#include "pilot/connection_threads.hpp"
#include "pilot/proxy.hpp"
#include "pilot/tls_link.hpp"
#include "pilot/token.hpp"

namespace morvast_app::pilot {
namespace {

using asio::ip::tcp;

// Binds the first address of "127.0.0.1:0" that takes; the last bind error otherwise.
Result<tcp::acceptor> bind_listener(const asio::any_io_executor& executor) {
  tcp::resolver resolver(executor);
  asio::error_code ec;
  // The numeric flags keep the resolver from looking up names; port 0 lets the system pick a free
  // port.
  const auto addresses = resolver.resolve(
      "127.0.0.1", "0", tcp::resolver::numeric_host | tcp::resolver::numeric_service, ec);
  if (ec) return Error{ec.message()};
  std::string last_error = "could not resolve to any address";
  for (const auto& entry : addresses) {
    // A fresh acceptor per entry: one that failed closes at the end of its pass.
    tcp::acceptor listener(executor);
    const tcp::endpoint endpoint = entry.endpoint();
    listener.open(endpoint.protocol(), ec);
    if (!ec) listener.bind(endpoint, ec);
    if (!ec) listener.listen(tcp::acceptor::max_listen_connections, ec);
    if (!ec) return listener;
    last_error = ec.message();
  }
  return Error{last_error};
}

// A start-up that throws has failed like one that answers an error: the permit must move on.
Result<std::string> outcome_of(const EndpointCell::StartUp& start_up) {
  try {
    return start_up();
  } catch (const std::exception& error) {
    return Error{error.what()};
  } catch (...) {
    return Error{"the voice endpoint could not start"};
  }
}

}  // namespace

void EndpointCell::get(StartUp start_up, AddressHandler done) {
  std::unique_lock lock(mutex_);
  if (address_) {
    std::string address = *address_;
    lock.unlock();
    done(std::move(address));
    return;
  }
  if (permit_taken_) {
    // Queued under the same lock that run_start_ups holds when it checks for waiters, so no caller
    // slips in unseen.
    waiters_.push_back({std::move(start_up), std::move(done)});
    return;
  }
  permit_taken_ = true;
  lock.unlock();
  run_start_ups(std::move(start_up), std::move(done));
}

// Needs the permit. With A running and B and C queued, a failure of A answers A alone and runs B's
// start-up on this same thread; if that succeeds, B and C both get the address.
void EndpointCell::run_start_ups(StartUp start_up, AddressHandler done) {
  for (;;) {
    Result<std::string> outcome = outcome_of(start_up);
    std::unique_lock lock(mutex_);
    if (outcome) {
      address_ = outcome.value();
      std::deque<Waiter> released = std::move(waiters_);
      // A moved-from deque has an unspecified state, hence the clear. The permit stays taken,
      // which is harmless: get looks at the address first.
      waiters_.clear();
      const std::string address = *address_;
      lock.unlock();
      done(std::move(outcome));
      for (auto& waiter : released) waiter.done(address);
      return;
    }
    if (waiters_.empty()) {
      permit_taken_ = false;
      lock.unlock();
      done(std::move(outcome));
      return;
    }
    // The permit stays taken across the hand-over, so a new caller queues behind the others.
    Waiter next = std::move(waiters_.front());
    waiters_.pop_front();
    lock.unlock();
    done(std::move(outcome));
    start_up = std::move(next.start_up);
    done = std::move(next.done);
  }
}

std::optional<std::string> EndpointCell::address() const {
  const std::lock_guard lock(mutex_);
  return address_;
}

EndpointCell& pilot_endpoint() {
  static EndpointCell cell;
  return cell;
}

Result<std::string> start_pilot(const asio::any_io_executor& executor,
                                const PilotSettings& settings) {
  auto tls = make_pilot_tls_config(settings.ca_pem);
  if (!tls) return tls.error();

  ConnectionThreads& threads =
      asio::use_service<ConnectionThreads>(asio::query(executor, asio::execution::context));
  auto listener = bind_listener(threads.first());
  if (!listener) return listener.error();
  asio::error_code ec;
  // The bind asked for port 0, so the real port is known only from the bound socket.
  const tcp::endpoint local = listener.value().local_endpoint(ec);
  if (ec) return Error{ec.message()};

  const auto bytes = draw_token_bytes();
  if (!bytes) return bytes.error();
  std::string token = format_pilot_token(bytes.value());
  // Must come before the route is built, which moves the token away.
  std::string address = format_base_address(local.port(), token);

  auto route = std::make_shared<const ProxyRoute>(
      ProxyRoute{std::move(tls).value(), std::move(token),
                 VoiceTarget{settings.voice_host, settings.voice_port}, settings.watch});
  asio::co_spawn(threads.first(),
                 pilot_accept_loop(std::move(listener).value(), threads, std::move(route)),
                 asio::detached);
  return address;
}

std::size_t sending_pilot_connections(const asio::any_io_executor& executor) {
  auto& context = asio::query(executor, asio::execution::context);
  // use_service would create the service; a mere count must not do that.
  if (!asio::has_service<ConnectionThreads>(context)) return 0;
  return asio::use_service<ConnectionThreads>(context).sending_connections();
}

void voice_endpoint(EndpointCell& cell, const asio::any_io_executor& executor,
                    PilotSettings settings, AddressHandler done) {
  // Executor and settings are captured by value because a queued start-up can run after this call
  // has returned.
  cell.get([executor, settings = std::move(settings)] { return start_pilot(executor, settings); },
           std::move(done));
}

}  // namespace morvast_app::pilot
