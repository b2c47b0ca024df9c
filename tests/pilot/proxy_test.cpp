/*
 * Tests the proxy over real sockets: a page client sends raw bytes, the proxy checks the request
 * line, cuts out the token and relays the stream over TLS, and a voice host records what arrives.
 * The checks compare up to three views of a connection: what the page read, what the host received
 * and the cause the proxy logged. Many tests keep the page in an inner block, so that its socket
 * is closed before the host's record or the log is examined. The log grows with each ended
 * connection, so its expected contents depend on how many connections a test has made and
 * finished.
 */
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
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
using Cause = morvast_app::pilot::Cause;
using Causes = std::vector<Cause>;

// Builds both the request a page sends, with the token in the target, and the text the host should
// receive, without it. Comparing the two therefore shows that nothing but the token changed.
// Content-Length counts bytes, not characters, so non-ASCII bodies work.
std::string post(std::string_view target, std::string_view body) {
  return "POST " + std::string(target) +
         " HTTP/1.1\r\nHost: 127.0.0.1:51234\r\nOrigin: morvast://localhost\r\n"
         "Content-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

void expect_echo(const PageClient::Reply& reply, std::string_view body) {
  EXPECT_TRUE(reply.closed);
  EXPECT_TRUE(reply.bytes.starts_with("HTTP/1.1 200 OK\r\n")) << reply.bytes;
  EXPECT_NE(reply.bytes.find("\r\nAccess-Control-Allow-Origin: *\r\n"), std::string::npos);
  EXPECT_NE(reply.bytes.find("\r\nConnection: close\r\n"), std::string::npos);
  // Including the blank line in the comparison pins the whole body, not just its tail: for "{}", a
  // reply body of "x{}" fails.
  EXPECT_TRUE(reply.bytes.ends_with("\r\n\r\n" + std::string(body))) << reply.bytes;
}

// The member order matters: the proxy needs the host's port, so the host is built first and, in
// reverse order, destroyed last.
class ProxyTest : public testing::Test {
 protected:
  TestVoiceHost host{{.identity = test_pki().host}};
  ProxyUnderTest proxy{host.port()};
};

class ProxyRoutes : public ProxyTest, public testing::WithParamInterface<const char*> {};

TEST_P(ProxyRoutes, AnAdmittedRequestArrivesWithOnlyTheTokenCut) {
  // The non-ASCII characters make the byte count differ from the character count and send bytes
  // above 0x7f through the relay.
  const std::string body = R"({"action":"join","code":"ab12","name":"Ира"})";
  {
    PageClient page = proxy.connect();
    ASSERT_TRUE(page.connected());
    // Request line, headers and body in one packet.
    ASSERT_TRUE(page.send(post(proxy.token() + GetParam(), body)));
    expect_echo(page.read_until_closed(5s), body);
  }
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], post(GetParam(), body));
  // The link names the host by its address only: no server name goes out.
  EXPECT_EQ(host.server_names_seen(), 0u);
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::relayed});
}

INSTANTIATE_TEST_SUITE_P(Routes, ProxyRoutes, testing::Values("/ticket", "/rooms", "/social"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Skips the leading slash, which a test name may not contain: "/ticket"
                           // becomes "ticket".
                           return std::string(info.param + 1);
                         });

TEST_F(ProxyTest, ARequestLineSplitOverSeveralReadsIsAssembled) {
  const std::string request = post(proxy.token() + "/rooms", "{}");
  // End offsets of the pieces, which must rise because cut - from is unsigned. The first pieces
  // are "PO", "ST " and the next four bytes of the path; the last one carries all that remains.
  const std::vector<std::size_t> cuts = {2, 5, 9, 30, 44, request.size()};
  {
    PageClient page = proxy.connect();
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      ASSERT_TRUE(page.send(std::string_view(request).substr(from, cut - from)));
      from = cut;
      // Without the pause the kernel could join the pieces, and the proxy might see the line in
      // one read.
      std::this_thread::sleep_for(30ms);
    }
    expect_echo(page.read_until_closed(5s), "{}");
  }
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], post("/rooms", "{}"));
}

