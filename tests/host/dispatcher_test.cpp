/*
 * Follows a command call from its name to its answer. The dispatcher looks up the exact name, runs
 * a sync command on the calling thread or an async one on the task runtime, and the result reaches
 * the page through the call's responder. The fixture records both which bodies ran and what was
 * answered, so tests can tell a refused call from one that ran. Commands that open an address
 * answer later still, once the opener reports its outcome.
 */
#include "host/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "support/fake_host.hpp"

namespace morvast_app::host {
namespace {

using fakes::FakeApp;

// A dispatcher with one sync command that reads appId and one async command; records what ran.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        dispatcher
            .add("open_store",
                 sync_command([this](host::App&, const bridge::Call& call) -> CommandResult {
                   // An argument error is returned before anything is recorded, so an empty `ran`
                   // proves that the body stopped here.
                   const auto app_id = bridge::arg_u32(call, "appId");
                   if (!app_id) return app_id.error();
                   ran.push_back(app_id.value());
                   return Json(nullptr);
                 }))
            .ok());
    ASSERT_TRUE(dispatcher
                    .add("voice_endpoint", async_command([this](host::App&, bridge::Call call) {
                           // Answers whether it runs on the test's own thread; the async test
                           // expects false.
                           call.respond(Json(std::this_thread::get_id() == test_thread));
                         }))
                    .ok());
  }

  bridge::Call call(std::string name, Json args) {
    bridge::Call made;
    made.name = std::move(name);
    made.args = std::move(args);
    // Appends without a lock, so it fits only answers given on the test thread. Tests of async
    // commands replace it with a promise.
    made.respond = [this](CommandResult result) { answers.push_back(std::move(result)); };
    return made;
  }

  // Must be declared before the dispatcher, which is built from it. Members are destroyed in
  // reverse order, so the runtime also outlives the dispatcher.
  runtime::TaskRuntime runtime{2};
  Dispatcher dispatcher{runtime};
  FakeApp app;
  std::vector<std::uint32_t> ran;
  std::vector<CommandResult> answers;
  const std::thread::id test_thread = std::this_thread::get_id();
};

TEST_F(DispatcherTest, NamesMatchExactlyOrNotAtAll) {
  for (const std::string name :
       {"Open_store", "OPEN_STORE", "open_store ", " open_store", "open_store\n", "open", ""}) {
    SCOPED_TRACE("name '" + name + "'");
    // False means that no command has this name; the call has then been neither run nor answered.
    EXPECT_FALSE(dispatcher.dispatch(app, call(name, {{"appId", 570}})));
  }
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(answers.empty()) << "an unknown call is left for the host to reject";
}

TEST_F(DispatcherTest, SyncCommandRunsAndAnswersBeforeDispatchReturns) {
  // Keys that the command does not read are no error.
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_store", {{"appId", 570}, {"extra", "ignored"}})));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].ok());
  EXPECT_EQ(answers[0].value(), Json(nullptr));
  EXPECT_EQ(ran, std::vector<std::uint32_t>{570});
}

TEST_F(DispatcherTest, UnsignedIntegerArgumentsAcceptTheWholeRange) {
  for (const auto value : {0ull, 570ull, 4294967295ull}) {
    // Cleared for each value so that exactly one answer is expected every time, while `ran` goes
    // on collecting all three.
    answers.clear();
    EXPECT_TRUE(dispatcher.dispatch(app, call("open_store", {{"appId", value}})));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok()) << value;
  }
  EXPECT_EQ(ran, (std::vector<std::uint32_t>{0, 570, 4294967295u}));
}

TEST_F(DispatcherTest, InvalidArgumentsAreRejectedNamingKeyAndCommand) {
  // 4294967296 is one past the 32-bit range. 570.0 is refused although it is whole, because JSON
  // keeps it as a float, and "appid" does not count as "appId".
  const std::vector<std::pair<std::string, Json>> cases = {
      {"text", Json{{"appId", "570"}}},
      {"negative", Json{{"appId", -1}}},
      {"too large", Json{{"appId", 4294967296ull}}},
      {"fraction", Json{{"appId", 1.5}}},
      {"whole float", Json{{"appId", 570.0}}},
      {"boolean", Json{{"appId", true}}},
      {"null", Json{{"appId", nullptr}}},
      {"missing", Json::object()},
      {"other key only", Json{{"appid", 570}}},
      {"arguments not an object", Json::array({570})},
  };
  for (const auto& [what, args] : cases) {
    SCOPED_TRACE(what);
    answers.clear();
    // True even though the arguments are bad: the result says that the name was found, and the
    // failure travels through the responder.
    EXPECT_TRUE(dispatcher.dispatch(app, call("open_store", args)));
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_FALSE(answers[0].ok());
    EXPECT_NE(answers[0].error().find("appId"), std::string::npos) << answers[0].error();
    EXPECT_NE(answers[0].error().find("open_store"), std::string::npos) << answers[0].error();
  }
  EXPECT_TRUE(ran.empty()) << "the body must not run on invalid arguments";
}

