#include "steam_double.hpp"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morvast_test {

using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;

struct SteamDouble::Server {
  asio::ssl::context tls{asio::ssl::context::tls_server};
  asio::io_context io;
  tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  mutable std::mutex lock;
  std::map<std::string, ScriptedReply> routes;
  std::vector<std::string> requests;
  std::thread thread;

  Server() {
    tls.use_certificate_chain_file(STEAM_TEST_PKI_DIR "/server.pem");
    tls.use_private_key_file(STEAM_TEST_PKI_DIR "/server.key", asio::ssl::context::pem);
    asio::co_spawn(io, accept_loop(), asio::detached);
    thread = std::thread([this] { io.run(); });
  }

  ~Server() {
    io.stop();
    thread.join();
  }

  awaitable<void> accept_loop() {
    for (;;) {
      tcp::socket socket = co_await acceptor.async_accept(use_awaitable);
      asio::co_spawn(io, answer(std::move(socket)), asio::detached);
    }
  }

  ScriptedReply reply_for(const std::string& target) {
    const std::lock_guard guard(lock);
    requests.push_back(target);
    const auto it = routes.find(target.substr(0, target.find('?')));
    return it == routes.end() ? page(404, "not found") : it->second;
  }

  static awaitable<void> pause(std::chrono::milliseconds delay) {
    if (delay.count() == 0) co_return;
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(use_awaitable);
  }

  awaitable<void> answer(tcp::socket socket) {
    try {
      asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
      co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
      std::string head;
      co_await asio::async_read_until(stream, asio::dynamic_buffer(head), "\r\n\r\n",
                                      use_awaitable);
      const auto first_space = head.find(' ');
      const auto second_space = head.find(' ', first_space + 1);
      const ScriptedReply reply =
          reply_for(head.substr(first_space + 1, second_space - first_space - 1));

      co_await pause(reply.delay_before_headers);
      std::size_t size = 0;
      for (const auto& chunk : reply.chunks) size += chunk.size();
      std::ostringstream out;
      out << "HTTP/1.1 " << reply.status << " Scripted\r\nConnection: close\r\n";
      for (const auto& [name, value] : reply.headers) out << name << ": " << value << "\r\n";
      if (reply.chunked) {
        out << "Transfer-Encoding: chunked\r\n";
      } else {
        out << "Content-Length: " << reply.declared_length.value_or(size) << "\r\n";
      }
      out << "\r\n";
      co_await asio::async_write(stream, asio::buffer(out.str()), use_awaitable);
      for (std::size_t i = 0; i < reply.chunks.size(); ++i) {
        if (i > 0) co_await pause(reply.delay_between_chunks);
        const std::string& chunk = reply.chunks[i];
        if (chunk.empty()) continue;
        std::string framed = chunk;
        if (reply.chunked) {
          std::ostringstream length;
          length << std::hex << chunk.size() << "\r\n";
          framed = length.str() + chunk + "\r\n";
        }
        co_await asio::async_write(stream, asio::buffer(framed), use_awaitable);
      }
      if (reply.chunked)
        co_await asio::async_write(stream, asio::buffer("0\r\n\r\n", 5), use_awaitable);
      stream.lowest_layer().close();
    } catch (const std::exception&) {
      // The client went away or the script cut the exchange; nothing to answer.
    }
  }
};

ScriptedReply page(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.chunks.push_back(std::move(body));
  return reply;
}

ScriptedReply redirect(int status, std::string location) {
  ScriptedReply reply = page(status, "<a href=\"" + location + "\">moved</a>");
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

SteamDouble::SteamDouble() : server_(std::make_unique<Server>()) {}
SteamDouble::~SteamDouble() = default;

std::uint16_t SteamDouble::port() const { return server_->acceptor.local_endpoint().port(); }

void SteamDouble::serve(const std::string& path, ScriptedReply reply) {
  const std::lock_guard guard(server_->lock);
  server_->routes[path] = std::move(reply);
}

std::vector<std::string> SteamDouble::requests() const {
  const std::lock_guard guard(server_->lock);
  return server_->requests;
}

morvast_app::steam::SteamSites SteamDouble::sites(const std::string& host) const {
  const morvast_app::steam::SteamSite site{.host = host, .port = port()};
  return {.store = site, .community = site, .ca_file = test_ca_file()};
}

std::string SteamDouble::base() const { return "https://127.0.0.1:" + std::to_string(port()); }

std::string test_ca_file() { return STEAM_TEST_PKI_DIR "/ca.pem"; }

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(STEAM_FIXTURES_DIR) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace morvast_test