TEST_F(ProxyTest, ALineFeedAsTheLastByteOfAFullHeadBufferStillPasses) {
  const std::string start = "POST " + proxy.token() + "/social ";
  // The 2 leaves room for the line break, so the line feed is byte 16384 exactly. The filler
  // stands where the HTTP version would be, so the test also relies on the gate not judging what
  // follows the space after the path.
  const std::string line = start + std::string(16384 - start.size() - 2, 'H') + "\r\n";
  ASSERT_EQ(line.size(), 16384u);
  {
    PageClient page = proxy.connect();
    ASSERT_TRUE(page.send(line));
    // Lets the proxy read the full line with nothing behind it, before the rest of the head and
    // the body arrive.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(page.send("\r\nlate body"));
    // This head gives no Content-Length, so the end of the page's stream marks the end of the
    // body.
    page.shutdown_send();
    expect_echo(page.read_until_closed(5s), "late body");
  }
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "POST /social " + line.substr(start.size()) + "\r\nlate body");
}

struct RefusedCase {
  const char* name;
  std::string bytes;  // "{token}" stands for the proxy's token
  bool page_closes;   // the page ends its sending side after the bytes
  Cause cause;        // what the proxy gives as the reason
};

std::string with_token(std::string text, const std::string& token) {
  const std::string mark = "{token}";
  // Each search starts again at the front, so the loop ends only because the token itself does not
  // contain the mark.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
    text.replace(at, mark.size(), token);
  }
  return text;
}

std::string upper(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string one_digit_off(std::string token) {
  // The result differs from the token for every last character: a final '0' becomes '1', and
  // anything else, such as '7', becomes '0'. The length stays the same, so the mismatch lies in
  // the last byte alone.
  token.back() = token.back() == '0' ? '1' : '0';
  return token;
}

TEST_F(ProxyTest, RefusedHeadsAreClosedUnansweredAndTheVoiceHostGetsNothing) {
  // A good connection mid-head while the refusals happen.
  PageClient bystander = proxy.connect();
  // No line feed yet, so this connection waits at the gate while the rows run. All rows must
  // finish within the five-second head limit, or the bystander is dropped too.
  ASSERT_TRUE(bystander.send("POST " + proxy.token() + "/rooms HTTP/1.1"));

  const std::string tail = " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
  const std::string upper_token = "/" + upper(proxy.token().substr(1));
  // Cause::gate goes with a complete line that is turned down, Cause::head with a line that never
  // completes, because the page ended first or 16384 bytes held no line feed. The last row is the
  // counterpart of the test above, where the line feed is the final byte that fits.
  const std::vector<RefusedCase> rows = {
      {"no_blank", "POST" + proxy.token() + "/rooms\r\n\r\n", false, Cause::gate},
      {"missing_token", "POST /rooms" + tail, false, Cause::gate},
      {"wrong_token", "POST " + one_digit_off(proxy.token()) + "/rooms" + tail, false, Cause::gate},
      {"upper_case_token", "POST " + upper_token + "/rooms" + tail, false, Cause::gate},
      {"lower_case_method", "post {token}/rooms" + tail, false, Cause::gate},
      {"put", "PUT {token}/rooms" + tail, false, Cause::gate},
      {"options", "OPTIONS {token}/rooms" + tail, false, Cause::gate},
      {"head", "HEAD {token}/rtc" + tail, false, Cause::gate},
      {"rooms_query", "POST {token}/rooms?x" + tail, false, Cause::gate},
      {"rooms_longer", "POST {token}/roomsX" + tail, false, Cause::gate},
      {"get_for_post_route", "GET {token}/ticket" + tail, false, Cause::gate},
      {"post_for_rtc", "POST {token}/rtc" + tail, false, Cause::gate},
      {"page_closes_before_line_end", "POST {token}/rooms HTTP/1.1", true, Cause::head},
      {"page_closes_at_once", "", true, Cause::head},
      {"no_line_feed_in_full_buffer", std::string(16384, 'A'), false, Cause::head},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RefusedCase& row = rows[i];
    SCOPED_TRACE(row.name);
    PageClient page = proxy.connect();
    ASSERT_TRUE(page.connected());
    // Rows without the mark pass through with_token unchanged. For the empty row send() has
    // nothing to do and returns true, so the proxy sees just the end of the stream.
    ASSERT_TRUE(page.send(with_token(row.bytes, proxy.token())));
    if (row.page_closes) page.shutdown_send();
    // Well inside the head time limit: the gate itself closed the connection.
    const auto reply = page.read_until_closed(3s);
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.bytes, "");
    // The bystander has not ended, so row i accounts for end number i + 1 and the last entry
    // belongs to this row. Running the rows in parallel would break that match.
    const Causes ends = proxy.ends().wait_for(i + 1);
    ASSERT_EQ(ends.size(), i + 1);
    EXPECT_EQ(ends.back(), row.cause);
  }
  // Not even a TCP connection: the proxy does not dial the host before a head has passed the gate,
  // and the bystander's has not passed yet.
  EXPECT_EQ(host.tcp_connections(), 0u);

  // The leading line break completes the bystander's request line, so now it is admitted.
  ASSERT_TRUE(bystander.send("\r\nContent-Length: 2\r\n\r\n{}"));
  expect_echo(bystander.read_until_closed(5s), "{}");
  EXPECT_EQ(host.tcp_connections(), 1u);
}

