/*
 * Runs the Steam commands through a real dispatcher, with scripted HTTPS replies in place of the
 * sites and a fake app that records the URLs it is asked to open. A test builds a call with
 * make_call, hands its bridge part to the dispatcher and reads the result from the future, so
 * answers may come from other threads. The fixture shares one server double, one runtime with a
 * single worker and one dispatcher among the calls of a test. Commands must be registered before
 * the first dispatch, and replies must be served before the call that fetches them. The last two
 * tests build these objects themselves, because they check registration and what happens when the
 * dispatcher is destroyed.
 */
#include "main/steam/steam_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "steam_double.hpp"
#include "support/fake_host.hpp"
#include "support/table_rows.hpp"

namespace morvast_app {
namespace {

using fakes::FakeApp;
using morvast_test::page;
using morvast_test::ScriptedReply;
using morvast_test::SteamDouble;
using namespace std::chrono_literals;

// One page call whose answer can be awaited; a second answer fails the test.
struct PendingCall {
  bridge::Call call;
  std::future<CommandResult> answer;
};

// The promise and the counter are held by shared pointers in the responder, so they outlive this
// function and stay common to copies of it. If the responder is destroyed without being called,
// the future becomes ready with a broken-promise exception, which get() throws.
PendingCall make_call(std::string name, Json args) {
  auto promise = std::make_shared<std::promise<CommandResult>>();
  auto answered = std::make_shared<std::atomic<int>>(0);
  PendingCall pending;
  pending.answer = promise->get_future();
  pending.call.name = std::move(name);
  pending.call.args = std::move(args);
  pending.call.respond = [promise, answered](CommandResult result) {
    // ASSERT_EQ leaves the lambda on a second answer, before set_value could throw for a promise
    // that is already satisfied.
    ASSERT_EQ(answered->fetch_add(1), 0) << "answered twice";
    promise->set_value(std::move(result));
  };
  return pending;
}

class SteamCommandsTest : public testing::Test {
 protected:
  // ASSERT_TRUE in SetUp keeps the test body from running when registration fails.
  void SetUp() override { ASSERT_TRUE(steam::register_commands(dispatcher, steam.sites())); }

  // Dispatches a call and waits for its answer.
  CommandResult call(std::string name, Json args) {
    PendingCall pending = make_call(std::move(name), std::move(args));
    EXPECT_TRUE(dispatcher.dispatch(app, std::move(pending.call)));
    EXPECT_EQ(pending.answer.wait_for(20s), std::future_status::ready);
    return pending.answer.get();
  }

  // The order of these members matters: the dispatcher is built on the runtime, and destruction
  // runs backwards, so the dispatcher goes before the runtime and the server double goes last.
  SteamDouble steam;
  runtime::TaskRuntime runtime{1};
  host::Dispatcher dispatcher{runtime};
  FakeApp app;
};

// The unknown "extra" member is accepted, and a profile path gains its closing slash. The chat
// opens a steam: link, while the other three open pages of the community or store site.
TEST_F(SteamCommandsTest, OpeningCommandsReadTheirArguments) {
  EXPECT_TRUE(call("open_store", {{"appId", 570}}));
  EXPECT_TRUE(call("open_profile", {{"path", "id/lera"}, {"extra", true}}));
  EXPECT_TRUE(call("steam_chat", {{"id", "76561197960287930"}}));
  EXPECT_TRUE(call("steam_privacy", Json::object()));
  const std::string base = steam.base();
  EXPECT_EQ(app.url_opener.opened(),
            (std::vector<std::string>{base + "/app/570/", base + "/id/lera/",
                                      "steam://friends/message/76561197960287930",
                                      base + "/my/edit/settings/"}));
}

// The opener's message is passed on by three commands, but the chat replaces it with fixed text,
// even when the message is empty.
TEST_F(SteamCommandsTest, AFailedOpeningAnswersTheOpenersMessageAndTheChatItsOwnText) {
  app.url_opener.fail_with("Failed to open URL: no handler");
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, Json>>{{"open_store", {{"appId", 570}}},
                                                 {"open_profile", {{"path", "id/lera"}}},
                                                 {"steam_privacy", Json::object()}}) {
    const CommandResult result = call(name, args);
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), "Failed to open URL: no handler") << name;
  }
  for (const char* message : {"Failed to open URL: no handler for steam", ""}) {
    app.url_opener.fail_with(message);
    const CommandResult chat = call("steam_chat", {{"id", "76561197960287930"}});
    ASSERT_FALSE(chat);
    EXPECT_EQ(chat.error(), "Steam unavailable");
  }
  // Failed attempts are recorded too: three from the first loop and two chats make five.
  EXPECT_EQ(app.url_opener.opened().size(), 5u);
}

// The id is text, so it passes the argument check; it has 16 digits where the accepted one has 17,
// and the command itself refuses it.
TEST_F(SteamCommandsTest, InvalidIdsOpenNothing) {
  const CommandResult chat = call("steam_chat", {{"id", "7656119796028793"}});
  ASSERT_FALSE(chat);
  EXPECT_EQ(chat.error(), "Invalid SteamID");
  EXPECT_TRUE(app.url_opener.opened().empty());
}

