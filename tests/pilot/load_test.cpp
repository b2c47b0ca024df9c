/*
 * Runs twelve page threads at once through the proxy to an in-process voice host and counts what
 * goes missing, arrives twice, changes or is turned away. Worker threads split the sequence
 * numbers by stride, so they need no shared queue and meet only in atomic counters, which are
 * judged after the threads are joined. The first test retries refusals and compares the bytes at
 * both ends; the second allows no refusal and also checks the cause logged for each connection's
 * end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "page_client.hpp"
#include "proxy_fixture.hpp"
#include "test_pki.hpp"
#include "voice_host.hpp"

namespace morvast_test::pilot {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRequests = 100000;
// Equals the number of connections the proxy serves at once, as the thirteenth-connection test in
// proxy_test.cpp shows. With more workers, refusals would be normal and the second test could not
// pass.
constexpr std::size_t kAtATime = 12;

// A small body that differs per request and holds every byte value over the run.
std::string body_for(std::size_t seq) {
  // The prefix keeps bodies distinct, because the 48 bytes after it depend on seq only modulo 256:
  // seq 1 and seq 257 both start them with 31, 38, 45.
  std::string body = "seq=" + std::to_string(seq) + ";";
  for (std::size_t i = 0; i < 48; ++i) body.push_back(static_cast<char>((seq * 31 + i * 7) & 0xff));
  return body;
}

// The mark includes the preceding line break, so the name must start a header line. stoul stops at
// the first non-digit, so the 12 characters may run into the next header: "7\r\nContent-L" still
// gives 7.
std::optional<std::size_t> seq_of(std::string_view head) {
  const std::string_view mark = "\r\nX-Seq: ";
  const std::size_t at = head.find(mark);
  if (at == std::string_view::npos) return std::nullopt;
  return std::stoul(std::string(head.substr(at + mark.size(), 12)));
}

TEST(ProxyLoad, EveryRequestOfAHundredThousandArrivesOnceAndReturnsIntact) {
  // Declared before the host, so the counters outlive the callback that refers to them.
  std::vector<std::atomic<int>> arrivals(kRequests);
  std::atomic<std::size_t> altered_at_host = 0;
  TestVoiceHost host({.identity = test_pki().host,
                      .record = false,
                      .on_request =
                          [&](const ReceivedRequest& request) {
                            const auto seq = seq_of(request.head);
                            // The order matters: the value and its range are checked before
                            // body_for and the index into arrivals use it. The last test shows
                            // that the token was cut from the path.
                            if (!seq || *seq >= kRequests || request.body != body_for(*seq) ||
                                !request.head.starts_with("POST /rooms HTTP/1.1\r\n")) {
                              ++altered_at_host;
                              return;
                            }
                            ++arrivals[*seq];
                          },
                      .threads = 4});
  ProxyUnderTest proxy(host.port(), 4);

  std::atomic<std::size_t> altered_at_page = 0;
  std::atomic<std::size_t> lost = 0;
  // A refused connection (closed unread) is counted and tried again, so that a refusal shows as
  // such and not as a lost request.
  std::atomic<std::size_t> refused = 0;
  std::vector<std::thread> pages;
  for (std::size_t worker = 0; worker < kAtATime; ++worker) {
    pages.emplace_back([&, worker] {
      // Worker 3 sends 3, 15, 27 and so on, so no number belongs to two workers.
      for (std::size_t seq = worker; seq < kRequests; seq += kAtATime) {
        const std::string body = body_for(seq);
        const std::string request =
            "POST " + proxy.token() +
            "/rooms HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Seq: " + std::to_string(seq) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        bool answered = false;
        for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
          PageClient page = proxy.connect();
          // A failed connect or send uses up one of the 100 attempts but is not counted as
          // refused.
          if (!page.connected() || !page.send(request)) continue;
          const auto reply = page.read_until_closed(10s);
          // If the host had handled the request although no reply came back, the retry would
          // arrive as a second copy and show up in repeated.
          if (reply.bytes.empty()) {
            ++refused;
            continue;
          }
          // Set before the reply is checked, so an altered reply is counted once and not hidden by
          // a retry.
          answered = true;
          if (!reply.closed || !reply.bytes.ends_with("\r\n\r\n" + body)) ++altered_at_page;
        }
        if (!answered) ++lost;
      }
    });
  }
  for (auto& page : pages) page.join();

  std::size_t missing = 0;
  std::size_t repeated = 0;
  for (const auto& count : arrivals) {
    // Kept apart from the doubles, so that one missing and one repeated request cannot cancel out
    // in a total.
    if (count == 0) ++missing;
    if (count > 1) ++repeated;
  }
  std::printf("requests %zu, refused and retried %zu\n", kRequests, refused.load());
  EXPECT_EQ(lost, 0u);
  EXPECT_EQ(altered_at_page, 0u);
  EXPECT_EQ(altered_at_host, 0u);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(repeated, 0u);
}

// Twelve pages, each reconnecting the instant its reply has ended: the permit of the connection
// that just ended must already be back, so not one of them is turned away.
TEST(ProxyLoad, TwelvePagesReconnectingTheInstantTheirReplyEndsAreNeverRefused) {
  constexpr std::size_t kRounds = 10000;
  TestVoiceHost host({.identity = test_pki().host, .record = false, .threads = 4});
  ProxyUnderTest proxy(host.port(), 4);

  std::atomic<std::size_t> refused = 0;
  std::atomic<std::size_t> wrong = 0;
  std::vector<std::thread> pages;
  for (std::size_t worker = 0; worker < kAtATime; ++worker) {
    pages.emplace_back([&, worker] {
      // 10000 rounds over 12 workers: workers 0 to 3 make 834 connections, the others 833.
      for (std::size_t round = worker; round < kRounds; round += kAtATime) {
        const std::string body = "round " + std::to_string(round);
        const std::string request = "POST " + proxy.token() +
                                    "/social HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        PageClient page = proxy.connect();
        if (!page.connected() || !page.send(request)) {
          // There is no second attempt here, so a single refusal fails the test.
          ++refused;
          continue;
        }
        const auto reply = page.read_until_closed(10s);
        if (reply.bytes.empty()) {
          ++refused;
        } else if (!reply.closed || !reply.bytes.ends_with("\r\n\r\n" + body)) {
          ++wrong;
        }
      }
    });
  }
  for (auto& page : pages) page.join();

  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(wrong, 0u);
  // Joining the pages does not prove that the last ends have been logged, hence the wait.
  const auto ends = proxy.ends().wait_for(kRounds, 10s);
  EXPECT_EQ(ends.size(), kRounds);
  EXPECT_EQ(std::count(ends.begin(), ends.end(), ConnectionLog::Cause::limit), 0);
  EXPECT_EQ(std::count(ends.begin(), ends.end(), ConnectionLog::Cause::relayed),
            static_cast<std::ptrdiff_t>(kRounds));
}

}  // namespace
}  // namespace morvast_test::pilot
