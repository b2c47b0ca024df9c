/*
 * Pins the control side of the Steam double at three levels: reading a request head, turning a
 * JSON request into a path and a scripted reply, and control requests acting on a running double.
 * The first two are value tests driven by tables, where a row carries its input and the exact
 * result or refusal. The last calls control() directly, with no control socket between, and then
 * fetches the scripted pages over HTTPS. Order matters there: a script is posted before the fetch
 * that should meet it, and the request log is read after that fetch.
 */
#include "steam_double_control.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "main/steam/https_fetch.hpp"
#include "support/table_rows.hpp"

namespace morvast_test {
namespace {

using morvast_app::Json;
using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

// The name becomes the suffix of the generated test, so it has to be unique within its table and
// made of letters, digits and underscores.
struct HeadCase {
  const char* name;
  std::string head;
  // Absent: the head is refused.
  std::optional<ControlHead> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row would be shown as raw bytes.
void PrintTo(const HeadCase& row, std::ostream* out) {
  const std::string expected = row.expected
                                   ? row.expected->method + " " + row.expected->target +
                                         ", length " + std::to_string(row.expected->content_length)
                                   : "refused";
  morvast_app::table_rows::print_row(out, row.name, {{"head", row.head}, {"expected", expected}});
}

class ControlHeadTest : public testing::TestWithParam<HeadCase> {};

TEST_P(ControlHeadTest, ReadsTheRequestLineAndLength) {
  const auto head = read_control_head(GetParam().head);
  if (!GetParam().expected) {
    // The streamed part is evaluated only when the expectation fails, which is when head does hold
    // a value to read.
    EXPECT_FALSE(head) << head.value().method << " " << head.value().target;
    // Refused rows stop here, as the comparisons below dereference an expected head they don't
    // have.
    return;
  }
  ASSERT_TRUE(head) << head.error();
  EXPECT_EQ(head.value().method, GetParam().expected->method);
  EXPECT_EQ(head.value().target, GetParam().expected->target);
  EXPECT_EQ(head.value().content_length, GetParam().expected->content_length);
}

// A missing Content-Length counts as 0, but one that is present must be a whole number within the
// limit: an empty value, "1x", "-1" and one byte over kLongestControlBody are all refused. The
// header name matches in any case and blanks around the value fall away, so "content-LENGTH: \t7 "
// reads as 7. The first row declares 12 bytes and carries none, because the head is judged without
// its body.
INSTANTIATE_TEST_SUITE_P(
    Heads, ControlHeadTest,
    testing::Values(
        HeadCase{"post_with_body",
                 "POST /serve HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 12\r\n\r\n",
                 ControlHead{"POST", "/serve", 12}},
        HeadCase{"length_in_any_case_with_blanks",
                 "POST /serve HTTP/1.1\r\ncontent-LENGTH: \t7 \r\n\r\n",
                 ControlHead{"POST", "/serve", 7}},
        HeadCase{"get_without_length", "GET /requests HTTP/1.1\r\nAccept: */*\r\n\r\n",
                 ControlHead{"GET", "/requests", 0}},
        HeadCase{"length_not_a_number", "POST /serve HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
                 std::nullopt},
        HeadCase{"negative_length", "POST /serve HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
                 std::nullopt},
        HeadCase{"empty_length", "POST /serve HTTP/1.1\r\nContent-Length:\r\n\r\n", std::nullopt},
        HeadCase{"length_over_the_limit",
                 "POST /serve HTTP/1.1\r\nContent-Length: " +
                     std::to_string(kLongestControlBody + 1) + "\r\n\r\n",
                 std::nullopt},
        HeadCase{"no_line_end", "GET /requests HTTP/1.1", std::nullopt},
        HeadCase{"one_word_line", "GET\r\n\r\n", std::nullopt},
        HeadCase{"header_without_colon", "GET /requests HTTP/1.1\r\nbroken\r\n\r\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected fields are those of the finished reply, so defaults are spelled out in the rows,
// such as status 200 and a delay of 0ms where the request names neither.
struct ScriptCase {
  const char* name;
  std::string request;
  std::string path;
  int status;
  std::string body;
  Headers headers;
  std::chrono::milliseconds delay;
};

void PrintTo(const ScriptCase& row, std::ostream* out) {
  morvast_app::table_rows::print_row(out, row.name,
                                     {{"request", row.request},
                                      {"status", row.status},
                                      {"body", row.body},
                                      {"headers", row.headers},
                                      {"delay ms", row.delay.count()}});
}

class ScriptedReplyTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptedReplyTest, TakesEachField) {
  const auto scripted = scripted_reply(GetParam().request);
  ASSERT_TRUE(scripted) << scripted.error();
  const auto& [path, reply] = scripted.value();
  EXPECT_EQ(path, GetParam().path);
  EXPECT_EQ(reply.status, GetParam().status);
  // The chunks are joined before the comparison, which leaves the reply free to split its body in
  // any way.
  std::string body;
  for (const auto& chunk : reply.chunks) body += chunk;
  EXPECT_EQ(body, GetParam().body);
  EXPECT_EQ(reply.headers, GetParam().headers);
  EXPECT_EQ(reply.delay_before_headers, GetParam().delay);
  // Framing stays plain for these requests: no chunked transfer, and no declared length that could
  // disagree with the body.
  EXPECT_FALSE(reply.chunked);
  EXPECT_FALSE(reply.declared_length);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ScriptedReplyTest,
    testing::Values(
        ScriptCase{
            "path_alone_is_an_empty_200", R"({"path":"/app/570"})", "/app/570", 200, "", {}, 0ms},
        ScriptCase{"status_and_body",
                   R"({"path":"/api/appdetails","status":503,"body":"busy"})",
                   "/api/appdetails",
                   503,
                   "busy",
                   {},
                   0ms},
        ScriptCase{"body_keeps_its_unicode",
                   R"({"path":"/p","body":"Профиль \u00e9"})",
                   "/p",
                   200,
                   "Профиль \xc3\xa9",
                   {},
                   0ms},
        ScriptCase{"headers_in_order",
                   R"({"path":"/p","headers":{"Content-Type":"application/json","X-A":"1"}})", "/p",
                   200, "", Headers{{"Content-Type", "application/json"}, {"X-A", "1"}}, 0ms},
        ScriptCase{"location_makes_a_302",
                   R"({"path":"/id/x/","location":"https://127.0.0.1:1/login"})", "/id/x/", 302,
                   "<a href=\"https://127.0.0.1:1/login\">moved</a>",
                   Headers{{"Location", "https://127.0.0.1:1/login"}}, 0ms},
        ScriptCase{"location_with_its_own_status", R"({"path":"/a","status":301,"location":"/b"})",
                   "/a", 301, "<a href=\"/b\">moved</a>", Headers{{"Location", "/b"}}, 0ms},
        ScriptCase{"delay_holds_the_head",
                   R"({"path":"/slow","delay_ms":1500})",
                   "/slow",
                   200,
                   "",
                   {},
                   1500ms}),
    [](const auto& info) { return std::string(info.param.name); });

// The error is the whole message and is compared exactly, so rewording a refusal means changing
// its row too.
struct RefusedCase {
  const char* name;
  std::string request;
  std::string error;
};

void PrintTo(const RefusedCase& row, std::ostream* out) {
  morvast_app::table_rows::print_row(out, row.name,
                                     {{"request", row.request}, {"error", row.error}});
}

class RefusedScriptTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedScriptTest, SaysWhy) {
  const auto scripted = scripted_reply(GetParam().request);
  // Stops the test if the request was accepted, since error() has nothing to give then; the
  // message shows the path that got through.
  ASSERT_FALSE(scripted) << scripted.value().first;
  EXPECT_EQ(scripted.error(), GetParam().error);
}

// A misspelt field is refused by name, so a typo such as delay for delay_ms can't pass as a script
// without a delay. 18446744073709551615 is 2^64 - 1, which would turn into -1 if narrowed to a
// signed type before the range check. Line breaks in a location or header value are refused
// because they would begin a new header line in the reply.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedScriptTest,
    testing::Values(
        RefusedCase{"not_json", "path=/x", "the request must be a JSON object"},
        RefusedCase{"an_array", R"(["/x"])", "the request must be a JSON object"},
        RefusedCase{"no_path", R"({"status":200})", "path must be text"},
        RefusedCase{"path_not_text", R"({"path":5})", "path must be text"},
        RefusedCase{"relative_path", R"({"path":"api"})",
                    "path must start with / and hold no query or blank"},
        RefusedCase{"path_with_query", R"({"path":"/api?appids=1"})",
                    "path must start with / and hold no query or blank"},
        RefusedCase{"misspelt_field", R"({"path":"/x","delay":100})", "unknown field delay"},
        RefusedCase{"status_as_text", R"({"path":"/x","status":"503"})",
                    "status must be an integer"},
        RefusedCase{"status_below_100", R"({"path":"/x","status":99})", "status is out of range"},
        RefusedCase{"status_over_599", R"({"path":"/x","status":600})", "status is out of range"},
        RefusedCase{"huge_status", R"({"path":"/x","status":18446744073709551615})",
                    "status is out of range"},
        RefusedCase{"body_not_text", R"({"path":"/x","body":{"a":1}})", "body must be text"},
        RefusedCase{"redirect_with_body", R"({"path":"/x","location":"/y","body":"z"})",
                    "a redirect takes no body"},
        RefusedCase{"location_across_lines", R"({"path":"/x","location":"/y\r\nSet-Cookie: a"})",
                    "location must be text on one line"},
        RefusedCase{"header_value_across_lines", R"({"path":"/x","headers":{"A":"1\nB: 2"}})",
                    "header A must be text on one line"},
        RefusedCase{"header_name_with_blank", R"({"path":"/x","headers":{"A B":"1"}})",
                    "bad header name"},
        RefusedCase{"headers_as_list", R"({"path":"/x","headers":[["A","1"]]})",
                    "headers must be an object"},
        RefusedCase{"negative_delay", R"({"path":"/x","delay_ms":-1})", "delay_ms is out of range"},
        RefusedCase{"delay_over_the_limit", R"({"path":"/x","delay_ms":120001})",
                    "delay_ms is out of range"},
        RefusedCase{"fractional_delay", R"({"path":"/x","delay_ms":1.5})",
                    "delay_ms must be an integer"}),
    [](const auto& info) { return std::string(info.param.name); });

// The control requests against a running double, fetched over HTTPS as the program fetches.
class ControlTest : public testing::Test {
 protected:
  morvast_app::steam::HttpOutcome fetch(const std::string& target,
                                        std::chrono::milliseconds total = 5s) {
    // Accepting every status makes a scripted 404 or 503 come back as an HttpReply to inspect,
    // which leaves HttpFailure for fetches that got no usable answer. The CA file is what lets the
    // client verify the double's certificate.
    return morvast_app::steam::https_get({
        .url = steam.base() + target,
        .control = {total},
        .ca_file = test_ca_file(),
        .accept_status = [](long) { return true; },
        .body_limit = std::nullopt,
        .redirect_policy = {},
    });
  }