// One refused call; key is the argument that the error message must name.
struct BadArguments {
  std::string command;
  Json args;
  std::string key;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a row in failure output.
void PrintTo(const BadArguments& row, std::ostream* out) {
  table_rows::print_row(out, row.command, {{"arguments", row.args.dump()}, {"refused", row.key}});
}

class BadArgumentsTest : public SteamCommandsTest,
                         public testing::WithParamInterface<BadArguments> {};

TEST_P(BadArgumentsTest, AreRejectedBeforeTheCommandRuns) {
  const BadArguments& param = GetParam();
  const CommandResult result = call(param.command, param.args);
  ASSERT_FALSE(result);
  // The message must hold the argument in backquotes as well as the command name, so a page
  // developer can tell which call was wrong.
  EXPECT_NE(result.error().find("`" + param.key + "`"), std::string::npos) << result.error();
  EXPECT_NE(result.error().find(param.command), std::string::npos) << result.error();
  EXPECT_TRUE(app.url_opener.opened().empty());
  EXPECT_TRUE(steam.requests().empty());
}

// The appId rows cover text, a negative number, a fraction, a missing value and 4294967296, one
// more than 32 unsigned bits can hold. Keys are case-sensitive: "appid" counts as a missing
// "appId". Ids and paths given as numbers are refused rather than turned into text.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArgumentsTest,
    testing::Values(BadArguments{"open_store", {{"appId", "570"}}, "appId"},
                    BadArguments{"open_store", {{"appId", -1}}, "appId"},
                    BadArguments{"open_store", {{"appId", 4294967296}}, "appId"},
                    BadArguments{"open_store", {{"appId", 1.5}}, "appId"},
                    BadArguments{"open_store", Json::object(), "appId"},
                    BadArguments{"open_profile", {{"path", 76561197960287930}}, "path"},
                    BadArguments{"steam_chat", {{"id", 76561197960287930}}, "id"},
                    BadArguments{"steam_chat", {{"steamId", "76561197960287930"}}, "id"},
                    BadArguments{"game_preview", {{"appId", 570}}, "english"},
                    BadArguments{"game_preview", {{"appId", 570}, {"english", "true"}}, "english"},
                    BadArguments{"game_preview", {{"appid", 570}, {"english", true}}, "appId"},
                    BadArguments{"steam_collection", {{"sale", 1}}, "sale"},
                    BadArguments{"steam_collection", Json::object(), "sale"},
                    BadArguments{"steam_activity", {{"path", nullptr}}, "path"},
                    BadArguments{"steam_friends", Json::object(), "path"}));

// Routes match without the query, so the replies are found whatever parameters the commands add.
TEST_F(SteamCommandsTest, FetchingCommandsAnswerFromTheSites) {
  steam.serve("/api/appdetails", page(200, morvast_test::fixture("appdetails_570.json")));
  steam.serve("/search/results/", page(200, morvast_test::fixture("search_results.json")));
  steam.serve("/id/lera/", page(200, morvast_test::fixture("profile.html")));
  steam.serve("/id/lera/friends/", page(200, morvast_test::fixture("friends.html")));

  const CommandResult preview = call("game_preview", {{"appId", 570}, {"english", false}});
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview.value()["screenshots"].size(), 2u);
  const CommandResult collection = call("steam_collection", {{"sale", false}});
  ASSERT_TRUE(collection) << collection.error();
  EXPECT_TRUE(collection.value().is_string());
  const CommandResult activity = call("steam_activity", {{"path", "id/lera"}});
  ASSERT_TRUE(activity) << activity.error();
  EXPECT_EQ(activity.value(), morvast_test::fixture("profile.html"));
  const CommandResult friends = call("steam_friends", {{"path", "id/lera"}});
  ASSERT_TRUE(friends) << friends.error();
  EXPECT_EQ(friends.value(), morvast_test::fixture("friends.html"));
  // Four commands and four requests: each one fetched a single page.
  EXPECT_EQ(steam.requests().size(), 4u);
}

