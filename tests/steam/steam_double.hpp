#pragma once
// A stand-in for the Steam store and community sites: HTTPS on loopback under a test authority,
// answering each path with a scripted reply and recording every request target. The GoogleTest
// suites hold one in process; the steam-double program serves one to end-to-end tests.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "main/steam/steam_sites.hpp"

namespace morvast_test {

struct ScriptedReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  // The body, written and flushed piece by piece.
  std::vector<std::string> chunks;
  // Chunked transfer coding; otherwise a Content-Length.
  bool chunked = false;
  // A Content-Length to declare instead of the real one (a larger one cuts the body short).
  std::optional<std::size_t> declared_length;
  std::chrono::milliseconds delay_before_headers{0};
  std::chrono::milliseconds delay_between_chunks{0};
};

ScriptedReply page(int status, std::string body);
ScriptedReply redirect(int status, std::string location);

class SteamDouble {
 public:
  // Listens on 127.0.0.1:`port`; 0 takes any free port.
  explicit SteamDouble(std::uint16_t port = 0);
  ~SteamDouble();
  SteamDouble(const SteamDouble&) = delete;
  SteamDouble& operator=(const SteamDouble&) = delete;

  std::uint16_t port() const;
  // Answers requests for `path` (the target without its query); other paths get a 404.
  void serve(const std::string& path, ScriptedReply reply);
  // Request targets (path and query) in arrival order.
  std::vector<std::string> requests() const;
  // Both sites at this server under `host` ("127.0.0.1" or "localhost"), trusting its authority.
  morvast_app::steam::SteamSites sites(const std::string& host = "127.0.0.1") const;
  // "https://127.0.0.1:<port>"
  std::string base() const;

 private:
  struct Server;
  std::unique_ptr<Server> server_;
};

std::string test_ca_file();
std::string fixture(const std::string& name);

}  // namespace morvast_test
