#pragma once
// The Steam double's control channel for tests in other processes (the steam-double program):
// JSON requests that script a reply per path and read the request log. The program's HTTP edge
// reads each request and hands it here.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "host/host.hpp"
#include "steam_double.hpp"

namespace morvast_test {

// A scripted pause longer than this would outlast every fetch it stands in for.
inline constexpr std::chrono::milliseconds kLongestDelay{120000};
inline constexpr std::size_t kLongestControlHead = 16 * 1024;
inline constexpr std::size_t kLongestControlBody = 64 * 1024 * 1024;

struct ControlHead {
  std::string method;
  std::string target;
  std::size_t content_length = 0;
};

// The request line and Content-Length of a head (through its blank line).
morvast_app::Result<ControlHead> read_control_head(std::string_view head);

// The path and reply that the body of a /serve request scripts. Only "path" is required:
// {"path": "/api/appdetails", "status": 503, "body": "text", "headers": {"Name": "value"},
//  "location": "https://...", "delay_ms": 250}. A "location" makes a redirect (302 unless a
// status is given) and takes no body; "delay_ms" holds the head back.
morvast_app::Result<std::pair<std::string, ScriptedReply>> scripted_reply(std::string_view request);

struct ControlReply {
  int status = 200;
  std::string body;  // JSON text
};

// POST /serve scripts a reply and answers {}; GET /requests answers {"requests": [targets]}.
// A refused request answers 400, an unknown one 404, both with {"error": text}.
ControlReply control(SteamDouble& steam, std::string_view method, std::string_view target,
                     std::string_view body);

}  // namespace morvast_test