// The path is text and so passes the argument check, but its leading slash makes all three
// commands refuse it with the same message.
TEST_F(SteamCommandsTest, ProfileCommandsRefuseBadPathsWithoutARequest) {
  for (const char* command : {"steam_activity", "steam_friends", "open_profile"}) {
    const CommandResult result = call(command, {{"path", "/id/lera"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Invalid Steam profile");
  }
  EXPECT_TRUE(steam.requests().empty());
  EXPECT_TRUE(app.url_opener.opened().empty());
}

TEST_F(SteamCommandsTest, ASlowSiteDoesNotHoldTheRuntime) {
  // The runtime has one worker: if the fetch blocked it, the next task could not run.
  ScriptedReply slow = page(200, "slow page");
  // The delay leaves ample time for the second task to run while the fetch is still waiting for
  // its headers.
  slow.delay_before_headers = 2500ms;
  steam.serve("/id/lera/", slow);
  PendingCall fetch = make_call("steam_activity", {{"path", "id/lera"}});
  ASSERT_TRUE(dispatcher.dispatch(app, std::move(fetch.call)));

  std::promise<void> other_task;
  runtime.spawn([&other_task] { other_task.set_value(); });
  ASSERT_EQ(other_task.get_future().wait_for(20s), std::future_status::ready);
  // A zero wait only polls. The fetch must still be pending here, or the other task might simply
  // have run after it.
  EXPECT_EQ(fetch.answer.wait_for(0s), std::future_status::timeout);

  ASSERT_EQ(fetch.answer.wait_for(20s), std::future_status::ready);
  const CommandResult result = fetch.answer.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), "slow page");
}

// The slow call is dispatched first and the quick one second, and the quick answer is read while
// the slow one may still be outstanding.
TEST_F(SteamCommandsTest, CallsAnswerInTheOrderTheyFinish) {
  ScriptedReply slow = page(200, R"({"results_html":"slow"})");
  slow.delay_before_headers = 2s;
  steam.serve("/search/results/", slow);
  steam.serve("/id/lera/", page(200, "quick"));
  PendingCall first = make_call("steam_collection", {{"sale", true}});
  PendingCall second = make_call("steam_activity", {{"path", "id/lera"}});
  ASSERT_TRUE(dispatcher.dispatch(app, std::move(first.call)));
  ASSERT_TRUE(dispatcher.dispatch(app, std::move(second.call)));
  ASSERT_EQ(second.answer.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(second.answer.get().value(), "quick");
  ASSERT_EQ(first.answer.wait_for(20s), std::future_status::ready);
  // The collection command answers with the text of results_html, not with the JSON around it.
  EXPECT_EQ(first.answer.get().value(), "slow");
}

// The call and the runtime live outside the inner block, so the answer can still be read after the
// dispatcher is gone. The 60 s stall does not hold up the test's end, since the double's
// destructor wakes its pauses.
TEST(SteamRegistrationTest, FetchesStillRunningAreAnsweredWhenTheCommandsGoAway) {
  SteamDouble steam;
  ScriptedReply stalled = page(200, "late");
  stalled.delay_before_headers = 60s;
  steam.serve("/id/lera/", stalled);
  runtime::TaskRuntime runtime{1};
  PendingCall fetch = make_call("steam_activity", {{"path", "id/lera"}});
  {
    host::Dispatcher dispatcher{runtime};
    ASSERT_TRUE(steam::register_commands(dispatcher, steam.sites()));
    FakeApp app;
    // The loop after the dispatch waits until the double has logged the request. Without it the
    // block could end before the fetch had begun, and the test would not cover a running one.
    ASSERT_TRUE(dispatcher.dispatch(app, std::move(fetch.call)));
    while (steam.requests().empty()) std::this_thread::sleep_for(5ms);
  }
  // Far sooner than the stall or the 8 s time-out would end it.
  ASSERT_EQ(fetch.answer.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(fetch.answer.get().error(), "Steam unavailable");
}

// A second registration is refused, and the calls below show that the commands from the first
// still answer.
TEST(SteamRegistrationTest, AddsEachCommandOnce) {
  runtime::TaskRuntime runtime{1};
  host::Dispatcher dispatcher{runtime};
  ASSERT_TRUE(steam::register_commands(dispatcher));
  const Result<void> again = steam::register_commands(dispatcher);
  EXPECT_FALSE(again);
  // Production sites; only argument errors are exercised, so nothing leaves the machine.
  FakeApp app;
  // Each of these commands needs at least one argument, so an empty object makes it fail before it
  // opens or fetches anything.
  for (const char* name : {"open_store", "open_profile", "steam_chat", "game_preview",
                           "steam_collection", "steam_activity", "steam_friends"}) {
    PendingCall pending = make_call(name, Json::object());
    ASSERT_TRUE(dispatcher.dispatch(app, std::move(pending.call))) << name;
    ASSERT_EQ(pending.answer.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(pending.answer.get()) << name;
  }
  // This command takes no arguments and therefore runs; the fake opener only records the URL.
  PendingCall privacy = make_call("steam_privacy", Json::object());
  ASSERT_TRUE(dispatcher.dispatch(app, std::move(privacy.call)));
  EXPECT_TRUE(privacy.answer.get());
  EXPECT_EQ(app.url_opener.opened(),
            (std::vector<std::string>{"https://steamcommunity.com/my/edit/settings/"}));
  // Command names are case-sensitive. An unknown name makes dispatch return false, so the answer
  // is not awaited.
  PendingCall near_miss = make_call("Steam_privacy", Json::object());
  EXPECT_FALSE(dispatcher.dispatch(app, std::move(near_miss.call)));
}

}  // namespace
}  // namespace morvast_app
