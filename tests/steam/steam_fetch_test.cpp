/*
 * Runs the Steam fetches against a double on loopback and pins what they request, what they return
 * and which error text they fail with. Two of them read JSON from the store and one returns a
 * community page as text. A test scripts paths with serve(), makes the call, then checks the
 * result and often the double's request log, which grows over the whole test. "Steam unavailable"
 * stands for no answer, a refused status or a stopped redirect, and "Steam response" for an answer
 * that came but can't be used; a profile page over its cap has a text of its own.
 */
#include "main/steam/steam_fetch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "steam_double.hpp"
#include "support/table_rows.hpp"

namespace morvast_app::steam {
namespace {

using morvast_test::page;
using morvast_test::redirect;
using morvast_test::ScriptedReply;
using morvast_test::SteamDouble;
using namespace std::chrono_literals;

// The first is the form a caller passes in, the second the path the double is asked for, with a
// slash at both ends. Scripts are keyed by the second, without the query that the fetch adds.
constexpr const char* kNumeric = "profiles/76561197960287930";
constexpr const char* kNumericPath = "/profiles/76561197960287930/";

// ASSERT_FALSE returns from this helper and not from the test that calls it, so a loop over
// several cases goes on after a failure and reports the rest.
void expect_error(const CommandResult& result, const std::string& text) {
  ASSERT_FALSE(result) << result.value().dump();
  EXPECT_EQ(result.error(), text);
}

// A body of `size` bytes of ASCII, in pieces of at most `piece` bytes.
std::vector<std::string> body_of(std::size_t size, std::size_t piece) {
  // A size of 5 with pieces of 2 gives "aa", "bb" and "c": the letter moves on with each chunk and
  // the last one takes what is left. Size 0 gives no chunks, and piece must be above 0 or the loop
  // would not end.
  std::vector<std::string> chunks;
  for (std::size_t done = 0; done < size; done += piece) {
    chunks.emplace_back(std::min(piece, size - done), 'a' + static_cast<char>(chunks.size() % 26));
  }
  return chunks;
}

class SteamFetchTest : public testing::Test {
 protected:
  // Declared before sites, which is initialised from it; members are built in the order of
  // declaration, so swapping the two would read a double that doesn't exist yet.
  SteamDouble steam;
  SteamSites sites = steam.sites();
};

TEST_F(SteamFetchTest, PreviewAsksInTheChosenLanguageAndKeepsTheTwoMembers) {
  steam.serve("/api/appdetails", page(200, morvast_test::fixture("appdetails_570.json")));
  const CommandResult english = game_preview(sites, 570, true);
  const CommandResult russian = game_preview(sites, 570, false);
  ASSERT_TRUE(english) << english.error();
  ASSERT_TRUE(russian) << russian.error();
  // The language flag changes the l parameter and nothing else in the request.
  EXPECT_EQ(
      steam.requests(),
      (std::vector<std::string>{"/api/appdetails?appids=570&l=english&filters=basic,screenshots",
                                "/api/appdetails?appids=570&l=russian&filters=basic,screenshots"}));
  // The store keys its answer by app id as text, with the details under "data". The whole value is
  // compared below, so a third member in the result would fail the test.
  const Json data = Json::parse(morvast_test::fixture("appdetails_570.json"))["570"]["data"];
  EXPECT_EQ(english.value(), (Json{{"screenshots", data["screenshots"]},
                                   {"short_description", data["short_description"]}}));
}

// 0 and 4294967295 (2^32 - 1) are the ends of an unsigned 32-bit id. Zero must not be taken for a
// missing id, nor the largest one turn negative in the query.
TEST_F(SteamFetchTest, PreviewSendsTheAppIdAsItIs) {
  steam.serve("/api/appdetails", page(200, R"({"0":{"data":{"short_description":"zero"}}})"));
  const CommandResult zero = game_preview(sites, 0, true);
  ASSERT_TRUE(zero) << zero.error();
  EXPECT_EQ(zero.value()["short_description"], "zero");
  // The scripted body still holds just the key "0", so this preview finds no data for its id. That
  // counts as success, and the request is what matters here.
  ASSERT_TRUE(game_preview(sites, 4294967295u, true));
  EXPECT_EQ(steam.requests().back(),
            "/api/appdetails?appids=4294967295&l=english&filters=basic,screenshots");
}

struct PreviewBody {
  std::string body;
  Json expected;
};

void PrintTo(const PreviewBody& row, std::ostream* out) {
  table_rows::print_row(out, "", {{"body", row.body}, {"expected", row.expected.dump()}});
}

// Takes the parameter interface alone, because TestWithParam brings its own testing::Test base,
// which would clash with the one from SteamFetchTest.
class PreviewNullsTest : public SteamFetchTest, public testing::WithParamInterface<PreviewBody> {};

TEST_P(PreviewNullsTest, GivesNullForWhatIsMissing) {
  steam.serve("/api/appdetails", page(200, GetParam().body));
  const CommandResult result = game_preview(sites, 570, true);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), GetParam().expected);
}

