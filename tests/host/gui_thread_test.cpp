/*
 * Sends work to the GUI thread from other threads and from that thread itself, then checks where
 * it ran and what the caller got back. The fixture attaches a QObject that lives on the test's own
 * thread, so that thread plays the GUI thread and has to pump events before queued work can run.
 * Detaching the object stands for the host's end: later work is refused and waiting callers get an
 * error.
 */
#include "host/qt/gui_thread.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include "support/event_loop.hpp"

namespace morvast_app {
namespace {

using host::qt::GuiThread;
using test_support::pump_until;

class GuiThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { GuiThread::attach(&target); }
  // Runs before the fixture's members are destroyed, so GuiThread is detached while target still
  // exists.
  void TearDown() override { GuiThread::attach(nullptr); }

  QObject target;
};

TEST_F(GuiThreadTest, CallsFromOtherThreadsRunOnTheGuiThreadAndReturnTheirOutcome) {
  QThread* const gui = QThread::currentThread();
  std::future<Result<int>> answer = std::async(std::launch::async, [gui] {
    return GuiThread::call<int>([gui]() -> Result<int> {
      if (QThread::currentThread() != gui) return Error{"ran on the wrong thread"};
      return 42;
    });
  });
  // Pumps events instead of blocking in get(): the queued call needs this thread's event loop, so
  // both threads would wait for each other.
  ASSERT_TRUE(pump_until(
      [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const Result<int> result = answer.get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value(), 42);
}

TEST_F(GuiThreadTest, CallsOnTheGuiThreadRunDirectly) {
  bool ran = false;
  const auto result = GuiThread::call<void>([&ran]() -> Result<void> {
    ran = true;
    return {};
  });
  EXPECT_TRUE(result.ok());
  EXPECT_TRUE(ran) << "no event loop turn needed";
}

TEST_F(GuiThreadTest, NothingRunsOnceTheHostHasStopped) {
  GuiThread::attach(nullptr);
  std::atomic<bool> ran = false;
  EXPECT_FALSE(GuiThread::post([&ran] { ran = true; }));
  const auto result = std::async(std::launch::async, [&ran] {
                        return GuiThread::call<void>([&ran]() -> Result<void> {
                          ran = true;
                          return {};
                        });
                      }).get();
  EXPECT_FALSE(result.ok());
  // Gives work that was queued by mistake its chance to run, so that the check below means
  // something.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

TEST_F(GuiThreadTest, AWaitingThreadWakesWithAnErrorWhenQueuedWorkIsDropped) {
  std::atomic<bool> ran = false;
  std::future<Result<void>> answer = std::async(std::launch::async, [&ran] {
    return GuiThread::call<void>([&ran]() -> Result<void> {
      ran = true;
      return {};
    });
  });
  // Give the work time to be queued (the event loop does not run meanwhile), then drop it the
  // way the host does when it ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  GuiThread::attach(nullptr);
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the waiting thread must not hang";
  EXPECT_FALSE(answer.get().ok());
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran) << "dropped work never runs";
}

}  // namespace
}  // namespace morvast_app
