/*
 * Drives the bind_overlay and sync_overlay commands through a dispatcher, with fake windows and an
 * app in place of the real host. Each request passes through one helper that collects the answer,
 * and a test then looks at two results: the roster held in the shared Overlay, and the JSON texts
 * a recording channel received. The fixture and the app share that Overlay, so tests read or
 * change it directly, under its lock. Refused windows and oversized lists still get a successful
 * null answer, so only the roster, the messages and the wake-ups tell them apart from accepted
 * ones.
 */
#include "overlay/overlay_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <optional>
#include <thread>

#include "host/dispatcher.hpp"
#include "runtime/task_runtime.hpp"
#include "support/fake_host.hpp"

namespace morvast_app::overlay {
namespace {

using namespace std::chrono_literals;
using fakes::FakeApp;
using fakes::FakeWindow;
using fakes::RecordingChannel;

// Members are built in declared order, so the runtime exists before the dispatcher that takes it.
// SetUp hands the roster to the app before any command runs, since a command without a managed
// roster answers with an error.
class OverlayCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.managed.manage(roster_).ok());
    ASSERT_TRUE(register_commands(dispatcher_).ok());
  }

  // A page channel as the page sends it: the host resolves it from this JSON form.
  Json channel_arg(const std::shared_ptr<RecordingChannel>& channel) {
    // Entries are never removed, so size plus one is a fresh id: the first channel gets 1, the
    // second 2.
    const int id = static_cast<int>(channels_.size()) + 1;
    channels_[id] = channel;
    return Json{{"__channel__", id}};
  }

  // The answer is read as soon as dispatch returns, so a command has to answer before then. The
  // callback captures locals by reference, and a later answer would write to variables that are
  // gone.
  CommandResult call(const std::string& name, const host::WindowPtr& window, Json args) {
    std::optional<CommandResult> answer;
    int answers = 0;
    bridge::Call c{name, window, std::move(args),
                   [&](CommandResult r) {
                     ++answers;
                     answer.emplace(std::move(r));
                   },
                   [this](const Json& arg) -> host::PageChannelPtr {
                     // Anything but an object with the marker and a known id resolves to null. A
                     // plain 5 stops here, which is how the refusal test gets its unreadable
                     // channel.
                     if (!arg.is_object() || !arg.contains("__channel__")) return nullptr;
                     const auto it = channels_.find(arg["__channel__"].get<int>());
                     return it == channels_.end() ? nullptr : it->second;
                   }};
    EXPECT_TRUE(dispatcher_.dispatch(app_, std::move(c)));
    EXPECT_EQ(answers, 1);
    // With no answer the caller gets an error result instead of reading an empty optional.
    return answer ? *answer : CommandResult(Error{"no answer"});
  }

  // Success here says only that the command answered with null, not that the roster was taken. A
  // failed ASSERT leaves this helper, not the calling test.
  void sync(const Json& players, const host::WindowPtr& from = nullptr) {
    const auto r = call("sync_overlay", from ? from : main_, Json{{"players", players}});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), Json(nullptr));
  }

  // Uses EXPECT because a fatal assertion can't be used in a function that returns a value.
  std::shared_ptr<RecordingChannel> bind() {
    auto channel = std::make_shared<RecordingChannel>();
    const auto r = call("bind_overlay", overlay_, Json{{"channel", channel_arg(channel)}});
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.value(), Json(nullptr));
    return channel;
  }

  // Sets the flag without notifying `wake`, so it never counts as a wake-up itself.
  void set_shown(bool shown) {
    const std::lock_guard lock(roster_->lock);
    roster_->shown = shown;
  }

  // Returns a copy made under the lock, so the comparison afterwards needs no lock.
  Json stored() {
    const std::lock_guard lock(roster_->lock);
    return roster_->players;
  }

  // Equal counts give equal lists: players(2) has the ids p0 and p1, both named P.
  static Json players(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
      list.push_back({{"id", "p" + std::to_string(i)}, {"name", "P"}});
    return list;
  }

  // Runs `change` while a waiter sits on `wake`; true when the waiter was woken before `limit`.
  bool wakes(const std::function<void()>& change, std::chrono::milliseconds limit) {
    bool waiting = false;
    std::cv_status status = std::cv_status::timeout;
    std::condition_variable ready;
    std::thread waiter([&] {
      // The waiter holds the lock from setting the flag until wait_for releases it. Whoever then
      // gets the lock and sees the flag knows the wait has begun, so no notification from `change`
      // can be missed.
      std::unique_lock lock(roster_->lock);
      waiting = true;
      ready.notify_one();
      status = roster_->wake.wait_for(lock, limit);
    });
    {
      // The inner block frees the lock before `change` runs. The commands and the waking thread
      // both need it.
      std::unique_lock lock(roster_->lock);
      ready.wait(lock, [&] { return waiting; });
    }
    change();
    // Joining first makes the read of `status` free of a race, and `limit` bounds how long it
    // takes.
    waiter.join();
    return status == std::cv_status::no_timeout;
  }

  runtime::TaskRuntime runtime_{1};
  host::Dispatcher dispatcher_{runtime_};
  FakeApp app_;
  std::shared_ptr<Overlay> roster_ = std::make_shared<Overlay>();
  host::WindowPtr main_ = std::make_shared<FakeWindow>("main", 1);
  host::WindowPtr overlay_ = std::make_shared<FakeWindow>("overlay", 2);
  std::map<int, std::shared_ptr<RecordingChannel>> channels_;
};

