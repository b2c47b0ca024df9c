/*
 * Exercises the window_action and open_legal commands on two levels. The first tests call
 * window_action and legal_page_url directly with a fake window or a plain site string, and compare
 * the answer with the operations the window recorded. The AppCommandsTest fixture sends the same
 * commands through a real dispatcher, which adds argument parsing, the calling window and the
 * app's URL opener. Failures are compared by their exact text in most places, so rewording an
 * error breaks these tests.
 */
#include "main/app_commands.hpp"

#include <gtest/gtest.h>

#include "config/build_settings.hpp"
#include "support/fake_host.hpp"

namespace morvast_app::app_commands {
namespace {

using fakes::FakeApp;
using fakes::FakeWindow;
using Ops = std::vector<std::string>;

TEST(WindowAction, EachActionPerformsItsOperationAndAnswersTheMaximisedState) {
  // One row is one call: the state before it, the operations the window must record, and the
  // boolean answered. The answer is the state after the action, so "maximize" on a normal window
  // gives true and on a maximised one, where it unmaximises, false. "close" gives false even if
  // the window was maximised.
  struct Case {
    std::string action;
    bool maximized_before;
    Ops operations;
    bool answer;
  };
  const std::vector<Case> cases = {
      {"state", true, {}, true},
      {"state", false, {}, false},
      {"drag", true, {"drag"}, true},
      {"minimize", false, {"minimize"}, false},
      {"maximize", false, {"maximize"}, true},
      {"maximize", true, {"unmaximize"}, false},
      {"attention", true, {"attention"}, true},
      {"clear", false, {"clear"}, false},
      {"close", true, {"close"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action + (c.maximized_before ? " (maximised)" : " (normal)"));
    FakeWindow window("main");
    window.maximized = c.maximized_before;
    const auto answer = window_action(window, c.action);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), Json(c.answer));
    EXPECT_EQ(window.operations(), c.operations);
  }
}

// The action is a toggle, so the flag goes from false to true and back to false.
TEST(WindowAction, MaximizeTwiceReturnsToWhereItWas) {
  FakeWindow window("main");
  EXPECT_EQ(window_action(window, "maximize").value(), Json(true));
  EXPECT_EQ(window_action(window, "maximize").value(), Json(false));
  EXPECT_FALSE(window.maximized);
}

TEST(WindowAction, AttentionAndClearRaiseAndWithdrawTheRequest) {
  FakeWindow window("main");
  ASSERT_TRUE(window_action(window, "attention").ok());
  EXPECT_TRUE(window.attention);
  ASSERT_TRUE(window_action(window, "clear").ok());
  EXPECT_FALSE(window.attention);
}

// The label must equal "main" exactly; case, a trailing blank or an empty label all refuse.
// "nonsense" from such a window still answers "Invalid window" and not "Unknown action", which
// shows the order of the two checks.
TEST(WindowAction, OnlyTheMainWindowMayActAndTheLabelIsCheckedFirst) {
  for (const std::string label : {"overlay", "Main", "main ", ""}) {
    for (const std::string action : {"state", "close", "nonsense"}) {
      SCOPED_TRACE(label + "/" + action);
      FakeWindow window(label);
      const auto answer = window_action(window, action);
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error(), "Invalid window");
      EXPECT_TRUE(window.operations().empty());
    }
  }
}

// Names are matched as they stand, without trimming or folding case, and an unknown one must leave
// the window untouched.
TEST(WindowAction, ActionsOutsideTheSevenAreUnknown) {
  for (const std::string action :
       {"State", "MAXIMIZE", "state ", " drag", "maximise", "", "restore"}) {
    SCOPED_TRACE("'" + action + "'");
    FakeWindow window("main");
    const auto answer = window_action(window, action);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "Unknown action");
    EXPECT_TRUE(window.operations().empty());
  }
}

// The host's error text reaches the caller unchanged, whether the operation itself fails or the
// reading of the state does.
TEST(WindowAction, HostFailuresPassTheirTextThrough) {
  {
    FakeWindow window("main");
    window.fail("minimize");
    const auto answer = window_action(window, "minimize");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "minimize failed");
  }
  {
    FakeWindow window("main");
    window.fail("close");
    const auto answer = window_action(window, "close");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "close failed");
  }
  {
    FakeWindow window("main");
    window.fail_state_read = true;
    const auto answer = window_action(window, "state");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "state read failed");
  }
}

// A state read would fail here, so a successful answer shows that closing does not depend on one.
TEST(WindowAction, CloseDoesNotReadTheState) {
  FakeWindow window("main");
  window.maximized = true;
  window.fail_state_read = true;
  const auto answer = window_action(window, "close");
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value(), Json(false));
}

// The flag says maximised but cannot be read. The failed read counts as "not maximised", so the
// window is asked to maximise instead of toggling back. Only the operation is checked, not the
// answer.
TEST(WindowAction, MaximizeWithAnUnreadableStateMaximises) {
  FakeWindow window("main");
  window.maximized = true;
  window.fail_state_read = true;
  (void)window_action(window, "maximize");
  EXPECT_EQ(window.operations(), Ops{"maximize"});
}