struct UntrustedHost {
  const char* name;
  Identity identity;
};

// Without this, googletest would print the raw bytes of the struct in its messages. It has to be
// in the struct's own namespace to be found.
void PrintTo(const UntrustedHost& row, std::ostream* out) { *out << row.name; }

class ProxyUntrustedHost : public testing::TestWithParam<UntrustedHost> {};

TEST_P(ProxyUntrustedHost, TheLinkFailsAndTheHostReceivesNothing) {
  TestVoiceHost host({.identity = GetParam().identity});
  ProxyUnderTest proxy(host.port());
  PageClient page = proxy.connect();
  ASSERT_TRUE(page.send(post(proxy.token() + "/rooms", "{}")));
  const auto reply = page.read_until_closed(5s);
  EXPECT_TRUE(reply.closed);
  EXPECT_EQ(reply.bytes, "");
  // The host may notice the broken handshake a little after the page sees its close, so the count
  // is polled.
  EXPECT_TRUE(eventually([&] { return host.failed_handshakes() == 1; }));
  // The certificate is judged after the TCP connection is made but before any of the request is
  // passed on, hence one connection and no received data.
  EXPECT_EQ(host.tcp_connections(), 1u);
  EXPECT_TRUE(host.received().empty());
  // All three identities end with the same cause, so the log does not tell which part of the
  // certificate check failed.
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::certificate});
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, ProxyUntrustedHost,
    testing::Values(UntrustedHost{"another_authority", test_pki().foreign_host},
                    UntrustedHost{"another_address", test_pki().other_address},
                    UntrustedHost{"expired", test_pki().expired_host}),
    [](const testing::TestParamInfo<UntrustedHost>& info) { return std::string(info.param.name); });

TEST(ProxyLink, AHostThatSpeaksOnlyTls12IsStillReached) {
  // Caps the host at TLS 1.2, so the link comes up only if the proxy's own minimum is no higher.
  TestVoiceHost host({.identity = test_pki().host, .max_version = TLS1_2_VERSION});
  ProxyUnderTest proxy(host.port());
  {
    PageClient page = proxy.connect();
    ASSERT_TRUE(page.send(post(proxy.token() + "/ticket", "{}")));
    expect_echo(page.read_until_closed(5s), "{}");
  }
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], post("/ticket", "{}"));
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::relayed});
}

TEST(ProxyLink, AnUnreachableHostClosesThePage) {
  ProxyUnderTest proxy(closed_port());
  PageClient page = proxy.connect();
  ASSERT_TRUE(page.send(post(proxy.token() + "/rooms", "{}")));
  const auto reply = page.read_until_closed(5s);
  EXPECT_TRUE(reply.closed);
  EXPECT_EQ(reply.bytes, "");
  // The page sees the same silent close as after a refused head; the logged cause is what tells
  // the two apart.
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::connect});
}

