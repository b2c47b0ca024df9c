#pragma once
// The local voice proxy: a gate and a pipe between the pages and the voice host.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <semaphore>
#include <span>
#include <string>

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>

#include "pilot/connection_end.hpp"
#include "pilot/connection_threads.hpp"
#include "pilot/tls_link.hpp"

namespace morvast_app::pilot {

inline constexpr std::size_t kConnectionLimit = 12;
inline constexpr std::chrono::seconds kHeadTimeLimit{5};
inline constexpr std::size_t kCopyBufferSize = 8192;

// The permits of the connection limit, shared by the accept loop and its connections.
class ConnectionPermits : public std::enable_shared_from_this<ConnectionPermits> {
 public:
  class Permit {
   public:
    Permit(Permit&& other) noexcept = default;
    Permit& operator=(Permit&& other) noexcept = default;
    ~Permit() { give_back(); }
    // Returns the permit now rather than at the end of the connection; later calls do nothing.
    void give_back() {
      if (owner_) owner_->free_.release();
      owner_.reset();
    }

   private:
    friend class ConnectionPermits;
    explicit Permit(std::shared_ptr<ConnectionPermits> owner) : owner_(std::move(owner)) {}
    std::shared_ptr<ConnectionPermits> owner_;
  };

  // Takes a permit without waiting, or yields nothing when all are in use.
  std::optional<Permit> try_take() {
    if (!free_.try_acquire()) return std::nullopt;
    return Permit(shared_from_this());
  }

 private:
  std::counting_semaphore<kConnectionLimit> free_{kConnectionLimit};
};

// What every connection needs: the shared TLS configuration, the token and the voice host.
struct ProxyRoute {
  TlsConfig tls;
  std::string token;
  VoiceTarget voice;
  ConnectionWatch watch;  // may be empty
};

// Reads until a line feed has arrived; yields the number of bytes received (which may run past
// the line), or nothing when the page closes first, the buffer fills, or the read fails. The
// socket must be in non-blocking mode.
asio::awaitable<std::optional<std::size_t>> read_request_line(asio::ip::tcp::socket& page,
                                                              std::span<char> buffer);

// One page connection, run on its lease's thread from start to end: the head within its time
// limit, the gate, the link, then the byte copy. It has one exit: the permit goes back, then the
// page's socket closes, then the watch hears how it ended.
asio::awaitable<void> pilot_connection(asio::ip::tcp::socket page, ConnectionPermits::Permit permit,
                                       ConnectionThreads::Lease lease,
                                       std::shared_ptr<const ProxyRoute> route);

// Accepts page connections until accepting fails for good; each runs as its own task on the
// least loaded of `threads`. The listener must belong to one of them.
asio::awaitable<void> pilot_accept_loop(asio::ip::tcp::acceptor listener,
                                        ConnectionThreads& threads,
                                        std::shared_ptr<const ProxyRoute> route);

}  // namespace morvast_app::pilot