// Both keys are present even when nothing was found, so a reader of the result can rely on them
// and needs to test for null alone.
const Json kBothNull = {{"screenshots", nullptr}, {"short_description", nullptr}};

// The rows go wrong one level at a time: another app's id, no data, data that is a list, and a top
// level that is a list or a string. None of these is an error. A value that is present passes
// through without a type check, as the screenshots of 7 show.
INSTANTIATE_TEST_SUITE_P(
    Table, PreviewNullsTest,
    testing::Values(PreviewBody{R"({"730":{"success":true,"data":{"short_description":"other"}}})",
                                kBothNull},
                    PreviewBody{R"({"570":{"success":false}})", kBothNull},
                    PreviewBody{R"({"570":{"data":[]}})", kBothNull},
                    PreviewBody{R"([1,2])", kBothNull}, PreviewBody{R"("570")", kBothNull},
                    PreviewBody{R"({"570":{"data":{"short_description":"x"}}})",
                                {{"screenshots", nullptr}, {"short_description", "x"}}},
                    PreviewBody{R"({"570":{"data":{"screenshots":7,"short_description":null}}})",
                                {{"screenshots", 7}, {"short_description", nullptr}}}));

TEST_F(SteamFetchTest, PreviewRefusesErrorStatuses) {
  for (const int status : {400, 404, 500, 503, 599}) {
    // The body is a complete, valid preview, so the status alone has to cause the refusal.
    steam.serve("/api/appdetails", page(status, morvast_test::fixture("appdetails_570.json")));
    expect_error(game_preview(sites, 570, true), "Steam unavailable");
  }
  // 399 is the last status let through, which puts the limit at 400 and leaves 3xx answers to be
  // parsed like a 200.
  steam.serve("/api/appdetails", page(399, R"({"570":{"data":{"short_description":"x"}}})"));
  EXPECT_TRUE(game_preview(sites, 570, true));
}

TEST_F(SteamFetchTest, StoreRedirectsAreNotFollowed) {
  steam.serve("/api/appdetails", redirect(302, steam.base() + "/elsewhere"));
  steam.serve("/search/results/", redirect(301, steam.base() + "/elsewhere"));
  // The target holds valid search results, so a collection that followed its redirect would
  // succeed and be noticed.
  steam.serve("/elsewhere", page(200, morvast_test::fixture("search_results.json")));
  expect_error(game_preview(sites, 570, true), "Steam response");
  expect_error(steam_collection(sites, true), "Steam response");
  for (const auto& target : steam.requests()) EXPECT_NE(target, "/elsewhere");

  // The redirect's own body is what gets parsed.
  ScriptedReply json_redirect = redirect(302, steam.base() + "/elsewhere");
  json_redirect.chunks = {R"({"570":{"data":{"short_description":"moved"}}})"};
  steam.serve("/api/appdetails", json_redirect);
  const CommandResult moved = game_preview(sites, 570, true);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(moved.value()["short_description"], "moved");
}

TEST_F(SteamFetchTest, StoreBodiesThatAreNotJsonFail) {
  // Two of these look close to JSON: an object that breaks off after its key, and a complete one
  // whose string holds the byte FF, which is not valid UTF-8.
  for (const std::string body : {"<html>maintenance</html>", "", "{\"570\":", "{\"a\":\"\xff\"}"}) {
    steam.serve("/api/appdetails", page(200, body));
    steam.serve("/search/results/", page(200, body));
    expect_error(game_preview(sites, 570, true), "Steam response");
    expect_error(steam_collection(sites, false), "Steam response");
  }
}