TEST_F(OverlayCommands, BindBeforeAnyRosterPushesEmptyList) {
  const auto channel = bind();
  EXPECT_EQ(channel->messages(), std::vector<std::string>{"[]"});
}

// The flag keeps its initial value, at which a sync sends nothing, so the one message comes from
// the bind itself.
TEST_F(OverlayCommands, BindPushesCurrentRosterWhateverShownSays) {
  sync(Json::array({{{"id", "a"}}}));
  const auto channel = bind();
  EXPECT_EQ(channel->messages(), std::vector<std::string>{R"([{"id":"a"}])"});
}

TEST_F(OverlayCommands, BindFromAnotherWindowStoresAndPushesNothing) {
  // The label must match exactly: a capital letter, a trailing blank or an empty label is already
  // another window.
  for (const char* label : {"main", "Overlay", "overlay ", ""}) {
    auto channel = std::make_shared<RecordingChannel>();
    const auto from = std::make_shared<FakeWindow>(label, 9);
    const auto r = call("bind_overlay", from, Json{{"channel", channel_arg(channel)}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), Json(nullptr));
    EXPECT_TRUE(channel->messages().empty()) << label;
  }
  const std::lock_guard lock(roster_->lock);
  EXPECT_EQ(roster_->channel, nullptr);
}

TEST_F(OverlayCommands, RebindReplacesTheChannel) {
  const auto first = bind();
  const auto second = bind();
  set_shown(true);
  sync(players(1));
  // The first channel has only the push from its own bind. The second has its bind's push and the
  // one from the sync.
  EXPECT_EQ(first->messages().size(), 1u);
  EXPECT_EQ(second->messages().size(), 2u);
}

TEST_F(OverlayCommands, SyncFromAnotherWindowLeavesRoster) {
  sync(players(2));
  // Three entries are within the limit, so only the sending window can be the reason this list is
  // dropped.
  sync(players(3), overlay_);
  sync(Json::array(), std::make_shared<FakeWindow>("Main", 5));
  EXPECT_EQ(stored(), players(2));
}

TEST_F(OverlayCommands, ElevenEntriesAreIgnoredWholeAndStayOnScreen) {
  const auto channel = bind();
  sync(players(4));
  set_shown(true);
  // One entry over the limit drops the whole list: it is not cut to ten, and the four stored
  // players are not sent again.
  sync(players(11));
  EXPECT_EQ(stored(), players(4));
  EXPECT_EQ(channel->messages().size(), 1u);  // only the bind's push
  const std::lock_guard lock(roster_->lock);
  EXPECT_TRUE(roster_->shown);
}

TEST_F(OverlayCommands, TenEntriesAreAccepted) {
  sync(players(10));
  EXPECT_EQ(stored(), players(10));
}

TEST_F(OverlayCommands, RosterWhileHiddenIsStoredWithoutPush) {
  const auto channel = bind();
  sync(players(3));
  EXPECT_EQ(stored(), players(3));
  EXPECT_EQ(channel->messages(), std::vector<std::string>{"[]"});
}

TEST_F(OverlayCommands, EmptyListWhileShownPushesAndWakes) {
  const auto channel = bind();
  sync(players(2));
  set_shown(true);
  // Five seconds is only a ceiling, as the waiter returns at the notification. The two messages
  // are the bind's empty list and this one; the list of two was stored while hidden and not sent.
  EXPECT_TRUE(wakes([&] { sync(Json::array()); }, 5s));
  ASSERT_EQ(channel->messages().size(), 2u);
  EXPECT_EQ(channel->messages().back(), "[]");
}

TEST_F(OverlayCommands, FirstRosterWakes) {
  EXPECT_TRUE(wakes([&] { sync(players(1)); }, 5s));
}

