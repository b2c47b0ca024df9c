// The Steam double as a process for end-to-end tests: HTTPS on 127.0.0.1 at the port the test
// build's Steam sites name, and a plain-HTTP control channel on loopback (see
// steam_double_control.hpp). Prints {"https": port, "control": port} on one line once both
// listen; ends on SIGTERM or SIGINT, and when its parent process ends.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "steam_double.hpp"
#include "steam_double_control.hpp"

namespace {

using asio::ip::tcp;
using morvast_test::SteamDouble;

// Answers control requests one at a time; stopping wakes the accept and any request in progress.
class ControlServer {
 public:
  ControlServer(SteamDouble& steam, std::uint16_t port)
      : steam_(steam), acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)) {
    thread_ = std::thread([this] { serve(); });
  }

  ~ControlServer() {
    {
      const std::lock_guard guard(lock_);
      stopping_ = true;
      if (current_ >= 0) ::shutdown(current_, SHUT_RDWR);
    }
    ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
    thread_.join();
  }

  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  void serve() {
    for (;;) {
      tcp::socket socket(io_);
      asio::error_code error;
      acceptor_.accept(socket, error);
      {
        const std::lock_guard guard(lock_);
        if (stopping_) return;
        if (error) continue;
        current_ = socket.native_handle();
      }
      answer(socket);
      const std::lock_guard guard(lock_);
      current_ = -1;
    }
  }

  void answer(tcp::socket& socket) {
    asio::error_code error;
    std::string received;
    const std::size_t head_size =
        asio::read_until(socket, asio::dynamic_buffer(received, morvast_test::kLongestControlHead),
                         "\r\n\r\n", error);
    if (error) return reply(socket, {400, R"({"error":"no complete head"})"});
    const auto head =
        morvast_test::read_control_head(std::string_view(received).substr(0, head_size));
    if (!head) {
      return reply(socket, {400, morvast_app::Json{{"error", head.error()}}.dump()});
    }
    std::string body = received.substr(head_size);
    if (body.size() < head.value().content_length) {
      const std::size_t have = body.size();
      body.resize(head.value().content_length);
      asio::read(socket, asio::buffer(body.data() + have, body.size() - have), error);
      if (error) return;
    }
    body.resize(head.value().content_length);
    reply(socket, morvast_test::control(steam_, head.value().method, head.value().target, body));
  }

  static void reply(tcp::socket& socket, const morvast_test::ControlReply& answer) {
    const std::string text = "HTTP/1.1 " + std::to_string(answer.status) +
                             " Control\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(answer.body.size()) + "\r\nConnection: close\r\n\r\n" +
                             answer.body;
    asio::error_code ignored;
    asio::write(socket, asio::buffer(text), ignored);
    socket.shutdown(tcp::socket::shutdown_send, ignored);
  }

  SteamDouble& steam_;
  asio::io_context io_;  // owns the sockets; all I/O here is synchronous
  tcp::acceptor acceptor_;
  std::mutex lock_;
  bool stopping_ = false;
  int current_ = -1;
  std::thread thread_;
};

std::optional<std::uint16_t> port_argument(std::string_view text) {
  std::uint16_t port = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return port;
}

struct Ports {
  std::uint16_t https = MORVAST_STEAM_DOUBLE_PORT;
  std::uint16_t control = 0;
};

std::optional<Ports> read_arguments(int argc, char** argv) {
  Ports ports;
  for (int i = 1; i < argc; i += 2) {
    const std::string_view name = argv[i];
    const auto value = i + 1 < argc ? port_argument(argv[i + 1]) : std::nullopt;
    if (!value) return {};
    if (name == "--port") {
      ports.https = *value;
    } else if (name == "--control-port") {
      ports.control = *value;
    } else {
      return {};
    }
  }
  return ports;
}

}  // namespace

int main(int argc, char** argv) {
  const auto ports = read_arguments(argc, argv);
  if (!ports) {
    std::fprintf(stderr,
                 "usage: %s [--port N] [--control-port N]  (default %d and any free port)\n",
                 argv[0], MORVAST_STEAM_DOUBLE_PORT);
    return 2;
  }
  // Left running by a test that crashed, the double would hold its fixed port for the next run.
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;

  // Blocked before any thread starts, so that every thread leaves them to sigwait below.
  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGTERM);
  sigaddset(&endings, SIGINT);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);

  try {
    SteamDouble steam(ports->https);
    ControlServer control(steam, ports->control);
    std::printf("{\"https\":%d,\"control\":%d}\n", steam.port(), control.port());
    std::fflush(stdout);
    int received = 0;
    sigwait(&endings, &received);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "steam-double: %s\n", failure.what());
    return 1;
  }
  return 0;
}