TEST_F(SteamFetchTest, StoreBodiesCutShortFail) {
  ScriptedReply cut = page(200, R"({"570":{"data":{"short_description":"half)");
  // Promises 4096 bytes where far fewer are sent, so the transfer ends early. The answer had begun
  // by then, hence "Steam response" and not "Steam unavailable".
  cut.declared_length = 4096;
  steam.serve("/api/appdetails", cut);
  steam.serve("/search/results/", cut);
  expect_error(game_preview(sites, 570, true), "Steam response");
  expect_error(steam_collection(sites, true), "Steam response");
}

TEST_F(SteamFetchTest, DeeplyNestedAnswersFailInsteadOfRecursing) {
  // The brackets balance, so the text is valid JSON whose one fault is its depth. At about 400,000
  // bytes it is well under the 16 MiB cap tested further down, so size can't be the reason for the
  // refusal. A parser that recursed once per level could run out of stack.
  const std::size_t depth = 200000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  steam.serve("/api/appdetails", page(200, R"({"570":{"data":{"screenshots":)" + nested + "}}}"));
  expect_error(game_preview(sites, 570, true), "Steam response");
}

TEST_F(SteamFetchTest, CollectionAsksForSaleOrNewReleasesInEnglish) {
  steam.serve("/search/results/", page(200, morvast_test::fixture("search_results.json")));
  const CommandResult sale = steam_collection(sites, true);
  ASSERT_TRUE(sale) << sale.error();
  ASSERT_TRUE(steam_collection(sites, false));
  // Adjacent literals join, so the list holds two targets. They share everything up to l=english;
  // the flag then picks specials=1 or the sort and filter for new releases.
  EXPECT_EQ(steam.requests(),
            (std::vector<std::string>{
                "/search/results/?category2=9&category1=998&json=1&count=25&start=0&infinite=1&"
                "l=english&specials=1",
                "/search/results/?category2=9&category1=998&json=1&count=25&start=0&infinite=1&"
                "l=english&sort_by=Released_DESC&filter=popularnew"}));
  EXPECT_EQ(sale.value(),
            Json::parse(morvast_test::fixture("search_results.json"))["results_html"]);
}

TEST_F(SteamFetchTest, CollectionLooksOnlyAtResultsHtml) {
  // Unlike the preview, the collection doesn't look at the status: a 500 with a usable
  // results_html succeeds.
  steam.serve("/search/results/", page(500, R"({"results_html":"<a data-ds-appid=\"1\"></a>"})"));
  const CommandResult on_error_status = steam_collection(sites, true);
  ASSERT_TRUE(on_error_status) << on_error_status.error();
  EXPECT_EQ(on_error_status.value(), "<a data-ds-appid=\"1\"></a>");

  // A number, a null, a missing member and a top level that is no object all fail, whereas the
  // preview answers such gaps with null.
  for (const char* body : {R"({"results_html":25})", R"({"results_html":null})", R"({})", "[]"}) {
    steam.serve("/search/results/", page(200, body));
    expect_error(steam_collection(sites, true), "Steam response");
  }
}

TEST_F(SteamFetchTest, StoreFetchesWithoutAnAnswerAreUnavailable) {
  SteamSites closed = sites;
  {
    // Lives just long enough to be given a port. Once the block ends nothing listens there, so the
    // calls below meet a refused connection; they must stay outside the block.
    const SteamDouble gone;
    closed.store.port = gone.port();
  }
  expect_error(game_preview(closed, 570, true), "Steam unavailable");
  expect_error(steam_collection(closed, true), "Steam unavailable");

  // The double's authority is not in the system's store.
  SteamSites untrusted = sites;
  untrusted.ca_file.clear();
  steam.serve("/api/appdetails", page(200, morvast_test::fixture("appdetails_570.json")));
  expect_error(game_preview(untrusted, 570, true), "Steam unavailable");
  // Certificate checking fails during the TLS handshake, before an HTTP request is sent. The two
  // calls before it went to the closed port, so the log has to be empty.
  EXPECT_TRUE(steam.requests().empty());
}