TEST(ProxyLink, AHandshakeSlowerThanEightSecondsIsGivenUp) {
  SilentHost silent;
  ProxyUnderTest proxy(silent.port());
  PageClient page = proxy.connect();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(page.send(post(proxy.token() + "/rooms", "{}")));
  // Longer than the 14 s upper bound below, so that a late close is measured instead of being cut
  // off by the read.
  const auto reply = page.read_until_closed(20s);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(reply.closed);
  EXPECT_EQ(reply.bytes, "");
  EXPECT_EQ(silent.accepted(), 1u);
  // Half a second below the nominal eight seconds tolerates timer differences, and the wide upper
  // bound tolerates a busy machine.
  EXPECT_GE(waited, 7500ms);
  EXPECT_LE(waited, 14s);
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::deadline});
}

TEST_F(ProxyTest, APageThatSendsNothingIsDroppedAfterFiveSeconds) {
  PageClient quiet = proxy.connect();
  PageClient dripping = proxy.connect();
  // Taken after both connects, so the proxy's limit may already have been running for a moment;
  // the 4500 ms lower bound allows for that.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(dripping.send("POST " + proxy.token()));
  std::this_thread::sleep_for(2s);
  // Still no line feed, so the head remains incomplete although the page has sent more.
  ASSERT_TRUE(dripping.send("/rooms HTTP/1.1"));
  for (PageClient* page : {&quiet, &dripping}) {
    const auto reply = page->read_until_closed(20s);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.bytes, "");
    EXPECT_GE(waited, 4500ms);
    EXPECT_LE(waited, 10s);
  }
  EXPECT_EQ(host.tcp_connections(), 0u);
  EXPECT_EQ(proxy.ends().wait_for(2), (Causes{Cause::deadline, Cause::deadline}));
}

TEST_F(ProxyTest, TheThirteenthConnectionIsClosedAtOnceWhileTwelveContinue) {
  std::vector<PageClient> held;
  for (int i = 0; i < 12; ++i) {
    held.push_back(proxy.connect());
    // Stops one byte short of the line feed, so each connection keeps its permit while waiting for
    // the rest of its head. The later "\n" completes the line.
    ASSERT_TRUE(held.back().send("POST " + proxy.token() + "/rooms HTTP/1.1\r"));
  }
  // Accepting is in order, so the twelve hold every permit before the next one arrives.
  PageClient thirteenth = proxy.connect();
  // True even for a connection about to be refused, because the kernel completes the TCP handshake
  // before the proxy accepts.
  ASSERT_TRUE(thirteenth.connected());
  // The result is ignored, since the proxy may have closed the connection already and the send may
  // fail.
  thirteenth.send("POST " + proxy.token() + "/rooms HTTP/1.1\r\n\r\n");
  const auto refused = thirteenth.read_until_closed(3s);
  EXPECT_TRUE(refused.closed);
  EXPECT_EQ(refused.bytes, "");
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::limit});

  // All twelve requests are completed before the first reply is read, so the connections are in
  // use together and not one after another.
  for (std::size_t i = 0; i < held.size(); ++i) {
    const std::string body = "{\"n\":" + std::to_string(i) + "}";
    ASSERT_TRUE(
        held[i].send("\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
  }
  for (std::size_t i = 0; i < held.size(); ++i) {
    expect_echo(held[i].read_until_closed(5s), "{\"n\":" + std::to_string(i) + "}");
  }
  EXPECT_EQ(host.tcp_connections(), 12u);
  held.clear();

  // Once they have ended, connections are served again.
  EXPECT_TRUE(eventually([&] {
    PageClient again = proxy.connect();
    again.send(post(proxy.token() + "/rooms", "{}"));
    return !again.read_until_closed(5s).bytes.empty();
  }));
}

TEST_F(ProxyTest, AWebSocketUpgradeOnTheSignallingPathPassesAndFramesFlowUnchanged) {
  // The Sec-WebSocket-Accept value expected below is derived from this key, so the two must be
  // changed together.
  const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
  const std::string upgrade =
      "GET " + proxy.token() +
      "/rtc/v1?access_token=abc.def&auto_subscribe=1 HTTP/1.1\r\n"
      "Host: 127.0.0.1:51234\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: " +
      key + "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // The sizes cover the three WebSocket length encodings: up to 125 bytes in the second header
  // byte, 300 in a 16-bit field, and 70000, above 65535, in a 64-bit field. The first bytes mark
  // final text, binary and ping frames. The ping is expected back as a ping, since the host echoes
  // and does not answer with a pong.
  const std::vector<std::pair<std::uint8_t, std::string>> frames = {
      {0x81, "hello"},
      {0x82, std::string(300, '\x7f')},
      {0x82, std::string(70000, '\0')},
      {0x89, "ping"}};
  std::string sent_frames;
  {
    PageClient page = proxy.connect();
    ASSERT_TRUE(page.send(upgrade));
    const std::string expected_reply =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";
    // The connection stays open after the upgrade, so the read is bounded by size. It may return
    // more than asked, so the equality also catches surplus bytes.
    EXPECT_EQ(page.read_at_least(expected_reply.size(), 5s).bytes, expected_reply);
    std::uint32_t mask = 0x11223344;
    for (const auto& [first, payload] : frames) {
      // Frames from a client are masked and frames from a server are not, so the bytes sent and
      // the bytes expected back differ. The masked form is kept to compare with the host's record.
      const std::string frame = masked_websocket_frame(first, payload, mask++);
      sent_frames += frame;
      ASSERT_TRUE(page.send(frame));
      const std::string echo = websocket_frame(first, payload);
      EXPECT_EQ(page.read_at_least(echo.size(), 5s).bytes, echo);
    }
    // A close frame whose payload is the status code 1000 in network byte order: 0x03e8.
    const std::string close = masked_websocket_frame(0x88, "\x03\xe8", mask);
    sent_frames += close;
    ASSERT_TRUE(page.send(close));
    const auto closing = page.read_until_closed(5s);
    EXPECT_TRUE(closing.closed);
    EXPECT_EQ(closing.bytes, websocket_frame(0x88, "\x03\xe8"));
  }
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  std::string forwarded = upgrade;
  // Offset 4 skips "GET ", so the erased range is the token and the path then starts at "/rtc".
  forwarded.erase(4, proxy.token().size());
  EXPECT_EQ(received[0], forwarded + sent_frames);
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::relayed});
}

