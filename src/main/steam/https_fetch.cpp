/*
 * Runs a GET as a chain of curl transfers on one easy handle. https_get sets the shared options
 * once, then gives each transfer a fresh Exchange, which the header and body callbacks fill in.
 * The header callback judges redirects and the status at the blank line that ends the headers,
 * before body bytes arrive. A callback that wants to stop notes why in the Exchange, and the loop
 * reads that note to follow a redirect or choose the failure.
 */
#include "main/steam/https_fetch.hpp"

#include <curl/curl.h>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.hpp"

namespace morvast_app::steam {
namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// What the callbacks learn during one request of the chain.
struct Exchange {
  CURL* easy = nullptr;
  const HttpRequest* request = nullptr;
  const std::vector<std::string>* requested = nullptr;
  std::optional<std::string> location;
  long status = 0;
  bool headers_done = false;
  bool refused = false;
  bool too_large = false;
  // A callback threw (out of memory, a policy that failed): curl was told to stop instead.
  bool callback_failed = false;
  std::optional<std::string> redirect_to;
  std::string body;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Decides at the end of the final response's headers; false aborts the transfer.
bool on_headers_end(Exchange& exchange) {
  if (exchange.headers_done) return true;  // trailers after a chunked body
  curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &exchange.status);
  if (exchange.status < 200) {
    exchange.location.reset();  // an interim answer; the real one follows
    return true;
  }
  exchange.headers_done = true;
  const HttpRequest& request = *exchange.request;
  // A 3xx without a Location or a policy falls through to accept_status, as does one whose target
  // does not resolve or that the policy stops: under a rule of 200 to 299, a stopped 302 ends as
  // status_refused.
  if (request.redirect_policy && exchange.status >= 300 && exchange.status <= 399 &&
      exchange.location) {
    // A relative Location counts from the request that was answered with it, which is the last
    // address in the list.
    const auto target = resolve_url(exchange.requested->back(), *exchange.location);
    if (target && request.redirect_policy(RedirectAttempt{*target, *exchange.requested}) ==
                      RedirectDecision::follow) {
      exchange.redirect_to = target->url;
      return false;
    }
  }
  if (request.accept_status && !request.accept_status(exchange.status)) {
    exchange.refused = true;
    return false;
  }
  return true;
}

// Runs a callback's body; an exception must not unwind through curl's C frames, so it becomes
// `refusal`, the answer that makes curl stop the transfer.
template <class Body>
auto without_throwing(Exchange& exchange, decltype(std::declval<Body>()()) refusal, Body body) {
  try {
    return body();
  } catch (...) {
    exchange.callback_failed = true;
    return refusal;
  }
}

size_t header_line(Exchange& exchange, char* data, std::size_t length) {
  const std::string_view line(data, length);
  // A blank line closes a block of headers. A count other than the given length makes curl abort,
  // so 0 passes the refusal on.
  if (line == "\r\n" || line == "\n") return on_headers_end(exchange) ? length : 0;
  constexpr std::string_view kLocation = "location:";
  if (text::starts_with_ignoring_ascii_case(line, kLocation)) {
    exchange.location = std::string(trim(line.substr(kLocation.size())));
  }
  return length;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  return without_throwing(exchange, std::size_t{0},
                          [&] { return header_line(exchange, data, size * count); });
}

size_t body_piece(Exchange& exchange, char* data, std::size_t length) {
  const auto& limit = exchange.request->body_limit;
  // Tested before the append, so the held body never passes the limit: with a limit of 10 and 6
  // bytes held, 4 more are taken, while 5 end the transfer.
  if (limit && exchange.body.size() + length > *limit) {
    exchange.too_large = true;
    return 0;
  }
  exchange.body.append(data, length);
  return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  return without_throwing(exchange, std::size_t{0},
                          [&] { return body_piece(exchange, data, size * count); });
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const Exchange*>(user)->request->control.cancelled;
  // Nonzero makes curl abort. curl calls this only because configure sets CURLOPT_NOPROGRESS to 0.
  return cancelled != nullptr && cancelled->load() ? 1 : 0;
}

bool global_init() {
  // A function's static is initialised once even when several fetch threads arrive together; a
  // failure is kept and not tried again.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

// The options every request of the chain shares.
bool configure(CURL* easy, const HttpRequest& request) {
  // CURLOPT_NOSIGNAL keeps curl from using signals for its time-outs, which would not suit
  // transfers running on several threads.
  bool ok = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  // CURLOPT_CAINFO alone would leave curl's default certificate directory in use beside the file,
  // so that directory is cleared.
  if (ok && !request.ca_file.empty()) {
    ok = curl_easy_setopt(easy, CURLOPT_CAINFO, request.ca_file.c_str()) == CURLE_OK &&
         curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr) == CURLE_OK;
  }
  return ok;
}

}  // namespace

HttpOutcome https_get(const HttpRequest& request) {
  using Clock = std::chrono::steady_clock;
  // Fixed once for the whole chain, so each transfer gets only what is left: with a total of 8000
  // ms and 3000 spent on a redirect, the next one has 5000.
  const auto deadline = Clock::now() + request.control.total;
  const auto cancelled = [&request] {
    return request.control.cancelled != nullptr && request.control.cancelled->load();
  };
  if (!global_init()) return HttpFailure::client;
  const EasyHandle easy(curl_easy_init());
  if (!easy || !configure(easy.get(), request)) return HttpFailure::client;

  std::vector<std::string> requested{request.url};
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Must come before the time-out is set, because curl takes a CURLOPT_TIMEOUT_MS of 0 as no
    // limit at all.
    if (left <= 0 || cancelled()) return HttpFailure::no_response;
    Exchange exchange;
    exchange.easy = easy.get();
    exchange.request = &request;
    exchange.requested = &requested;
    if (curl_easy_setopt(easy.get(), CURLOPT_URL, requested.back().c_str()) != CURLE_OK ||
        curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left)) != CURLE_OK ||
        curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &exchange) != CURLE_OK ||
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &exchange) != CURLE_OK ||
        curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &exchange) != CURLE_OK) {
      return HttpFailure::client;
    }
    const CURLcode code = curl_easy_perform(easy.get());
    // A callback that stops the transfer makes curl report an error too, so the recorded reasons
    // are read first and curl's code last. The loop counts no redirects itself: the policy sees
    // the growing list and can end the chain, and the deadline bounds it in time.
    if (exchange.redirect_to) {
      requested.push_back(std::move(*exchange.redirect_to));
      continue;
    }
    if (exchange.callback_failed) return HttpFailure::body;
    if (exchange.refused) return HttpFailure::status_refused;
    if (exchange.too_large) return HttpFailure::too_large;
    if (!exchange.headers_done) return HttpFailure::no_response;
    if (code != CURLE_OK) return HttpFailure::body;
    return HttpReply{.status = exchange.status, .body = std::move(exchange.body)};
  }
}

}  // namespace morvast_app::steam