TEST_F(SteamFetchTest, StoreTimeOutCoversHeadersAndBody) {
  ScriptedReply slow_headers = page(200, morvast_test::fixture("appdetails_570.json"));
  // No head arrives within the 500 ms, so there is no answer to speak of and the error is "Steam
  // unavailable".
  slow_headers.delay_before_headers = 3s;
  steam.serve("/api/appdetails", slow_headers);
  expect_error(game_preview(sites, 570, true, {500ms}), "Steam unavailable");

  ScriptedReply slow_body;
  // Together the chunks form valid JSON, so the pause between them is the one thing that can fail
  // this fetch. The head has arrived by then, which makes the error "Steam response".
  slow_body.chunks = {R"({"results_html":)", R"("late"})"};
  slow_body.chunked = true;
  slow_body.delay_between_chunks = 3s;
  steam.serve("/search/results/", slow_body);
  expect_error(steam_collection(sites, true, {500ms}), "Steam response");
}

// The last argument decides between the page itself and its friends/ subpage. Both are asked for
// in English and come back as the unparsed page text.
TEST_F(SteamFetchTest, ProfileFetchAsksForTheProfileOrItsFriends) {
  steam.serve(kNumericPath, page(200, morvast_test::fixture("profile.html")));
  steam.serve("/id/lera/friends/", page(200, morvast_test::fixture("friends.html")));
  const CommandResult profile = steam_profile_fetch(sites, kNumeric, false);
  const CommandResult friends = steam_profile_fetch(sites, "id/lera", true);
  ASSERT_TRUE(profile) << profile.error();
  ASSERT_TRUE(friends) << friends.error();
  EXPECT_EQ(profile.value(), morvast_test::fixture("profile.html"));
  EXPECT_EQ(friends.value(), morvast_test::fixture("friends.html"));
  EXPECT_EQ(steam.requests(), (std::vector<std::string>{"/profiles/76561197960287930/?l=english",
                                                        "/id/lera/friends/?l=english"}));
}

TEST_F(SteamFetchTest, InvalidProfilePathsMakeNoRequest) {
  // Among these are a one-letter name, a 16-digit number where a valid one here has 17, slashes at
  // either end, dot segments and a query. The path becomes part of a URL, so it is checked before
  // anything is sent: after 14 calls the log is still empty.
  for (const char* path : {"id/l", "id/lera/", "profiles/7656119796028793", "/id/lera",
                           "id/lera/../../login", "id/lera?x=1", ""}) {
    for (const bool friends : {false, true}) {
      expect_error(steam_profile_fetch(sites, path, friends), "Invalid Steam profile");
    }
  }
  EXPECT_TRUE(steam.requests().empty());
}

TEST_F(SteamFetchTest, ProfileFetchNeedsASuccessStatus) {
  // An empty page with a 2xx status is a success with empty text, not an error.
  for (const int status : {204, 299}) {
    steam.serve(kNumericPath, page(status, ""));
    const CommandResult result = steam_profile_fetch(sites, kNumeric, false);
    ASSERT_TRUE(result) << status << ": " << result.error();
    EXPECT_EQ(result.value(), "");
  }
  // Stricter than the preview, which lets statuses up to 399 through: here even a 304 with a full
  // page is refused.
  for (const int status : {304, 404, 500, 503}) {
    steam.serve(kNumericPath, page(status, morvast_test::fixture("profile.html")));
    expect_error(steam_profile_fetch(sites, kNumeric, false), "Steam unavailable");
  }
  // A 3xx without a target to follow is a final answer like any other.
  steam.serve(kNumericPath, page(302, "moved"));
  expect_error(steam_profile_fetch(sites, kNumeric, false), "Steam unavailable");
}

// size is the whole body in bytes and piece the largest chunk it is sent in. With chunked set no
// length is announced, so a cap can be kept just by counting what arrives.
struct LimitCase {
  std::string name;
  bool friends;
  std::size_t size;
  std::size_t piece;
  bool chunked;
  bool accepted;
};

