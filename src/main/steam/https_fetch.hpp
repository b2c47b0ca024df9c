#pragma once
// One HTTPS GET with libcurl: a single deadline over the whole exchange, redirects followed
// only by our own loop under a caller's policy, the status judged before the body is read and
// an optional cap on the body. Blocking: callers run it off the task runtime.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "main/steam/url.hpp"

namespace morvast_app::steam {

// How long a fetch may take, covering connecting, every redirect and reading the last body; and a
// flag that, once set, ends it early.
struct FetchControl {
  std::chrono::milliseconds total{0};
  const std::atomic<bool>* cancelled = nullptr;
};

// A redirect the response asks for, put to the request's policy.
enum class RedirectDecision { follow, stop };

struct RedirectAttempt {
  const UrlParts& target;
  // The first request's address and every target followed so far.
  std::span<const std::string> requested;
};

struct HttpRequest {
  std::string url;
  FetchControl control;
  std::string ca_file;  // empty: the system's store
  // Judged once the final response's headers are in; a refused status reads no body.
  std::function<bool(long status)> accept_status;
  std::optional<std::size_t> body_limit;
  // Empty: no redirect is followed and a 3xx is the final response.
  std::function<RedirectDecision(const RedirectAttempt&)> redirect_policy;
};

struct HttpReply {
  long status = 0;
  std::string body;
};

enum class HttpFailure {
  client,          // the client could not be set up
  no_response,     // resolution, connection, TLS, time-out or cancelling before a final response
  status_refused,  // accept_status said no
  too_large,       // the body would pass body_limit
  body,            // reading the body failed, timed out or was cancelled, or a callback threw
};

using HttpOutcome = std::variant<HttpReply, HttpFailure>;

HttpOutcome https_get(const HttpRequest& request);

}  // namespace morvast_app::steam
