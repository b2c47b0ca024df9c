// The local proxy beside a production relay, measured in one run against the same TLS voice
// host: (1) direct TLS to the host (a new TLS session per connection, as a relay makes),
// (2) Debian's nginx stream proxy with proxy_ssl, (3) our proxy. Paths alternate in rotating
// order each round, so a shared machine's changing load falls on all of them alike; figures are
// medians. Bulk throughput up and down, the small request on a new connection each time, and a
// long-lived WebSocket echo on /rtc.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_host.hpp"
#include "nginx_relay.hpp"
#include "pilot/tls_link.hpp"
#include "proxy_fixture.hpp"
#include "test_pki.hpp"
#include "voice_host.hpp"

namespace {

using namespace morvast_bench::proxy;
using namespace morvast_test::pilot;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBulk = 256u << 20;
constexpr int kBulkRounds = 5;
constexpr int kSmallWarmUp = 100;
constexpr int kSmallRounds = 2000;
constexpr int kEchoWarmUp = 200;
constexpr int kEchoRounds = 5000;
// Below 126, so the length fits the second byte of a WebSocket frame: 2 + 120 = 122 bytes for a
// frame from the host, 126 for a masked one from the client.
constexpr std::size_t kEchoPayload = 120;

// One client connection, plain TCP to a relay or TLS straight to the host.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual bool send(std::string_view bytes) = 0;
  // Bytes read into `buffer`; 0 at the end of the stream or on an error.
  virtual std::size_t receive(char* buffer, std::size_t size) = 0;

  // Counts everything up to the end of the stream, the reply's head included. It relies on the
  // host closing the connection after each reply.
  std::size_t receive_to_end() {
    char buffer[65536];
    std::size_t total = 0;
    for (std::size_t got; (got = receive(buffer, sizeof buffer)) > 0;) total += got;
    return total;
  }
  // Each read asks for no more than is still missing, so bytes of a following frame stay in the
  // stream: of 122 bytes with 100 already here, the next read asks for 22.
  bool receive_exactly(std::string& into, std::size_t size) {
    into.clear();
    char buffer[4096];
    while (into.size() < size) {
      const std::size_t got = receive(buffer, std::min(sizeof buffer, size - into.size()));
      if (got == 0) return false;
      into.append(buffer, got);
    }
    return true;
  }
};

// The caller owns the returned descriptor. On a failed connect it is closed here before the
// exception leaves.
int connect_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    throw std::runtime_error("connect to port " + std::to_string(port));
  }
  // As the web view's network stack does.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

class PlainStream final : public Stream {
 public:
  explicit PlainStream(std::uint16_t port) : fd_(connect_loopback(port)) {}
  ~PlainStream() override { ::close(fd_); }
  bool send(std::string_view bytes) override {
    while (!bytes.empty()) {
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE;
      // this way it is an error and send returns false.
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }
  std::size_t receive(char* buffer, std::size_t size) override {
    const ssize_t got = ::recv(fd_, buffer, size, 0);
    // An error (-1) and the end of the stream (0) both become 0, as the base class promises its
    // callers.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

 private:
  int fd_;
};

// The proxy's own TLS configuration and checks: pinned authority, the address as the name.
class TlsStream final : public Stream {
 public:
  TlsStream(std::uint16_t port, SSL_CTX* tls) : fd_(connect_loopback(port)), ssl_(SSL_new(tls)) {
    SSL_set_fd(ssl_, fd_);
    // The certificate is checked during the handshake, so the expected address has to be set
    // before SSL_connect.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
    if (SSL_connect(ssl_) != 1) throw std::runtime_error("direct TLS handshake");
  }
  ~TlsStream() override {
    // Sends the close notice and does not wait for the peer's, so it adds no round trip to a timed
    // request.
    SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ::close(fd_);
  }
  bool send(std::string_view bytes) override {
    while (!bytes.empty()) {
      std::size_t sent = 0;
      if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &sent) != 1) return false;
      bytes.remove_prefix(sent);
    }
    return true;
  }
  std::size_t receive(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    return SSL_read_ex(ssl_, buffer, size, &got) == 1 ? got : 0;
  }