void PrintTo(const LimitCase& row, std::ostream* out) {
  table_rows::print_row(out, row.name,
                        {{"friends", row.friends},
                         {"size", row.size},
                         {"piece", row.piece},
                         {"chunked", row.chunked},
                         {"accepted", row.accepted}});
}

class BodyLimitTest : public SteamFetchTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(BodyLimitTest, CapsTheBodyAsItArrives) {
  const LimitCase& param = GetParam();
  ScriptedReply reply;
  reply.chunks = body_of(param.size, param.piece);
  reply.chunked = param.chunked;
  steam.serve(param.friends ? "/id/lera/friends/" : "/id/lera/", reply);
  const CommandResult result = steam_profile_fetch(sites, "id/lera", param.friends);
  if (param.accepted) {
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value().get<std::string>().size(), param.size);
  } else {
    expect_error(result, "Steam response too large");
  }
}

constexpr std::size_t kMiB = 1024 * 1024;

// The cap is 2 MiB for a profile and 4 MiB for friends; a body of exactly that size passes and one
// more byte fails. The 3 MiB rows lie between the two, so they show that the friends flag picks
// the cap.
INSTANTIATE_TEST_SUITE_P(
    Table, BodyLimitTest,
    testing::Values(
        LimitCase{"ProfileAtTheCap", false, 2 * kMiB, 64 * 1024, false, true},
        LimitCase{"ProfileOneOver", false, 2 * kMiB + 1, 64 * 1024, false, false},
        // 32 pieces of 64 KiB, then one byte alone in the last chunk.
        LimitCase{"ProfileOneOverInLastChunk", false, 2 * kMiB + 1, 64 * 1024, true, false},
        LimitCase{"ProfileChunkedAtTheCap", false, 2 * kMiB, 64 * 1024, true, true},
        LimitCase{"ProfileThreeMiB", false, 3 * kMiB, 256 * 1024, true, false},
        LimitCase{"FriendsThreeMiB", true, 3 * kMiB, 256 * 1024, true, true},
        LimitCase{"FriendsAtTheCap", true, 4 * kMiB, 512 * 1024, false, true},
        LimitCase{"FriendsOneOver", true, 4 * kMiB + 1, 512 * 1024, false, false},
        LimitCase{"FriendsOneOverInLastChunk", true, 4 * kMiB + 1, 512 * 1024, true, false}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

struct StoreCapCase {
  std::string name;
  bool collection;
  std::size_t size;
  bool accepted;
};

void PrintTo(const StoreCapCase& row, std::ostream* out) {
  table_rows::print_row(
      out, row.name,
      {{"collection", row.collection}, {"size", row.size}, {"accepted", row.accepted}});
}

class StoreAnswerCapTest : public SteamFetchTest,
                           public testing::WithParamInterface<StoreCapCase> {};

// A store answer that is valid JSON of exactly `size` bytes, its one text member padded.
std::string store_answer_of_size(bool collection, std::size_t size) {
  // The padding fills what head and tail leave. For a collection these take 17 and 2 bytes, so a
  // size of 100 gets 81 letters. A size below their sum would wrap around in the unsigned
  // subtraction.
  const std::string head =
      collection ? R"({"results_html":")" : R"({"570":{"data":{"short_description":")";
  const std::string tail = collection ? R"("})" : R"("}}})";
  return head + std::string(size - head.size() - tail.size(), 'a') + tail;
}

TEST_P(StoreAnswerCapTest, RefusesAnAnswerPastTheCap) {
  const StoreCapCase& param = GetParam();
  const std::string body = store_answer_of_size(param.collection, param.size);
  ScriptedReply reply;
  // Cuts the body into pieces of 1 MiB; 16 MiB + 1 makes 17 of them, the last a single byte.
  for (std::size_t at = 0; at < body.size(); at += kMiB)
    reply.chunks.push_back(body.substr(at, kMiB));
  steam.serve(param.collection ? "/search/results/" : "/api/appdetails", reply);
  const CommandResult result =
      param.collection ? steam_collection(sites, true) : game_preview(sites, 570, true);
  if (param.accepted) {
    ASSERT_TRUE(result) << result.error();
  } else {
    // The store calls report an oversized answer with the same text as an unreadable one, not with
    // the "too large" of the profile pages.
    expect_error(result, "Steam response");
  }
}

// Both store calls share a cap of 16 MiB, inclusive. The answers are valid JSON on either side of
// it, so size alone decides.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreAnswerCapTest,
    testing::Values(StoreCapCase{"PreviewAtTheCap", false, 16 * kMiB, true},
                    StoreCapCase{"PreviewOneOver", false, 16 * kMiB + 1, false},
                    StoreCapCase{"CollectionAtTheCap", true, 16 * kMiB, true},
                    StoreCapCase{"CollectionOneOver", true, 16 * kMiB + 1, false}),
    [](const testing::TestParamInfo<StoreCapCase>& info) { return info.param.name; });

TEST_F(SteamFetchTest, ProfileBodyMustBeStrictUtf8) {
  std::string page_text = morvast_test::fixture("profile.html");
  // C3 opens a two-byte sequence, but 28 is a plain "(" and can't continue it. The fixture has to
  // contain </body>, since insert throws when find returns npos.
  page_text.insert(page_text.find("</body>"), "\xc3\x28");
  steam.serve("/id/lera/", page(200, page_text));
  expect_error(steam_profile_fetch(sites, "id/lera", false), "Steam response");

  // A multi-byte character split across two chunks is still one character.
  ScriptedReply split;
  // D0 9B is one Cyrillic letter. A check made on each chunk alone would refuse both halves, so
  // the text has to be judged once it is whole.
  split.chunks = {"<p>\xd0", "\x9b</p>"};
  split.chunked = true;
  steam.serve("/id/lera/friends/", split);
  const CommandResult joined = steam_profile_fetch(sites, "id/lera", true);
  ASSERT_TRUE(joined) << joined.error();
  EXPECT_EQ(joined.value(), "<p>\xd0\x9b</p>");
}

TEST_F(SteamFetchTest, ABodyCutShortFails) {
  // What does arrive is valid text with status 200, so nothing but the missing bytes can fail it.
  // Without that check half a page would pass as a whole one.
  ScriptedReply cut = page(200, "<html><body>half");
  cut.declared_length = 4096;
  steam.serve("/id/lera/", cut);
  expect_error(steam_profile_fetch(sites, "id/lera", false), "Steam response");
}

TEST_F(SteamFetchTest, NumericProfileRedirectingToVanityIsFollowed) {
  steam.serve(kNumericPath, redirect(302, steam.base() + "/id/lera/"));
  steam.serve("/id/lera/", page(200, morvast_test::fixture("profile.html")));
  const CommandResult result = steam_profile_fetch(sites, kNumeric, false);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), morvast_test::fixture("profile.html"));
  // The second request is the Location as given: the fetch doesn't add its l=english query to a
  // redirect target.
  EXPECT_EQ(steam.requests(),
            (std::vector<std::string>{"/profiles/76561197960287930/?l=english", "/id/lera/"}));
}

TEST_F(SteamFetchTest, RelativeRedirectsResolveAgainstTheCurrentPage) {
  // The target has no scheme, host or port, so those come from the page that sent it. It does
  // carry a query, which must not keep it from counting as a profile page.
  steam.serve("/id/lera/friends/", redirect(301, "/profiles/76561197960287930/friends/?l=english"));
  steam.serve("/profiles/76561197960287930/friends/",
              page(200, morvast_test::fixture("friends.html")));
  const CommandResult result = steam_profile_fetch(sites, "id/lera", true);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), morvast_test::fixture("friends.html"));
}

