#pragma once
// How a proxy connection ended: relayed to its end, or the step at which it was given up. The
// page never sees this (it only sees the connection close); it is there for whoever watches.
#include <functional>
#include <string_view>

#include <asio/error_code.hpp>

namespace morvast_app::pilot {

enum class Cause {
  relayed,      // both directions finished
  limit,        // every permit was in use: closed unread
  head,         // the page closed or failed before a line end, or sent 16 KiB without one
  deadline,     // the head or the link took longer than its time limit
  gate,         // not an admitted route carrying the token
  resolve,      // the voice host's address does not resolve
  connect,      // the TCP connection to the voice host failed
  handshake,    // the TLS handshake failed other than on the certificate
  certificate,  // the voice host's certificate is not trusted for its address
  forward,      // writing the head to the voice host failed
  copy,         // an error in either direction of the byte copy
};

struct ConnectionEnd {
  Cause cause = Cause::relayed;
  asio::error_code error;  // the failing call's own error, where there was one
};

// Told how each connection ended, on the thread it ran on; nothing reaches the user from it.
using ConnectionWatch = std::function<void(const ConnectionEnd&)>;

constexpr std::string_view cause_name(Cause cause) {
  switch (cause) {
    case Cause::relayed:
      return "relayed";
    case Cause::limit:
      return "limit";
    case Cause::head:
      return "head";
    case Cause::deadline:
      return "deadline";
    case Cause::gate:
      return "gate";
    case Cause::resolve:
      return "resolve";
    case Cause::connect:
      return "connect";
    case Cause::handshake:
      return "handshake";
    case Cause::certificate:
      return "certificate";
    case Cause::forward:
      return "forward";
    case Cause::copy:
      return "copy";
  }
  return "unknown";
}

}  // namespace morvast_app::pilot