TEST_F(ProxyTest, WhenThePageEndsItsSideFirstTheReplyStillComesBack) {
  const std::string head = "POST " + proxy.token() + "/social HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  PageClient page = proxy.connect();
  ASSERT_TRUE(page.send(head));
  // Gives the head time to go ahead, so that the body is likely to be relayed as separate, later
  // data.
  std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(page.send("streamed until the end"));
  // The proxy has to pass this end on to the host while keeping the opposite direction open, or
  // the echo could not return.
  page.shutdown_send();
  expect_echo(page.read_until_closed(5s), "streamed until the end");
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], "POST /social HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nstreamed until the end");
}

// What a close waits for: a connection the engine opened ahead and sent nothing on is not counted.
TEST_F(ProxyTest, OnlyConnectionsCarryingARequestCountAsSendingUntilTheyEnd) {
  // Stays open through the whole test, so a count of every open connection would give 2 below
  // instead of 1, and 1 instead of 0.
  const PageClient opened_ahead = proxy.connect();
  PageClient page = proxy.connect();
  ASSERT_TRUE(opened_ahead.connected());
  // The head is complete but the body is not ended, which holds the request in progress while the
  // count is checked.
  ASSERT_TRUE(page.send("POST " + proxy.token() + "/social HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(eventually([this] { return proxy.sending() == 1; })) << proxy.sending();
  ASSERT_TRUE(page.send("the body"));
  page.shutdown_send();
  expect_echo(page.read_until_closed(5s), "the body");
  EXPECT_TRUE(eventually([this] { return proxy.sending() == 0; })) << proxy.sending();
}

TEST_F(ProxyTest, WhenTheHostEndsItsSideFirstThePageCanStillSend) {
  PageClient page = proxy.connect();
  ASSERT_TRUE(page.send(post(proxy.token() + "/rooms", "{}")));
  // Reading to the end of the stream does not close the page's socket, so its sending direction is
  // still usable afterwards.
  expect_echo(page.read_until_closed(5s), "{}");
  // Only the head is gated: a further request on the connection goes through as it is.
  const std::string again = post(proxy.token() + "/rooms", "[]");
  ASSERT_TRUE(page.send(again));
  page.shutdown_send();
  const auto received = host.wait_for_finished(1, 5s);
  ASSERT_EQ(received.size(), 1u);
  // The second request reaches the host with its token still in the path, because only the first
  // request line is edited.
  EXPECT_EQ(received[0], post("/rooms", "{}") + again);
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::relayed});
}