TEST_F(SteamFetchTest, RedirectsOffProfilePagesAreStopped) {
  const std::string port = std::to_string(steam.port());
  steam.serve("/id/lera/", page(200, "should not be read"));
  steam.serve("/login/home/", page(200, "login"));
  // In order: a page that is no profile, another host name, another port, plain http, a user and
  // password in the URL, and a missing port, which means 443. The last five keep the valid path
  // /id/lera/, so the origin or the credentials must be what stops them.
  for (const std::string& target :
       {steam.base() + "/login/home/?goto=id%2Flera", "https://localhost:" + port + "/id/lera/",
        "https://127.0.0.1:" + std::to_string(steam.port() + 1) + "/id/lera/",
        "http://127.0.0.1:" + port + "/id/lera/", "https://u:p@127.0.0.1:" + port + "/id/lera/",
        std::string("https://127.0.0.1/id/lera/")}) {
    steam.serve(kNumericPath, redirect(302, target));
    // The log keeps growing over the loop, so the count is taken anew for each target. One more
    // entry means the first page was asked for and its redirect was not followed.
    const std::size_t before = steam.requests().size();
    expect_error(steam_profile_fetch(sites, kNumeric, false), "Steam unavailable");
    EXPECT_EQ(steam.requests().size(), before + 1) << target;
  }
}