 private:
  int fd_;
  SSL* ssl_;
};

// One way to reach the host. `open` makes a new connection at each call, so whoever calls it
// decides whether the connection's setup is part of the measured time.
struct Path {
  std::string name;
  std::string prefix;  // what goes before the route in the request line
  std::function<std::unique_ptr<Stream>()> open;
};

// Builds the head alone; the caller sends the body. With `reply` set the host discards the body
// and answers with that many bytes, without it the host sends the body back.
std::string post(const Path& path, std::size_t body_size, std::optional<std::size_t> reply) {
  std::string head =
      "POST " + path.prefix +
      "/rooms HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body_size) + "\r\n";
  if (reply) head += "X-Reply-Bytes: " + std::to_string(*reply) + "\r\n";
  return head + "\r\n";
}

// The route begins with /rtc after the prefix, which the host requires before it switches to
// echoing frames.
std::string upgrade(const Path& path) {
  return "GET " + path.prefix +
         "/rtc/v1?access_token=bench HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
         "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n";
}

// Sorts its own copy. For an even count it gives the upper of the two middle values; the vector
// must not be empty.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // The position is cut down to a whole index, without interpolation: p 0.99 of 2000 values gives
  // 0.99 * 1999 = 1979.01, so index 1979. With p from 0 to 1 it stays within the vector.
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

template <class F>
double seconds(F&& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs `measure(path)` for every path each round, the order rotating by one per round; yields
// each path's values in the order of `paths`.
template <class Measure>
std::vector<std::vector<double>> rotating(const std::vector<Path>& paths, int rounds,
                                          Measure&& measure) {
  std::vector<std::vector<double>> values(paths.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < paths.size(); ++k) {
      // With three paths, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
      // Values are stored under the path's index, not under its turn.
      const std::size_t i = (k + static_cast<std::size_t>(round)) % paths.size();
      values[i].push_back(measure(paths[i]));
    }
  }
  return values;
}

// `total` must be a multiple of the chunk size, because whole chunks are sent and the head
// announces exactly `total` bytes: 256 MiB is 256 chunks of 1 MiB. The reply is kept to 2 bytes so
// that the time is that of the upload, together with opening the connection.
void upload(const Path& path, const std::string& chunk, std::size_t total) {
  const auto stream = path.open();
  stream->send(post(path, total, 2));
  for (std::size_t sent = 0; sent < total; sent += chunk.size()) stream->send(chunk);
  // The host answers after it has read the whole body, so any reply shows that the upload arrived.
  if (stream->receive_to_end() == 0) throw std::runtime_error(path.name + ": upload unanswered");
}

void download(const Path& path, std::size_t total) {
  const auto stream = path.open();
  stream->send(post(path, 0, total));
  // The count includes the reply's head, so a complete download comes out somewhat above `total`.
  if (stream->receive_to_end() < total) throw std::runtime_error(path.name + ": short download");
}

// Microseconds for the whole life of one connection: opening it, with the TLS handshake on the
// direct path, the request, the reply up to its end, and the closing when `stream` leaves the
// lambda.
double small_round_trip(const Path& path, const std::string& body) {
  return seconds([&] {
           const auto stream = path.open();
           stream->send(post(path, body.size(), std::nullopt) + body);
           if (stream->receive_to_end() == 0) throw std::runtime_error(path.name + ": no reply");
         }) *
         1e6;
}

// `rounds` holds seconds, in the order of `paths`: direct must be first and our proxy last. An
// `nginx` of 0 means there is no such path, since 0 is the direct one.
void print_throughput(const char* what, const std::vector<Path>& paths,
                      const std::vector<std::vector<double>>& rounds, std::size_t nginx) {
  const double mib = static_cast<double>(kBulk) / (1u << 20);
  std::printf("%s (%.0f MiB, median of %d):", what, mib, kBulkRounds);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::printf(" %s %.0f MiB/s;", paths[i].name.c_str(), mib / median(rounds[i]));
  }
  const std::size_t ours = paths.size() - 1;
  // Throughput is the inverse of time, so the direct time stands above ours: 1.00 s direct and
  // 1.25 s ours give 0.80, and a larger figure is better for us.
  std::printf(" ours/direct %.2f", median(rounds[0]) / median(rounds[ours]));
  if (nginx != 0) std::printf(", ours/nginx %.2f", median(rounds[nginx]) / median(rounds[ours]));
  std::printf("\n");
}

