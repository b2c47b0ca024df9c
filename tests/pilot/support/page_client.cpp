/*
 * A blocking test client on plain POSIX sockets. Each object owns one descriptor or holds -1,
 * hands it over on a move and closes it when destroyed. Reads wait in poll against a deadline, so
 * a silent peer cannot hang a test, whereas send has no time limit.
 */
#include "page_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace morvast_test::pilot {

PageClient::PageClient(std::uint16_t port, const char* address) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ >= 0 && !connect(port, address)) {
    ::close(fd_);
    fd_ = -1;
  }
}

// connected() is true for this client even before connect() succeeds, as it tests only for a
// descriptor.
PageClient PageClient::unconnected() {
  PageClient page;
  page.fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return page;
}

bool PageClient::connect(std::uint16_t port, const char* address) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &target.sin_addr);
  return fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

// Clearing the source keeps its destructor from closing the descriptor, for instance when a vector
// of clients grows.
PageClient::PageClient(PageClient&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PageClient::~PageClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool PageClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // process.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void PageClient::shutdown_send() { ::shutdown(fd_, SHUT_WR); }

void PageClient::reset() {
  // Lingering with a time of zero makes close() drop unsent data and send a reset.
  const linger abort{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  ::close(fd_);
  fd_ = -1;
}

PageClient::Reply PageClient::read_at_least(std::size_t size, std::chrono::milliseconds timeout) {
  Reply reply;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[16384];
  while (reply.bytes.size() < size) {
    // Recomputed on each pass, so a peer that sends slowly cannot stretch the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      reply.closed = true;
      break;
    }
    reply.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return reply;
}

PageClient::Reply PageClient::read_until_closed(std::chrono::milliseconds timeout) {
  // npos is the largest size_t, so the size is never reached and a close or the deadline ends the
  // read.
  return read_at_least(std::string::npos, timeout);
}

}  // namespace morvast_test::pilot