  // GoogleTest builds a new fixture for each test, so scripts and logged requests don't carry over
  // from one test to the next.
  SteamDouble steam;
};

TEST_F(ControlTest, AScriptedReplyIsServedAndLogged) {
  const ControlReply scripted =
      control(steam, "POST", "/serve", R"({"path":"/api/appdetails","status":503,"body":"busy"})");
  EXPECT_EQ(scripted.status, 200);
  EXPECT_EQ(Json::parse(scripted.body), Json::object());

  // The script names the bare path and the fetch adds a query: the reply is chosen by path, while
  // the log keeps the target with its query.
  const auto outcome = fetch("/api/appdetails?appids=570");
  const auto* reply = std::get_if<morvast_app::steam::HttpReply>(&outcome);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(reply->body, "busy");

  const ControlReply log = control(steam, "GET", "/requests", "");
  EXPECT_EQ(log.status, 200);
  // The list holds the one fetched target, so the two control calls themselves leave no entry in
  // the log.
  EXPECT_EQ(Json::parse(log.body), (Json{{"requests", {"/api/appdetails?appids=570"}}}));
}

TEST_F(ControlTest, ARefusedScriptKeepsTheReplyBefore) {
  control(steam, "POST", "/serve", R"({"path":"/p","body":"first"})");
  // The path is valid and already scripted; the status alone is wrong. The request must be checked
  // as a whole before it replaces anything, or /p would lose its first reply.
  const ControlReply refused = control(steam, "POST", "/serve", R"({"path":"/p","status":"x"})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(Json::parse(refused.body), (Json{{"error", "status must be an integer"}}));

  const auto outcome = fetch("/p");
  const auto* reply = std::get_if<morvast_app::steam::HttpReply>(&outcome);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->body, "first");
}

TEST_F(ControlTest, AScriptedDelayHoldsTheReplyBackPastAShortDeadline) {
  control(steam, "POST", "/serve", R"({"path":"/slow","delay_ms":3000})");
  control(steam, "POST", "/serve", R"({"path":"/quick"})");
  EXPECT_TRUE(std::holds_alternative<morvast_app::steam::HttpFailure>(fetch("/slow", 300ms)));
  // The same 300 ms deadline is enough for a reply without a delay, so the failure above comes
  // from the scripted 3000 ms. This fetch also runs while that delay has yet to pass, so a held
  // reply must not block others.
  EXPECT_TRUE(std::holds_alternative<morvast_app::steam::HttpReply>(fetch("/quick", 300ms)));
}

TEST_F(ControlTest, UnknownControlsAre404AndChangeNothing) {
  // Three pairs join a known target with the wrong method. The last target holds the byte FF,
  // which is not valid UTF-8, and the error answer must still be parseable JSON.
  for (const auto& [method, target] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/serve"}, {"POST", "/requests"}, {"DELETE", "/serve"}, {"GET", "/\xff"}}) {
    // The body is a valid script for /x, so a control that was wrongly carried out would show up
    // as a served page in the last fetch.
    const ControlReply answer = control(steam, method, target, R"({"path":"/x"})");
    EXPECT_EQ(answer.status, 404) << method << " " << target;
    EXPECT_TRUE(Json::parse(answer.body).contains("error")) << answer.body;
  }
  // Read before /x is fetched, because that fetch would add an entry of its own. Json::array() is
  // spelled out since bare braces would not give an empty array.
  EXPECT_EQ(Json::parse(control(steam, "GET", "/requests", "").body),
            (Json{{"requests", Json::array()}}));
  const auto outcome = fetch("/x");
  EXPECT_EQ(std::get<morvast_app::steam::HttpReply>(outcome).status, 404);
}

}  // namespace
}  // namespace morvast_test
