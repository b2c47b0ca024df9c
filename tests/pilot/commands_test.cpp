#include "pilot/pilot_commands.hpp"

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "main/dispatcher.hpp"
#include "runtime/task_runtime.hpp"

namespace morvast_app {
namespace {

class NoOpener : public host::UrlOpener {
 public:
  Result<void> open_url(const std::string&) override { return Error{"not here"}; }
};

class BareApp : public host::App {
 public:
  host::WindowPtr get_window(std::string_view) override { return nullptr; }
  Result<host::WindowPtr> build_window(const host::WebviewWindowSpec&) override {
    return Error{"not here"};
  }
  host::UrlOpener& opener() override { return opener_; }
  const host::ManagedState& state() const override { return state_; }

 private:
  NoOpener opener_;
  host::ManagedState state_;
};

CommandResult call_voice_endpoint(Dispatcher& dispatcher, host::App& app, Json args) {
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
  Dispatcher dispatcher(runtime);
  ASSERT_TRUE(register_pilot_commands(dispatcher, runtime).ok());
  BareApp app;

  const auto first = call_voice_endpoint(dispatcher, app, Json::object());
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(first.value().is_string());
  EXPECT_TRUE(std::regex_match(first.value().get<std::string>(),
                               std::regex(R"(http://127\.0\.0\.1:[1-9][0-9]*/[0-9a-f]{32})")));
  // Extra keys are ignored; the process-wide cell answers the same text.
  const auto second = call_voice_endpoint(dispatcher, app, Json{{"unused", 1}});
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second.value(), first.value());
}

TEST(PilotCommands, RegisteringTwiceIsRefused) {
  runtime::TaskRuntime runtime(1);
  Dispatcher dispatcher(runtime);
  ASSERT_TRUE(register_pilot_commands(dispatcher, runtime).ok());
  EXPECT_FALSE(register_pilot_commands(dispatcher, runtime).ok());
}

}  // namespace
}  // namespace morvast_app