// Takes microseconds, with the same order of paths and the same meaning of `nginx` as in
// print_throughput. "added" is the distance to the direct median, so the direct line shows zero.
void print_latency(const char* what, const std::vector<Path>& paths,
                   const std::vector<std::vector<double>>& values, std::size_t nginx) {
  std::printf("%s:\n", what);
  const double direct_p50 = median(values[0]);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const double p50 = median(values[i]);
    std::printf("  %-7s p50 %7.0f us  p99 %7.0f us  added p50 %+6.0f us\n", paths[i].name.c_str(),
                p50, percentile(values[i], 0.99), p50 - direct_p50);
  }
  const std::size_t ours = paths.size() - 1;
  if (nginx != 0) {
    // Here the ratio is of times, so a smaller figure is better, the reverse of the throughput
    // ratio. The direct median cancels out in the difference of the added times, which leaves ours
    // minus nginx.
    std::printf("  ours/nginx p50 %.3f, ours - nginx added p50 %+.0f us\n",
                median(values[ours]) / median(values[nginx]),
                median(values[ours]) - median(values[nginx]));
  }
}

void run_bulk(const std::vector<Path>& paths, const std::string& chunk, std::size_t nginx_index);
void run_small(const std::vector<Path>& paths, std::size_t nginx_index);
void run_echo(const std::vector<Path>& paths, std::size_t nginx_index);

// `only`: the measures to run ("bulk", "small", "echo"); all when empty.
int run(const std::vector<std::string>& only) {
  const auto wanted = [&](const char* measure) {
    return only.empty() || std::find(only.begin(), only.end(), measure) != only.end();
  };
  // Declared first and so destroyed last. The host's destructor waits for its connections to end,
  // and the relays that hold them must be gone by then.
  BenchHost host(test_pki().named_host);
  const morvast_app::pilot::TlsConfig tls =
      morvast_app::pilot::make_pilot_tls_config(test_pki().ca_pem).value();
  ProxyUnderTest proxy(host.port());

  // The printing functions depend on this order: direct at index 0, our proxy at the end, nginx
  // between them when it is there.
  std::vector<Path> paths;
  paths.push_back(
      {"direct", "", [&] { return std::make_unique<TlsStream>(host.port(), tls.get()); }});
  std::string why;
  std::optional<NginxRelay> nginx = NginxRelay::start(host.port(), test_pki().ca_pem, why);
  // Stays 0 when nginx is left out, which the printing functions read as no nginx path.
  std::size_t nginx_index = 0;
  if (nginx) {
    nginx_index = paths.size();
    paths.push_back({"nginx", "", [&] { return std::make_unique<PlainStream>(nginx->port()); }});
  } else {
    std::printf("nginx path left out: %s\n", why.c_str());
  }
  paths.push_back(
      {"ours", proxy.token(), [&] { return std::make_unique<PlainStream>(proxy.port()); }});

  // 1 MiB, which divides both the 16 MiB of the warm-up and kBulk evenly, as upload needs.
  const std::string chunk(1u << 20, 'x');
  if (wanted("bulk")) run_bulk(paths, chunk, nginx_index);
  if (wanted("small")) run_small(paths, nginx_index);
  if (wanted("echo")) run_echo(paths, nginx_index);
  return 0;
}