TEST_F(OverlayCommands, EqualListsTwicePushTwiceWithoutWake) {
  const auto channel = bind();
  sync(players(2));
  set_shown(true);
  // Sending and waking are separate: an unchanged list is pushed again but wakes nobody. A false
  // result always costs the full 150 ms, so the limit is kept short.
  EXPECT_FALSE(wakes([&] { sync(players(2)); }, 150ms));
  EXPECT_FALSE(wakes([&] { sync(players(2)); }, 150ms));
  const auto expected = players(2).dump();
  EXPECT_EQ(channel->messages(), (std::vector<std::string>{"[]", expected, expected}));
}

TEST_F(OverlayCommands, RejectedListRaisesNoWake) {
  EXPECT_FALSE(wakes([&] { sync(players(11)); }, 150ms));
  // The same one-player list wakes the waiter when it comes from the main window, so here the
  // sender alone decides.
  EXPECT_FALSE(wakes([&] { sync(players(1), overlay_); }, 150ms));
}

TEST_F(OverlayCommands, NonObjectEntriesAreForwardedUnchanged) {
  const auto channel = bind();
  set_shown(true);
  const Json odd =
      Json::parse(R"([1,"two",null,[3,{"x":true}],{"id":"self","wave":[0.5,0,1,0.25]},-2.5])");
  sync(odd);
  EXPECT_EQ(stored(), odd);
  // The bind's push comes first, so the list under test is message 1. Comparing the text as well
  // as the parsed value also pins the serialized form.
  ASSERT_EQ(channel->messages().size(), 2u);
  EXPECT_EQ(Json::parse(channel->messages()[1]), odd);
  EXPECT_EQ(channel->messages()[1], odd.dump());
}

TEST_F(OverlayCommands, FailedSendIsIgnoredAndRetriedNextPush) {
  const auto channel = std::make_shared<RecordingChannel>();
  channel->set_failing(true);
  const auto r = call("bind_overlay", overlay_, Json{{"channel", channel_arg(channel)}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), Json(nullptr));
  set_shown(true);
  channel->set_failing(false);
  sync(players(1));
  // The recording channel keeps a message even when it reports failure, hence the leading empty
  // list. The failed send leaves the channel bound, and the next push carries the new list rather
  // than the old one.
  EXPECT_EQ(channel->messages(), (std::vector<std::string>{"[]", players(1).dump()}));
}

TEST_F(OverlayCommands, UnreadableArgumentsAreRefusedByTheBridge) {
  struct Row {
    const char* command;
    Json args;
    const char* key;
  };
  const std::vector<Row> rows = {
      {"bind_overlay", Json::object(), "channel"},
      {"bind_overlay", Json{{"channel", 5}}, "channel"},
      {"sync_overlay", Json::object(), "players"},
      {"sync_overlay", Json{{"players", Json{{"id", "a"}}}}, "players"},
      {"sync_overlay", Json{{"players", "[]"}}, "players"},
  };
  for (const Row& row : rows) {
    // Each command comes from the window it accepts, because a wrong window would get a successful
    // answer and hide the refusal of the argument.
    const auto r =
        call(row.command, row.command == std::string("bind_overlay") ? overlay_ : main_, row.args);
    ASSERT_FALSE(r.ok()) << row.command << " " << row.args.dump();
    EXPECT_NE(r.error().find(row.key), std::string::npos) << r.error();
    EXPECT_NE(r.error().find(row.command), std::string::npos) << r.error();
  }
  EXPECT_EQ(stored(), Json::array());
}

TEST_F(OverlayCommands, ExtraArgumentsAreIgnored) {
  // The extra value could not be read as a channel, yet the call succeeds, so sync_overlay doesn't
  // look at it.
  const auto r = call("sync_overlay", main_, Json{{"players", players(1)}, {"channel", 1}});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(stored(), players(1));
}

// Stands outside the fixture, whose SetUp would give the app a roster.
TEST(OverlayCommandsRegistration, WithoutManagedRosterCommandsFailCleanly) {
  runtime::TaskRuntime runtime{1};
  host::Dispatcher dispatcher{runtime};
  ASSERT_TRUE(register_commands(dispatcher).ok());
  // A second registration is refused, but the commands from the first one stay in place and the
  // dispatch below still finds them.
  EXPECT_FALSE(register_commands(dispatcher).ok());
  FakeApp app;
  std::optional<CommandResult> answer;
  bridge::Call c{"sync_overlay",
                 std::make_shared<FakeWindow>("main", 1),
                 Json{{"players", Json::array()}},
                 [&](CommandResult r) { answer.emplace(r); },
                 {}};
  // True means the command was found and handled. Its failure arrives through the answer, not
  // through this return value.
  ASSERT_TRUE(dispatcher.dispatch(app, std::move(c)));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->ok());
}

}  // namespace
}  // namespace morvast_app::overlay