TEST_F(DispatcherTest, AsyncCommandRunsOnTheRuntimeAndAnswersLater) {
  std::promise<CommandResult> answered;
  bridge::Call async_call = call("voice_endpoint", Json::object());
  // Captures the promise by reference, so the promise has to live until the runtime has answered;
  // waiting on the future sees to that.
  async_call.respond = [&answered](CommandResult result) { answered.set_value(std::move(result)); };
  EXPECT_TRUE(dispatcher.dispatch(app, std::move(async_call)));
  auto future = answered.get_future();
  // The time limit turns a lost answer into a failed test where a plain get() would hang.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const CommandResult result = future.get();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), Json(false)) << "ran on the dispatching thread";
}

TEST_F(DispatcherTest, ThrowingCommandIsAnsweredWithAnErrorInsteadOfEndingTheProcess) {
  ASSERT_TRUE(
      dispatcher
          .add("sync_throws", sync_command([](host::App&, const bridge::Call&) -> CommandResult {
                 // Parsing text that is not JSON throws, which stands for any exception escaping a
                 // command body.
                 return Json::parse("not json");
               }))
          .ok());
  EXPECT_TRUE(dispatcher.dispatch(app, call("sync_throws", Json::object())));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok());

  ASSERT_TRUE(dispatcher
                  .add("async_throws", async_command([](host::App&, bridge::Call) {
                         // The body has taken the call by value and throws without responding, so
                         // the error answer must come from outside the body.
                         throw std::runtime_error("boom");
                       }))
                  .ok());
  std::promise<CommandResult> answered;
  bridge::Call async_call = call("async_throws", Json::object());
  async_call.respond = [&answered](CommandResult result) { answered.set_value(std::move(result)); };
  EXPECT_TRUE(dispatcher.dispatch(app, std::move(async_call)));
  auto future = answered.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(future.get().ok());
}

TEST_F(DispatcherTest, ANameRegisteredTwiceIsRefused) {
  const auto again = dispatcher.add(
      "open_store",
      sync_command([](host::App&, const bridge::Call&) -> CommandResult { return Json(1); }));
  EXPECT_FALSE(again.ok());
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_store", {{"appId", 7}})));
  EXPECT_EQ(ran, std::vector<std::uint32_t>{7}) << "the first registration stays";
}

// An opening command answers when the opener has an outcome, not before; other commands answer
// meanwhile, and the outcome maps to null, the opener's message or the command's own text.
TEST_F(DispatcherTest, AnOpeningCommandAnswersWhenTheOpenerDoes) {
  // Only builds the address or passes on the argument error; opening and answering are left to
  // opening_command.
  const auto address = [](const bridge::Call& call) -> Result<std::string> {
    const auto app_id = bridge::arg_u32(call, "appId");
    if (!app_id) return app_id.error();
    return "https://example.com/app/" + std::to_string(app_id.value()) + "/";
  };
  ASSERT_TRUE(dispatcher.add("open_app", opening_command(address)).ok());
  // With a text of its own, the command answers that in place of the opener's message when opening
  // fails.
  ASSERT_TRUE(dispatcher.add("open_chat", opening_command(address, "Unavailable")).ok());

  // Keeps outcomes back until release(), so both opening calls stay unanswered while open_store
  // goes through.
  app.url_opener.hold();
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_app", {{"appId", 1}})));
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_chat", {{"appId", 2}})));
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_store", {{"appId", 3}})));
  ASSERT_EQ(answers.size(), 1u) << "only the command that does not open has answered";
  EXPECT_EQ(answers[0].value(), Json(nullptr));

  // Gives both held calls the same error, and they answer in the order they were made: open_app
  // with the opener's text, open_chat with "Unavailable".
  app.url_opener.release(Error{"Failed to open URL: no program"});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[1].error(), "Failed to open URL: no program");
  EXPECT_EQ(answers[2].error(), "Unavailable");

  // The hold and its error are over after the release, so this call is answered with null at once.
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_app", {{"appId", 4}})));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[3].value(), Json(nullptr));
  EXPECT_TRUE(dispatcher.dispatch(app, call("open_app", {{"appId", "4"}})));
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_NE(answers[4].error().find("`appId`"), std::string::npos) << answers[4].error();
  // Addresses 1 and 2 are listed although opening them failed. The call with "4" as text left
  // nothing, because it was refused before reaching the opener.
  EXPECT_EQ(app.url_opener.opened(),
            (std::vector<std::string>{"https://example.com/app/1/", "https://example.com/app/2/",
                                      "https://example.com/app/4/"}));
}

}  // namespace
}  // namespace morvast_app::host