TEST(OpenLegal, TheFourTopicsAreOnTheMakersSite) {
  const std::string site(settings::kMakerSite);
  for (const std::string topic : {"terms", "privacy", "en/terms.html", "en/privacy.html"}) {
    const auto url = legal_page_url(site, topic);
    ASSERT_TRUE(url.ok()) << url.error();
    // The topic is appended to the site after a single slash, so the site setting itself must not
    // end in one.
    EXPECT_EQ(url.value(), site + "/" + topic);
  }
}

// Topics are compared whole against the four known ones. Near misses fail too: "en/terms" lacks
// its ".html", while "terms.html" lacks its "en/". A topic therefore cannot steer the URL to
// another path, query or host.
TEST(OpenLegal, AnyOtherTopicIsAnInvalidPage) {
  for (const std::string topic : {"Terms", "PRIVACY", "terms ", " terms", "en/terms", "en/privacy",
                                  "/terms", "/en/terms.html", "terms.html", "en/Terms.html", "",
                                  "../terms", "terms?x=1", "https://evil.example/terms"}) {
    SCOPED_TRACE("'" + topic + "'");
    const auto url = legal_page_url("https://morvast.app", topic);
    ASSERT_FALSE(url.ok());
    EXPECT_EQ(url.error(), "Invalid page");
  }
}

// Through the dispatcher, as a page reaches them.
class AppCommandsTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test dispatches to commands that
  // were not registered.
  void SetUp() override { ASSERT_TRUE(register_commands(dispatcher).ok()); }

  // Sends one command and hands back its answer as if the call were synchronous. A null window
  // stands for a command that needs none.
  CommandResult dispatch(std::string name, Json args, host::WindowPtr window) {
    std::optional<CommandResult> answer;
    bridge::Call call;
    call.name = std::move(name);
    call.args = std::move(args);
    call.window = std::move(window);
    // The callback writes to a local of this function, so the answer has to arrive before
    // dispatch() returns.
    call.respond = [&answer](CommandResult result) { answer.emplace(std::move(result)); };
    EXPECT_TRUE(dispatcher.dispatch(app, std::move(call)));
    EXPECT_TRUE(answer.has_value())
        << "answered before dispatch returns (the fake opener answers at once)";
    // Without an answer the caller gets an ordinary error, so the test fails on its checks instead
    // of reading an empty optional.
    return answer ? *answer : CommandResult(Error{"no answer"});
  }

  // The order of these members matters: the dispatcher is built from the runtime, and members are
  // destroyed in reverse, so the dispatcher goes first.
  runtime::TaskRuntime runtime{1};
  host::Dispatcher dispatcher{runtime};
  FakeApp app;
};

TEST_F(AppCommandsTest, OpenLegalUsesTheMakersSiteSetting) {
  const auto answer = dispatch("open_legal", {{"topic", "en/privacy.html"}}, nullptr);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), Json(nullptr));
  EXPECT_EQ(app.url_opener.opened(),
            std::vector<std::string>{std::string(settings::kMakerSite) + "/en/privacy.html"});
}

TEST_F(AppCommandsTest, OpenLegalAnswersTheOpenersFailureOrAnInvalidPage) {
  app.url_opener.fail_with("Failed to open URL");
  const auto failed = dispatch("open_legal", {{"topic", "privacy"}}, nullptr);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "Failed to open URL");
  const auto invalid = dispatch("open_legal", {{"topic", "../terms"}}, nullptr);
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error(), "Invalid page");
  // The one entry is the earlier "privacy" attempt, which is recorded although the opener failed
  // it.
  EXPECT_EQ(app.url_opener.opened().size(), 1u) << "the invalid page opened nothing";
}

TEST_F(AppCommandsTest, ArgumentsOfTheWrongTypeRunNothing) {
  auto window = std::make_shared<FakeWindow>("main");
  // A wrong type, a missing key and a key in the wrong case must all be refused before the command
  // runs, with an error that names the argument.
  for (const Json& args : {Json{{"action", 1}}, Json::object(), Json{{"Action", "state"}}}) {
    const auto answer = dispatch("window_action", args, window);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("`action`"), std::string::npos) << answer.error();
    EXPECT_NE(answer.error().find("window_action"), std::string::npos) << answer.error();
  }
  for (const Json& args : {Json{{"topic", nullptr}}, Json::object(), Json{{"topic", 5}}}) {
    const auto answer = dispatch("open_legal", args, window);
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("`topic`"), std::string::npos) << answer.error();
  }
  EXPECT_TRUE(window->operations().empty());
  EXPECT_TRUE(app.url_opener.opened().empty());
}

TEST_F(AppCommandsTest, WindowActionActsOnTheCallingWindow) {
  auto main = std::make_shared<FakeWindow>("main");
  // An argument the command does not know is ignored. The window comes from the call and not from
  // the arguments, which is why the same command from the overlay is refused below.
  const auto answer = dispatch("window_action", {{"action", "maximize"}, {"extra", 1}}, main);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value(), Json(true));
  auto overlay = std::make_shared<FakeWindow>("overlay");
  const auto refused = dispatch("window_action", {{"action", "state"}}, overlay);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Invalid window");
}

}  // namespace
}  // namespace morvast_app::app_commands
