/*
 * Drives the overlay's follow loop on a real thread against fake windows and a fake host, and
 * checks when the overlay is built, pushed to, shown, moved and hidden. The fixture replaces the
 * loop's timed wait with one the test releases pass by pass, so most checks need no timing. A test
 * changes the fake windows, grants a pass and then compares counts of shows, placements, messages
 * and foreground queries. The roster's lock and condition variable are shared by the loop, the
 * stepped wait and the overlay commands. The last group runs `overlay_setup` with its own wait
 * instead, so those tests poll for results and must stop the thread themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "overlay/overlay_commands.hpp"
#include "overlay/overlay_window.hpp"
#include "platform/fake/fake_window_system.hpp"
#include "support/fake_host.hpp"

namespace morvast_app::overlay {
namespace {

using namespace std::chrono_literals;
using fakes::FakeApp;
using fakes::RecordingChannel;
using platform::FakeWindow;
using platform::FakeWindowSystem;
using platform::Geometry;
using platform::Rect;

constexpr platform::WindowId kMain = 1;
constexpr platform::WindowId kGame = 2;
// The handle that the fake app gives to each window it builds, so placements of the overlay can be
// told from those of other windows.
constexpr platform::WindowId kOverlay = FakeApp::kBuiltHandle;
constexpr std::uint32_t kOwnPid = 100;

const Rect kPrimary{0, 0, 1920, 1080};
const Rect kSecond{1920, 0, 4480, 1440};
// No test places the game here; `stop()` uses it to force a placement that differs from any
// earlier one.
const Rect kSpare{-5000, 0, -3000, 1000};
// Left, top, width and height. The middle sits at 45 percent of the monitor's height: 1080 gives
// 486, less half of 640 gives a top of 166. On the second monitor 1440 gives 648, hence 648 - 320
// = 328.
const Geometry kOnPrimary{0, 166, 100, 640};
const Geometry kOnSecond{1920, 648 - 320, 100, 640};

// Stands in for the 350 ms wait: each pass ends here and the next starts only when the test
// grants it, or when `wake` is raised by an emptied roster.
class SteppedWait final : public PassWait {
 public:
  explicit SteppedWait(Overlay& roster) : roster_(roster) {}

  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake) override {
    // The caller holds the roster lock through `lock`, so that one mutex also guards `passes_` and
    // `grants_`.
    ++passes_;
    progressed_.notify_all();
    // The predicate is needed because `wake` is also notified for roster changes that grant
    // nothing; such a notice must not start a pass.
    wake.wait(lock, [&] { return grants_ > 0 || roster_.players.empty(); });
    // A wait ended by an emptied roster uses up no grant, so grants still match the passes the
    // test asked for.
    if (grants_ > 0) --grants_;
  }

  int passes() {
    const std::lock_guard lock(roster_.lock);
    return passes_;
  }
  // Counts from the fixture's start, not from the call. False after five seconds turns a stuck
  // loop into a failed assertion instead of a hang.
  bool wait_passes(int count) {
    std::unique_lock lock(roster_.lock);
    return progressed_.wait_for(lock, 5s, [&] { return passes_ >= count; });
  }
  // Lets one more pass run and waits until it has ended.
  bool step() {
    std::unique_lock lock(roster_.lock);
    // Correct only while the loop is parked in `wait`; were a pass still running, its end would be
    // taken for the granted one.
    const int target = passes_ + 1;
    ++grants_;
    roster_.wake.notify_all();
    return progressed_.wait_for(lock, 5s, [&] { return passes_ >= target; });
  }
  // For passes that may never come back to `wait`, such as one that ends the thread; `step()`
  // would run into its timeout there.
  void grant() {
    const std::lock_guard lock(roster_.lock);
    ++grants_;
    roster_.wake.notify_all();
  }

 private:
  Overlay& roster_;
  int passes_ = 0;
  int grants_ = 0;
  std::condition_variable progressed_;
};

// Ids run from p0, so rosters of different sizes also differ in their dumped text, which is what
// the message checks compare.
Json roster_of(int count) {
  Json list = Json::array();
  for (int i = 0; i < count; ++i) list.push_back({{"id", "p" + std::to_string(i)}});
  return list;
}

template <class F>
bool eventually(F condition) {
  // A steady clock, so a change of the system time can neither cut the five seconds short nor
  // stretch them.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class FollowLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.managed.manage(roster_).ok());
    app_.add_window(main_);
    windows_.set_own_pid(kOwnPid);
    windows_.set_monitors({kPrimary, kSecond});
    windows_.set_window(kMain, FakeWindow{.rect = {100, 100, 1380, 860}, .pid = kOwnPid});
    windows_.set_window(
        kGame, FakeWindow{.rect = {0, 0, 1920, 1080}, .class_name = "Valve001", .pid = 200});
    windows_.set_foreground(kMain);
    // Must be set before the bind below, which already sends a message. The callback notes how
    // many shows had happened at each push, which is how tests prove that the push comes before
    // the show.
    channel_->on_send = [this] {
      const auto built = app_.built();
      shows_at_push_.push_back(built ? built->shows().size() : 0);
    };
    // This page object only binds the channel and is not added to the app, so the loop still has
    // to build its own overlay window.
    ASSERT_TRUE(bind_overlay(*overlay_page_, *roster_, channel_).ok());
  }

  void TearDown() override { stop(); }

  void start() {
    thread_ = std::thread([this] {
      overlay_follow_loop(app_, windows_, kMain, wait_);
      finished_ = true;
    });
  }

  // Ends the thread through its own exit: a window whose handle cannot be read.
  void stop() {
    // Nothing to end when the test never started the thread or has already joined it.
    if (!thread_.joinable()) return;
    if (const auto built = app_.built()) built->handle_ok = false;
    // Covers the case where no window exists yet: the one built during shutdown will have an
    // unreadable handle as well.
    app_.set_built_handle_ok(false);
    app_.set_build_error(std::nullopt);
    app_.set_on_build(nullptr);
    // The game moves to a monitor not used before, so the loop cannot treat the overlay as already
    // in place and must ask for the handle again.
    windows_.set_monitors({kPrimary, kSecond, kSpare});
    windows_.set_window(kGame,
                        FakeWindow{.rect = {-4900, 10, -4000, 900}, .class_name = "Valve001"});
    windows_.set_foreground(kGame);
    // With an empty roster the loop sleeps before any pass and would never reach its exit, so one
    // player is put back.
    ASSERT_TRUE(sync_overlay(*main_, *roster_, players(1)).ok());
    EXPECT_TRUE(eventually([&] {
      // Granted again on every poll, since the number of passes left before the exit is not known;
      // surplus grants do no harm once the thread has ended.
      wait_.grant();
      return finished_.load();
    }));
    thread_.join();
  }

  static Json players(int count) { return roster_of(count); }
  void sync(const Json& list) { ASSERT_TRUE(sync_overlay(*main_, *roster_, list).ok()); }
  bool shown() {
    const std::lock_guard lock(roster_->lock);
    return roster_->shown;
  }
  // A roster arrives while the main window is in front, and the thread has looked once.
  void roster_with_main_in_front() {
    start();
    sync(players(2));
    // This pass must be over before a test changes the foreground window, or it might already see
    // the game.
    ASSERT_TRUE(wait_.wait_passes(1));
  }
  void game_to_front_and_show() {
    roster_with_main_in_front();
    windows_.set_foreground(kGame);
    ASSERT_TRUE(wait_.step());
    ASSERT_EQ(windows_.placements().size(), 1u);
  }
  // Shown through the host at the geometry, then kept topmost there by the window system.
  void expect_shown_at(const Geometry& geometry) {
    ASSERT_TRUE(app_.built());
    const auto shows = app_.built()->shows();
    const auto placements = windows_.placements();
    ASSERT_FALSE(shows.empty());
    // Equal counts mean that each show so far was followed by exactly one placement, so this
    // helper does not suit a test with a refused show.
    ASSERT_EQ(placements.size(), shows.size());
    EXPECT_EQ(shows.back(), geometry);
    EXPECT_EQ(placements.back().window, kOverlay);
    EXPECT_EQ(placements.back().geometry, geometry);
  }
  int hides() { return app_.built() ? app_.built()->hides() : 0; }

  FakeApp app_;
  FakeWindowSystem windows_;
  std::shared_ptr<Overlay> roster_ = std::make_shared<Overlay>();
  // Holds a reference into `*roster_`, so it has to be declared after it.
  SteppedWait wait_{*roster_};
  std::shared_ptr<fakes::FakeWindow> main_ = std::make_shared<fakes::FakeWindow>("main", kMain);
  std::shared_ptr<fakes::FakeWindow> overlay_page_ =
      std::make_shared<fakes::FakeWindow>("overlay", kOverlay);
  std::shared_ptr<RecordingChannel> channel_ = std::make_shared<RecordingChannel>();
  std::vector<std::size_t> shows_at_push_;  // appended under the roster lock at each push
  std::thread thread_;
  std::atomic<bool> finished_ = false;
};

TEST_F(FollowLoop, SleepsWithoutRosterAtNoCost) {
  start();
  std::this_thread::sleep_for(100ms);
  {
    // A spurious wake-up must not start a pass either.
    const std::lock_guard lock(roster_->lock);
    roster_->wake.notify_all();
  }
  std::this_thread::sleep_for(50ms);
  // Reading the foreground window is the first sign of a pass; zero shows the loop never left its
  // sleep on the empty roster.
  EXPECT_EQ(windows_.foreground_queries(), 0);
  EXPECT_EQ(wait_.passes(), 0);
  EXPECT_TRUE(app_.specs().empty());
}

TEST_F(FollowLoop, RosterWithMainInFrontBuildsNothing) {
  roster_with_main_in_front();
  ASSERT_TRUE(wait_.step());
  // At least one query for the pass that the roster started and one for the granted step.
  EXPECT_GE(windows_.foreground_queries(), 2);
  EXPECT_TRUE(app_.specs().empty());
  EXPECT_TRUE(windows_.placements().empty());
  EXPECT_FALSE(shown());
  EXPECT_EQ(channel_->messages().size(), 1u);  // the bind's push only
}

TEST_F(FollowLoop, ShownWithinOnePassAfterGameComesToFront) {
  game_to_front_and_show();
  expect_shown_at(kOnPrimary);
  EXPECT_EQ(hides(), 0);
  EXPECT_TRUE(shown());
  // Pushed in the same step, just before the window was placed.
  ASSERT_EQ(channel_->messages().size(), 2u);
  EXPECT_EQ(channel_->messages().back(), players(2).dump());
  // No show had been made when the roster was pushed, so the page has its content before it
  // becomes visible.
  EXPECT_EQ(shows_at_push_.back(), 0u);

  const auto specs = app_.specs();
  ASSERT_EQ(specs.size(), 1u);
  const host::WebviewWindowSpec& spec = specs.front();
  EXPECT_EQ(spec.label, "overlay");
  EXPECT_EQ(spec.page, "overlay.html");
  // The escaped bytes are the UTF-8 form of U+00B7, the middle dot.
  EXPECT_EQ(spec.title, "MORVAST \xC2\xB7 Overlay");
  EXPECT_EQ(spec.width, 100);
  EXPECT_EQ(spec.height, 640);
  EXPECT_FALSE(spec.visible);
  EXPECT_FALSE(spec.focusable);
  EXPECT_FALSE(spec.focused);
  EXPECT_FALSE(spec.decorations);
  EXPECT_TRUE(spec.transparent);
  EXPECT_FALSE(spec.shadow);
  EXPECT_FALSE(spec.resizable);
  EXPECT_TRUE(spec.always_on_top);
  EXPECT_TRUE(spec.skip_taskbar);
  EXPECT_TRUE(app_.built()->ignores_cursor());
}

TEST_F(FollowLoop, StaysPutWhileNothingChanges) {
  game_to_front_and_show();
  ASSERT_TRUE(wait_.step());
  ASSERT_TRUE(wait_.step());
  EXPECT_EQ(windows_.placements().size(), 1u);
  // One message from the bind and one from the show; passes that find nothing changed add none.
  EXPECT_EQ(channel_->messages().size(), 2u);
  EXPECT_EQ(app_.specs().size(), 1u);
}

TEST_F(FollowLoop, HiddenWithinOnePassAfterGameLeaves) {
  game_to_front_and_show();
  windows_.set_foreground(kMain);
  ASSERT_TRUE(wait_.step());
  EXPECT_EQ(hides(), 1);
  EXPECT_EQ(windows_.placements().size(), 1u);
  EXPECT_FALSE(shown());
  // Later rosters are stored, not pushed.
  sync(players(3));
  EXPECT_EQ(channel_->messages().size(), 2u);
  // Back to the game: the same window is shown again with the new roster.
  windows_.set_foreground(kGame);
  ASSERT_TRUE(wait_.step());
  EXPECT_EQ(windows_.placements().size(), 2u);
  expect_shown_at(kOnPrimary);
  EXPECT_EQ(channel_->messages().back(), players(3).dump());
  EXPECT_EQ(app_.specs().size(), 1u);
}

TEST_F(FollowLoop, RePlacedAndRePushedWhenGameMovesMonitor) {
  game_to_front_and_show();
  // This rectangle lies wholly on the second monitor, which spans 1920 to 4480 across and 0 to
  // 1440 down.
  windows_.set_window(kGame, FakeWindow{.rect = {2000, 100, 4000, 1300}, .class_name = "Valve001"});
  ASSERT_TRUE(wait_.step());
  ASSERT_EQ(windows_.placements().size(), 2u);
  expect_shown_at(kOnSecond);
  EXPECT_EQ(channel_->messages().size(), 3u);
  // Only the first show had happened at this push, so a move keeps the same order: push first,
  // then show.
  EXPECT_EQ(shows_at_push_.back(), 1u);
  EXPECT_EQ(hides(), 0);
}

TEST_F(FollowLoop, UsesTheWindowScaleAndFallsBackToOne) {
  app_.set_built_scale(1.5);
  game_to_front_and_show();
  // At scale 1.5 the width is 150, but the height is 907 and not 640 × 1.5 = 960. The middle stays
  // near 486, which puts the top at 33.
  expect_shown_at(Geometry{0, 33, 150, 907});
  // The next pass must read the scale afresh: were 1.5 remembered, the size on the second monitor
  // would not be 100 by 640.
  app_.built()->set_scale(std::nullopt);
  windows_.set_window(kGame, FakeWindow{.rect = {2000, 100, 4000, 1300}, .class_name = "Valve001"});
  ASSERT_TRUE(wait_.step());
  expect_shown_at(kOnSecond);
}

TEST_F(FollowLoop, RefusedShowIsNotKeptTopmostAndNotRetriedInPlace) {
  roster_with_main_in_front();
  windows_.set_foreground(kGame);
  ASSERT_TRUE(wait_.step());
  ASSERT_TRUE(app_.built());
  EXPECT_EQ(app_.built()->shows().size(), 1u);
  app_.built()->show_ok = false;
  // A move asks the host again; the window system is not asked to keep a window not shown.
  windows_.set_window(kGame, FakeWindow{.rect = {2000, 100, 4000, 1300}, .class_name = "Valve001"});
  ASSERT_TRUE(wait_.step());
  EXPECT_EQ(app_.built()->shows().size(), 2u);
  EXPECT_EQ(app_.built()->shows().back(), kOnSecond);
  EXPECT_EQ(windows_.placements().size(), 1u);
  // The refused position counts as handled: a further pass with the game in the same place asks
  // for no other show.
  ASSERT_TRUE(wait_.step());
  EXPECT_EQ(app_.built()->shows().size(), 2u);
  EXPECT_TRUE(shown());
}

TEST_F(FollowLoop, NewRosterWhileShownChangesNothingOnScreen) {
  game_to_front_and_show();
  sync(players(5));
  ASSERT_TRUE(wait_.step());
  EXPECT_EQ(windows_.placements().size(), 1u);
  EXPECT_EQ(channel_->messages().size(), 3u);  // bind, show, and the sync's own push
  EXPECT_EQ(channel_->messages().back(), players(5).dump());
}

TEST_F(FollowLoop, EmptiedRosterHidesAtOnceAndSleeps) {
  game_to_front_and_show();
  // Read while the loop is parked, to prove further down that hiding took no granted pass.
  const int passes = wait_.passes();
  sync(Json::array());
  // No grant is given: the emptied roster itself ends the stepped wait, and the loop hides the
  // window on its way to sleep.
  ASSERT_TRUE(eventually([&] { return hides() == 1; }));
  EXPECT_FALSE(shown());
  EXPECT_EQ(channel_->messages().back(), "[]");
  const int queries = windows_.foreground_queries();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(windows_.foreground_queries(), queries);
  EXPECT_EQ(wait_.passes(), passes);
}

TEST_F(FollowLoop, RosterEmptiedMidPassShowsNothing) {
  roster_with_main_in_front();
  // The roster empties while the window is being built, after the check found the game.
  app_.set_on_build([this] { sync(Json::array()); });
  windows_.set_foreground(kGame);
  const int queries = windows_.foreground_queries();
  wait_.grant();
  // The fake stores the spec only after the hook has returned, so from here on the roster is
  // surely empty.
  ASSERT_TRUE(eventually([&] { return app_.specs().size() == 1; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(windows_.placements().empty());
  EXPECT_FALSE(shown());
  EXPECT_EQ(windows_.foreground_queries(), queries + 1);  // asleep after that pass
  EXPECT_EQ(channel_->messages().size(), 1u);

  // The next roster shows the window already built.
  app_.set_on_build(nullptr);
  sync(players(1));
  // No grant is needed, since a roster arriving while the loop sleeps starts a pass by itself.
  ASSERT_TRUE(eventually([&] { return windows_.placements().size() == 1; }));
  EXPECT_EQ(app_.specs().size(), 1u);
  EXPECT_TRUE(shown());
}

TEST_F(FollowLoop, FailedBuildWritesOneLineAndEndsTheThread) {
  ::testing::internal::CaptureStderr();
  app_.set_build_error("web view refused");
  roster_with_main_in_front();
  windows_.set_foreground(kGame);
  // A grant and not a step, because this pass ends the thread and never reaches `wait` again.
  wait_.grant();
  ASSERT_TRUE(eventually([&] { return finished_.load(); }));
  // Joined before the captured text is read, so all output is in; `stop()` then finds nothing left
  // to join.
  thread_.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Overlay: web view refused\n");
  EXPECT_TRUE(windows_.placements().empty());
  EXPECT_FALSE(shown());
  // The commands keep working; nothing is built or checked again.
  const int queries = windows_.foreground_queries();
  sync(Json::array());
  sync(players(4));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(windows_.foreground_queries(), queries);
  // The one spec is the refused build itself, as the fake records a spec before it answers with
  // the error.
  EXPECT_EQ(app_.specs().size(), 1u);
}

TEST_F(FollowLoop, FailedClickThroughWritesOneLineAndEndsTheThread) {
  ::testing::internal::CaptureStderr();
  app_.set_built_click_through_ok(false);
  roster_with_main_in_front();
  windows_.set_foreground(kGame);
  wait_.grant();
  ASSERT_TRUE(eventually([&] { return finished_.load(); }));
  thread_.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Overlay: cannot pass the pointer through\n");
  // The window does exist by now, but one that would catch the mouse must not be placed over the
  // game.
  EXPECT_TRUE(windows_.placements().empty());
}

TEST_F(FollowLoop, UnreadableHandleEndsTheThreadSilently) {
  ::testing::internal::CaptureStderr();
  app_.set_built_handle_ok(false);
  roster_with_main_in_front();
  windows_.set_foreground(kGame);
  wait_.grant();
  ASSERT_TRUE(eventually([&] { return finished_.load(); }));
  thread_.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(shown());
  EXPECT_TRUE(windows_.placements().empty());
}

// Three setups that must fail: no main window, a main window without a readable handle, and an app
// that manages no roster. The zero queries at the end show that none of them ran a pass.
TEST(OverlaySetup, NeedsTheMainWindowAndItsHandle) {
  auto windows = std::make_shared<FakeWindowSystem>();
  {
    FakeApp app;
    ASSERT_TRUE(app.managed.manage(std::make_shared<Overlay>()).ok());
    EXPECT_FALSE(overlay_setup(app, windows).ok());
  }
  {
    FakeApp app;
    ASSERT_TRUE(app.managed.manage(std::make_shared<Overlay>()).ok());
    auto main = std::make_shared<fakes::FakeWindow>("main", kMain);
    main->handle_ok = false;
    app.add_window(main);
    const auto result = overlay_setup(app, windows);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "no native handle");
  }
  {
    FakeApp app;
    app.add_window(std::make_shared<fakes::FakeWindow>("main", kMain));
    EXPECT_FALSE(overlay_setup(app, windows).ok());
  }
  EXPECT_EQ(windows->foreground_queries(), 0);
}

TEST(OverlaySetup, WithoutAnXDisplayTheProgramRunsWithoutOverlay) {
  // Changes the environment of the whole test process, so tests that run later in it find no
  // display either.
  unsetenv("DISPLAY");
  FakeApp app;
  ASSERT_TRUE(app.managed.manage(std::make_shared<Overlay>()).ok());
  app.add_window(std::make_shared<fakes::FakeWindow>("main", kMain));
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(overlay_setup(app, platform::open_window_system()).ok());
  const std::string written = ::testing::internal::GetCapturedStderr();
  // `rfind` with position 0 tests for a prefix, so the rest of the message may vary; the count
  // below still holds it to one line.
  EXPECT_EQ(written.rfind("Overlay: cannot open X display", 0), 0u) << written;
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
}

TEST(OverlaySetup, StartsTheThreadThatShowsTheOverlay) {
  FakeApp app;
  const auto roster = std::make_shared<Overlay>();
  ASSERT_TRUE(app.managed.manage(roster).ok());
  const auto main = std::make_shared<fakes::FakeWindow>("main", kMain);
  app.add_window(main);
  auto windows = std::make_shared<FakeWindowSystem>();
  windows->set_monitors({kPrimary});
  // With the main window minimised and nothing in front, the overlay is due on the main window's
  // monitor, so this test needs no game window.
  windows->set_window(kMain, FakeWindow{.rect = {0, 0, 800, 600}, .minimized = true});
  ASSERT_TRUE(overlay_setup(app, windows).ok());
  ASSERT_TRUE(sync_overlay(*main, *roster, roster_of(1)).ok());
  ASSERT_TRUE(eventually([&] { return windows->placements().size() == 1; }));
  EXPECT_EQ(windows->placements().front().geometry, kOnPrimary);
  EXPECT_EQ(app.built()->shows(), std::vector<host::DeviceRect>{kOnPrimary});
  ASSERT_TRUE(sync_overlay(*main, *roster, Json::array()).ok());
  EXPECT_TRUE(eventually([&] { return app.built()->hides() == 1; }));
  // The thread uses `app`, a local of this test, so it must have ended before the test returns.
  stop_following(*roster);
}

TEST(OverlaySetup, OnceStoppedTheThreadHasEndedAndTheAppMayGo) {
  auto windows = std::make_shared<FakeWindowSystem>();
  windows->set_monitors({kPrimary});
  windows->set_window(kMain, FakeWindow{.rect = {0, 0, 800, 600}});
  windows->set_window(kGame,
                      FakeWindow{.rect = {0, 0, 1920, 1080}, .class_name = "Valve001", .pid = 200});
  windows->set_foreground(kMain);
  const auto roster = std::make_shared<Overlay>();
  {
    // Held by pointer in an inner block so that the app is destroyed while `windows` and `roster`
    // live on to be checked.
    auto app = std::make_unique<FakeApp>();
    ASSERT_TRUE(app->managed.manage(roster).ok());
    const auto main = std::make_shared<fakes::FakeWindow>("main", kMain);
    app->add_window(main);
    ASSERT_TRUE(overlay_setup(*app, windows).ok());
    // Passes run with the main window in front: the overlay window is not built yet.
    ASSERT_TRUE(sync_overlay(*main, *roster, roster_of(1)).ok());
    ASSERT_TRUE(eventually([&] { return windows->foreground_queries() >= 1; }));
    stop_following(*roster);
    EXPECT_FALSE(roster->follower.joinable());
  }
  // A thread still running would now build the overlay window on the app that is gone.
  const int queries = windows->foreground_queries();
  windows->set_foreground(kGame);
  // Three of the longest waits leave a thread that was still running ample time to query the
  // foreground window at least once.
  std::this_thread::sleep_for(3 * kLongestPassWait);
  EXPECT_EQ(windows->foreground_queries(), queries);
  EXPECT_TRUE(windows->placements().empty());
}

}  // namespace
}  // namespace morvast_app::overlay