TEST_F(SteamFetchTest, AChainIsFollowedThreeTimesButNotFour) {
  const std::vector<std::string> chain = {kNumericPath, "/id/hop1/", "/id/hop2/", "/id/hop3/",
                                          "/id/hop4/"};
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    steam.serve(chain[i], redirect(302, steam.base() + chain[i + 1]));
  }
  steam.serve("/id/hop4/", page(200, "end of the chain"));
  expect_error(steam_profile_fetch(sites, kNumeric, false), "Steam unavailable");
  // The first request plus three followed redirects; the fourth redirect, sent by /id/hop3/, is
  // not followed, so /id/hop4/ is not asked for.
  EXPECT_EQ(steam.requests().size(), 4u);

  // Replaces the redirect at /id/hop3/ with a page, which shortens the chain to three redirects,
  // the most that are followed.
  steam.serve("/id/hop3/", page(200, "three hops"));
  const CommandResult three = steam_profile_fetch(sites, kNumeric, false);
  ASSERT_TRUE(three) << three.error();
  EXPECT_EQ(three.value(), "three hops");
}

TEST_F(SteamFetchTest, EndlessRedirectsEnd) {
  steam.serve("/id/lera/", redirect(302, steam.base() + "/id/lera/"));
  expect_error(steam_profile_fetch(sites, "id/lera", false), "Steam unavailable");
  // A page that redirects to itself is stopped by the same limit: one request and three repeats.
  EXPECT_EQ(steam.requests().size(), 4u);
}

TEST_F(SteamFetchTest, AStallIsCutAtTheTimeOut) {
  ScriptedReply stalled = page(200, "late");
  // Six times the 500 ms allowed below, so the fetch is cut off well before the double would
  // answer.
  stalled.delay_before_headers = 3s;
  steam.serve("/id/lera/", stalled);
  expect_error(steam_profile_fetch(sites, "id/lera", false, {500ms}), "Steam unavailable");

  ScriptedReply stalled_body;
  stalled_body.chunks = {"<html>", "</html>"};
  stalled_body.chunked = true;
  stalled_body.delay_between_chunks = 3s;
  steam.serve("/id/lera/friends/", stalled_body);
  // The head and the first chunk arrived in time, so the stall counts as a broken answer, while
  // the one above counts as no answer.
  expect_error(steam_profile_fetch(sites, "id/lera", true, {500ms}), "Steam response");
}

TEST_F(SteamFetchTest, OneDeadlineCoversEveryRedirect) {
  // Each hop alone fits in the time-out; the chain does not.
  const std::vector<std::string> chain = {"/id/lera/", "/id/hop1/", "/id/hop2/"};
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    ScriptedReply hop = redirect(302, steam.base() + chain[i + 1]);
    hop.delay_before_headers = 400ms;
    steam.serve(chain[i], hop);
  }
  ScriptedReply last = page(200, "arrived");
  last.delay_before_headers = 400ms;
  steam.serve("/id/hop2/", last);
  // Three waits of 400 ms add up to 1200 ms, past the 1000 ms allowed. If the time-out started
  // again at each hop, this would succeed.
  expect_error(steam_profile_fetch(sites, "id/lera", false, {1000ms}), "Steam unavailable");
  // The same chain with more time arrives, so the failure above was due to the deadline and not to
  // the redirects.
  const CommandResult in_time = steam_profile_fetch(sites, "id/lera", false, {5000ms});
  ASSERT_TRUE(in_time) << in_time.error();
  EXPECT_EQ(in_time.value(), "arrived");
}

}  // namespace
}  // namespace morvast_app::steam