void run_bulk(const std::vector<Path>& paths, const std::string& chunk, std::size_t nginx_index) {
  // An untimed 16 MiB in each direction warms up every path before the measured rounds.
  for (const Path& path : paths) {
    upload(path, chunk, 16u << 20);
    download(path, 16u << 20);
  }
  const auto up = rotating(paths, kBulkRounds, [&](const Path& path) {
    return seconds([&] { upload(path, chunk, kBulk); });
  });
  print_throughput("bulk up", paths, up, nginx_index);
  const auto down = rotating(paths, kBulkRounds, [&](const Path& path) {
    return seconds([&] { download(path, kBulk); });
  });
  print_throughput("bulk down", paths, down, nginx_index);
}

void run_small(const std::vector<Path>& paths, std::size_t nginx_index) {
  const std::string small = R"({"action":"state","code":"ab12","name":"Ира","key":"k","uid":7})";
  // The values of the warm-up rounds are dropped; they go through the same rotation as the
  // measured ones.
  rotating(paths, kSmallWarmUp, [&](const Path& path) { return small_round_trip(path, small); });
  print_latency("small request, new connection each time (round trip)", paths,
                rotating(paths, kSmallRounds,
                         [&](const Path& path) { return small_round_trip(path, small); }),
                nginx_index);
}

void run_echo(const std::vector<Path>& paths, std::size_t nginx_index) {
  // One signalling socket per path, open for the whole measurement.
  std::vector<std::unique_ptr<Stream>> sockets;
  const std::string switching_head = "HTTP/1.1 101 Switching Protocols\r\n";
  for (const Path& path : paths) {
    auto stream = path.open();
    stream->send(upgrade(path));
    std::string reply;
    // One byte at a time, so that reading stops exactly behind the blank line and no byte of a
    // later frame is lost with the head.
    char byte = 0;
    while (!reply.ends_with("\r\n\r\n") && stream->receive(&byte, 1) == 1) reply.push_back(byte);
    if (!reply.starts_with(switching_head)) throw std::runtime_error(path.name + ": no upgrade");
    // Stored in the order of `paths`; echo_round_trip finds a path's socket by that index.
    sockets.push_back(std::move(stream));
  }
  const std::string payload(kEchoPayload, 's');
  // The WebSocket protocol requires frames from a client to be masked. 0x81 is a complete text
  // message. The frame is built once, outside the timed part.
  const std::string frame = masked_websocket_frame(0x81, payload, 0x1a2b3c4d);
  // The host sends the payload back unmasked under the same first byte, so the echo is 4 bytes
  // shorter than the frame sent. The exact size is needed because the connection stays open and
  // has no end to read up to.
  const std::size_t echo_size = websocket_frame(0x81, payload).size();
  std::string echo;
  const auto echo_round_trip = [&](const Path& path) {
    // The index comes from the position of `path` within `paths`. This holds because rotating
    // passes references to the vector's own elements; a copy of a Path would give a meaningless
    // index.
    Stream& stream = *sockets[static_cast<std::size_t>(&path - paths.data())];
    return seconds([&] {
             stream.send(frame);
             if (!stream.receive_exactly(echo, echo_size)) {
               throw std::runtime_error(path.name + ": echo lost");
             }
           }) *
           1e6;
  };
  // Runs on the same sockets as the measurement, so the connections themselves are warm when the
  // timing starts.
  rotating(paths, kEchoWarmUp, echo_round_trip);
  print_latency("WebSocket echo on /rtc, one long-lived connection (round trip)", paths,
                rotating(paths, kEchoRounds, echo_round_trip), nginx_index);
}

}  // namespace

// A failed measurement ends the run with its reason; the relay and the host still shut down.
// Arguments: the measures to run (bulk, small, echo); all by default.
int main(int argc, char** argv) {
  // OpenSSL writes to its sockets without MSG_NOSIGNAL, so a peer that closes early would
  // otherwise end the whole process. Ignored, the signal becomes a failed write. This covers the
  // host's threads as well.
  std::signal(SIGPIPE, SIG_IGN);
  // Line buffering shows each result as soon as it is printed, even when the output goes to a pipe
  // or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    return run({argv + 1, argv + argc});
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "proxy bench: %s\n", failure.what());
    return 1;
  }
}
