// Throughput and latency through the local proxy against the same TLS voice host reached
// directly (a fresh TLS session per connection, as the proxy makes), measured in one run.
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <asio/connect.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "pilot/endpoint.hpp"
#include "pilot/tls_link.hpp"
#include "proxy_fixture.hpp"
#include "test_pki.hpp"
#include "voice_host.hpp"

namespace {

using namespace morvast_test::pilot;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

constexpr std::size_t kLargeBody = 256u << 20;
constexpr std::size_t kWarmUpBody = 16u << 20;
constexpr int kLargeRounds = 5;
constexpr int kSmallWarmUp = 100;
constexpr int kSmallRounds = 2000;

std::string request(std::string_view target, std::size_t body_size) {
  return "POST " + std::string(target) +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body_size) +
         "\r\n\r\n";
}

// Writes the head and body, reads the reply to its end; returns the reply's size.
std::size_t exchange(tcp::socket& stream, const std::string& head, const std::string& body) {
  asio::write(stream, asio::buffer(head));
  for (std::size_t at = 0; at < body.size(); at += 1u << 20) {
    asio::write(stream,
                asio::buffer(body.data() + at, std::min<std::size_t>(1u << 20, body.size() - at)));
  }
  std::string reply;
  asio::error_code ec;
  asio::read(stream, asio::dynamic_buffer(reply), ec);
  return reply.size();
}

class Bench {
 public:
  explicit Bench(std::size_t proxy_threads)
      : host_({.identity = test_pki().host, .record = false, .echo = false, .threads = 2}),
        proxy_(host_.port(), proxy_threads),
        tls_(morvast_app::pilot::make_pilot_tls_config(test_pki().ca_pem).value()) {}

  std::size_t via_proxy(const std::string& body) {
    tcp::socket socket(context_);
    socket.connect({asio::ip::make_address("127.0.0.1"), proxy_.port()});
    // As the direct client does (and as the web view's network stack does).
    socket.set_option(tcp::no_delay(true));
    return exchange(socket, request(proxy_.token() + "/rooms", body.size()), body);
  }

  // The baseline: a blocking client with the proxy's TLS configuration, straight to the host.
  std::size_t direct(const std::string& body) {
    tcp::socket socket(context_);
    socket.connect({asio::ip::make_address("127.0.0.1"), host_.port()});
    socket.set_option(tcp::no_delay(true));
    SSL* ssl = SSL_new(tls_.get());
    SSL_set_fd(ssl, socket.native_handle());
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
    std::size_t received = 0;
    if (SSL_connect(ssl) == 1) {
      const std::string head = request("/rooms", body.size());
      SSL_write(ssl, head.data(), static_cast<int>(head.size()));
      for (std::size_t at = 0; at < body.size();) {
        const int sent =
            SSL_write(ssl, body.data() + at,
                      static_cast<int>(std::min<std::size_t>(1u << 20, body.size() - at)));
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
      }
      char buffer[16384];
      for (int got; (got = SSL_read(ssl, buffer, sizeof buffer)) > 0;) {
        received += static_cast<std::size_t>(got);
      }
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    return received;
  }

 private:
  TestVoiceHost host_;
  ProxyUnderTest proxy_;
  morvast_app::pilot::TlsConfig tls_;
  asio::io_context context_;
};

template <class F>
double seconds(F&& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// Runs the direct and the proxied case alternately, each going first every other round, so a
// shared machine's changing load falls on both alike; yields the seconds of each round.
template <class Direct, class Proxied>
std::pair<std::vector<double>, std::vector<double>> interleaved(int rounds, Direct&& direct,
                                                                Proxied&& proxied) {
  std::vector<double> direct_s;
  std::vector<double> proxy_s;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      direct_s.push_back(seconds(direct));
      proxy_s.push_back(seconds(proxied));
    } else {
      proxy_s.push_back(seconds(proxied));
      direct_s.push_back(seconds(direct));
    }
  }
  return {direct_s, proxy_s};
}

}  // namespace

// Optional argument: the proxy runtime's thread count (default: as many as the application's
// task runtime has on this machine).
int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::size_t threads =
      argc > 1 ? std::stoul(argv[1]) : morvast_app::runtime::TaskRuntime::default_threads();
  Bench bench(threads);
  std::printf("proxy runtime threads: %zu\n", threads);

  const std::string warm_up(kWarmUpBody, 'x');
  bench.direct(warm_up);
  bench.via_proxy(warm_up);
  const std::string large(kLargeBody, 'x');
  const auto [large_direct, large_proxy] = interleaved(
      kLargeRounds, [&] { bench.direct(large); }, [&] { bench.via_proxy(large); });
  std::vector<double> ratios;
  for (int round = 0; round < kLargeRounds; ++round) {
    ratios.push_back(large_direct[round] / large_proxy[round]);
  }
  const double mib = static_cast<double>(kLargeBody) / (1u << 20);
  std::printf(
      "large transfer (%.0f MiB up, median of %d rounds): direct %.0f MiB/s, proxy %.0f MiB/s, "
      "ratio %.2f\n",
      mib, kLargeRounds, mib / median(large_direct), mib / median(large_proxy), median(ratios));

  const std::string small = R"({"action":"state","code":"ab12","name":"Ира","key":"k","uid":7})";
  interleaved(
      kSmallWarmUp, [&] { bench.direct(small); }, [&] { bench.via_proxy(small); });
  auto [direct_us, proxy_us] = interleaved(
      kSmallRounds, [&] { bench.direct(small); }, [&] { bench.via_proxy(small); });
  for (double& value : direct_us) value *= 1e6;
  for (double& value : proxy_us) value *= 1e6;
  const double direct_p50 = median(direct_us);
  const double proxy_p50 = median(proxy_us);
  std::printf(
      "small POST round trip (%d each): direct p50 %.0f us p99 %.0f us; proxy p50 %.0f us "
      "p99 %.0f us; added p50 %.0f us, p50 ratio %.3f\n",
      kSmallRounds, direct_p50, percentile(direct_us, 0.99), proxy_p50, percentile(proxy_us, 0.99),
      proxy_p50 - direct_p50, proxy_p50 / direct_p50);
  return 0;
}
