/*
 * Drives the registered voice_endpoint command through a real dispatcher and task runtime, with a
 * fake app as the host. A helper turns the callback answer into a blocking call, so the tests can
 * compare results in sequence.
 */
#include "pilot/pilot_commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "host/dispatcher.hpp"
#include "runtime/task_runtime.hpp"
#include "support/fake_host.hpp"

namespace morvast_app {
namespace {

using fakes::FakeApp;

// The shared pointer keeps the promise alive for as long as the callback exists, on whichever
// thread the answer comes; future.get() then blocks until it has come.
CommandResult call_voice_endpoint(host::Dispatcher& dispatcher, host::App& app, Json args) {
  auto answer = std::make_shared<std::promise<CommandResult>>();
  auto future = answer->get_future();
  bridge::Call call{"voice_endpoint", nullptr, std::move(args),
                    [answer](CommandResult result) { answer->set_value(std::move(result)); },
                    nullptr};
  EXPECT_TRUE(dispatcher.dispatch(app, std::move(call)));
  return future.get();
}

TEST(PilotCommands, VoiceEndpointAnswersOneAddressForEveryCall) {
  runtime::TaskRuntime runtime(2);
  host::Dispatcher dispatcher(runtime);
  ASSERT_TRUE(pilot::register_commands(dispatcher).ok());
  FakeApp app;

  const auto first = call_voice_endpoint(dispatcher, app, Json::object());
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first.value().is_string());
  // The port has no leading zero, and the path is exactly 32 lower-case hex digits.
  EXPECT_TRUE(std::regex_match(first.value().get<std::string>(),
                               std::regex(R"(http://127\.0\.0\.1:[1-9][0-9]*/[0-9a-f]{32})")));
  // Extra keys are ignored; the process-wide cell answers the same text.
  const auto second = call_voice_endpoint(dispatcher, app, Json{{"unused", 1}});
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second.value(), first.value());
}

TEST(PilotCommands, RegisteringTwiceIsRefused) {
  runtime::TaskRuntime runtime(1);
  host::Dispatcher dispatcher(runtime);
  ASSERT_TRUE(pilot::register_commands(dispatcher).ok());
  // The dispatcher already holds the commands, so the second registration must report an error.
  EXPECT_FALSE(pilot::register_commands(dispatcher).ok());
}

}  // namespace
}  // namespace morvast_app