TEST_F(ProxyTest, APageThatResetsMidBodyEndsTheCopyWithAnError) {
  PageClient page = proxy.connect();
  ASSERT_TRUE(page.send("POST " + proxy.token() + "/social HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  ASSERT_TRUE(page.send("part of a body"));
  // The host reads on until the end of the stream, so only the reset ends this connection.
  ASSERT_TRUE(eventually([&] { return host.tcp_connections() == 1; }));
  std::this_thread::sleep_for(50ms);
  page.reset();
  EXPECT_EQ(proxy.ends().wait_for(1), Causes{Cause::copy});
}

}  // namespace
}  // namespace morvast_test::pilot

namespace morvast_test::pilot {
namespace {

using namespace std::chrono_literals;

// Makes every new descriptor of this process fail with EMFILE while it lives.
class DescriptorsExhausted {
 public:
  // New descriptors get the lowest free number, so all numbers below the one dup returns are in
  // use. RLIMIT_NOFILE is one above the highest number allowed: with 0 to 9 open, dup gives 10,
  // and a limit of 10 rules out 10 and everything above. Descriptors that are already open keep
  // working, but closing one below the limit makes room for a new one.
  DescriptorsExhausted() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowest_free = ::dup(0);
    ::close(lowest_free);
    rlimit tight = saved_;
    // Lowers just the soft limit, so the destructor can raise it again without privileges.
    tight.rlim_cur = static_cast<rlim_t>(lowest_free);
    ::setrlimit(RLIMIT_NOFILE, &tight);
  }
  // A copy would restore the limit when it is destroyed, ending the shortage early.
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;
  ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(ProxyAccept, RunningOutOfDescriptorsPausesAcceptingInsteadOfEndingIt) {
#if defined(MORVAST_SANITIZED_BUILD)
  // Seen here: every virtual call of the accept loop reported as "invalid vptr" while the
  // descriptors are gone, though the objects are sound.
  GTEST_SKIP() << "UndefinedBehaviorSanitizer's vptr check tests whether memory is readable "
                  "through a pipe of its own, which a process without free descriptors cannot "
                  "open; it then reports every virtual call as made on an invalid object";
#endif
  TestVoiceHost host({.identity = test_pki().host});
  ProxyUnderTest proxy(host.port());
  {
    // Served once before the shortage, so the accept loop is surely running.
    PageClient before = proxy.connect();
    ASSERT_TRUE(before.send(post(proxy.token() + "/rooms", "{}")));
    expect_echo(before.read_until_closed(5s), "{}");
  }
  std::vector<PageClient> pages;
  // These sockets must exist before the shortage, since socket() would fail during it.
  for (int i = 0; i < 3; ++i) pages.emplace_back(PageClient::unconnected());
  {
    const DescriptorsExhausted exhausted;
    // Confirms that the shortage is in effect; otherwise the test could pass without exercising
    // it.
    EXPECT_LT(::dup(0), 0);
    // Connecting works although the proxy cannot accept: the kernel finishes the handshake and
    // queues the connection on the listening socket.
    for (PageClient& page : pages) ASSERT_TRUE(page.connect(proxy.port()));
    // Long enough for several failed accepts.
    std::this_thread::sleep_for(400ms);
  }
  // The limit is restored by now, so the queued connections should be accepted and served.
  for (PageClient& page : pages) {
    ASSERT_TRUE(page.send(post(proxy.token() + "/rooms", "{}")));
    expect_echo(page.read_until_closed(5s), "{}");
  }
  // Opened after the shortage, to show that accepting goes on beyond the connections that were
  // already queued.
  PageClient later = proxy.connect();
  ASSERT_TRUE(later.send(post(proxy.token() + "/social", "[]")));
  expect_echo(later.read_until_closed(5s), "[]");
}

}  // namespace
}  // namespace morvast_test::pilot
