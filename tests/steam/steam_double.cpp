/*
 * Serves scripted replies over TLS on loopback with blocking sockets. The accept thread starts a
 * thread for each connection, which does the handshake, reads one request head, logs its target,
 * looks up the reply and writes it with the scripted pauses. The public methods and these threads
 * share the routes and the request log under one mutex. Destruction sets the stop flag, interrupts
 * blocked I/O and pauses, then joins the threads.
 */
#include "steam_double.hpp"

#include <sys/socket.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <condition_variable>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace morvast_test {

using asio::ip::tcp;

// One thread accepts, one thread per connection answers with blocking I/O; stopping wakes every
// scripted pause and shuts the sockets down so that no thread outlives the double.
struct SteamDouble::Server {
  asio::io_context io;  // owns the sockets; all I/O here is synchronous
  asio::ssl::context tls{asio::ssl::context::tls_server};
  tcp::acceptor acceptor;
  // Guards the stop flag, routes, request log, socket set and, while accepting runs, the thread
  // list.
  mutable std::mutex lock;
  std::condition_variable wake;
  bool stopping = false;
  std::map<std::string, ScriptedReply> routes;
  std::vector<std::string> requests;
  std::set<int> open_sockets;
  std::vector<std::thread> connections;
  std::thread accepting;

  // The acceptor is already listening when this returns, so clients can connect at once. The
  // thread starts last, after the certificate and key have loaded; a load failure throws while no
  // thread is running.
  explicit Server(std::uint16_t port)
      : acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)) {
    tls.use_certificate_chain_file(STEAM_TEST_PKI_DIR "/server.pem");
    tls.use_private_key_file(STEAM_TEST_PKI_DIR "/server.key", asio::ssl::context::pem);
    accepting = std::thread([this] { accept_loop(); });
  }

  ~Server() {
    {
      // The flag changes under the lock so that a pause cannot miss it between its check and its
      // wait. The lock is released before the joins, because finishing threads need it.
      const std::lock_guard guard(lock);
      stopping = true;
      for (const int socket : open_sockets) ::shutdown(socket, SHUT_RDWR);
    }
    wake.notify_all();
    ::shutdown(acceptor.native_handle(), SHUT_RDWR);
    // The accept thread is joined first, since it is the one that adds to connections; after that
    // the list can be walked without the lock.
    accepting.join();
    for (auto& connection : connections) connection.join();
  }

  void accept_loop() {
    for (;;) {
      tcp::socket socket(io);
      asio::error_code error;
      acceptor.accept(socket, error);
      // The stop check and the insertion share one lock, so a new socket is either in the set when
      // the destructor walks it or dropped here.
      const std::lock_guard guard(lock);
      if (stopping) return;
      if (error) continue;
      open_sockets.insert(socket.native_handle());
      connections.emplace_back(
          [this, socket = std::move(socket)]() mutable { answer(std::move(socket)); });
    }
  }

  ScriptedReply reply_for(const std::string& target) {
    const std::lock_guard guard(lock);
    // Logged before the lookup and any delay, so unknown paths are recorded and a test can see a
    // request whose reply is still held back.
    requests.push_back(target);
    // For "/search/results/?a=1" the key is "/search/results/"; without a query the whole target
    // is used. The reply is copied, so a later serve() does not alter one in progress.
    const auto it = routes.find(target.substr(0, target.find('?')));
    return it == routes.end() ? page(404, "not found") : it->second;
  }

  // False when the double is stopping.
  bool pause(std::chrono::milliseconds delay) {
    std::unique_lock guard(lock);
    // wait_for returns the predicate's value: true as soon as stopping is set, false once the
    // delay has passed.
    return !wake.wait_for(guard, delay, [this] { return stopping; });
  }

  // Chunks "ab" and "cde" give Content-Length 5 unless a length is declared. Chunked replies
  // ignore the declared length.
  static std::string head_of(const ScriptedReply& reply) {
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
    return out.str();
  }

  static std::string framed(const ScriptedReply& reply, const std::string& chunk) {
    if (!reply.chunked) return chunk;
    std::ostringstream out;
    // Sizes are hexadecimal: a 26-byte chunk starts with "1a".
    out << std::hex << chunk.size() << "\r\n" << chunk << "\r\n";
    return out.str();
  }

  void answer(tcp::socket socket) {
    const int handle = socket.native_handle();
    asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
    converse(stream);
    // Erasing and closing happen under one lock, so the destructor cannot shut down a descriptor
    // number that has been reused.
    const std::lock_guard guard(lock);
    open_sockets.erase(handle);
    asio::error_code ignored;
    stream.lowest_layer().close(ignored);
  }

  void converse(asio::ssl::stream<tcp::socket>& stream) {
    asio::error_code error;
    stream.handshake(asio::ssl::stream_base::server, error);
    if (error) return;
    std::string head;
    asio::read_until(stream, asio::dynamic_buffer(head), "\r\n\r\n", error);
    if (error) return;
    const auto first_space = head.find(' ');
    const auto second_space = head.find(' ', first_space + 1);
    // "GET /a?b=1 HTTP/1.1" has spaces at 3 and 10, which gives the target "/a?b=1".
    const ScriptedReply reply =
        reply_for(head.substr(first_space + 1, second_space - first_space - 1));

    if (!pause(reply.delay_before_headers)) return;
    asio::write(stream, asio::buffer(head_of(reply)), error);
    for (std::size_t i = 0; i < reply.chunks.size() && !error; ++i) {
      if (i > 0 && !pause(reply.delay_between_chunks)) return;
      // In chunked coding an empty piece would be framed as the end of the body, so it is skipped;
      // its pause still applies.
      if (reply.chunks[i].empty()) continue;
      asio::write(stream, asio::buffer(framed(reply, reply.chunks[i])), error);
    }
    if (reply.chunked && !error) asio::write(stream, asio::buffer("0\r\n\r\n", 5), error);
  }
};

ScriptedReply page(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.chunks.push_back(std::move(body));
  return reply;
}

ScriptedReply redirect(int status, std::string location) {
  // The body copies the location before the next line moves it away.
  ScriptedReply reply = page(status, "<a href=\"" + location + "\">moved</a>");
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

SteamDouble::SteamDouble(std::uint16_t port) : server_(std::make_unique<Server>(port)) {}
// Defined here because unique_ptr needs the complete Server type to delete it.
SteamDouble::~SteamDouble() = default;

// Reads the bound port back, which gives the real number when 0 was asked for.
std::uint16_t SteamDouble::port() const { return server_->acceptor.local_endpoint().port(); }

void SteamDouble::serve(const std::string& path, ScriptedReply reply) {
  const std::lock_guard guard(server_->lock);
  server_->routes[path] = std::move(reply);
}

std::vector<std::string> SteamDouble::requests() const {
  const std::lock_guard guard(server_->lock);
  return server_->requests;
}

// Store and community point at the same server, so only the path tells their requests apart.
morvast_app::steam::SteamSites SteamDouble::sites(const std::string& host) const {
  const morvast_app::steam::SteamSite site{.host = host, .port = port()};
  return {.store = site, .community = site, .ca_file = test_ca_file()};
}

std::string SteamDouble::base() const { return "https://127.0.0.1:" + std::to_string(port()); }

std::string test_ca_file() { return STEAM_TEST_PKI_DIR "/ca.pem"; }

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(STEAM_FIXTURES_DIR) + "/" + name, std::ios::binary);
  // Throwing names the missing fixture instead of letting a test run on empty text.
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace morvast_test
