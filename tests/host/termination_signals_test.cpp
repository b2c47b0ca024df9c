/*
 * Checks how SIGTERM, SIGINT and SIGHUP are turned into one orderly close. A raised signal is only
 * noted by its handler, and the callback given to install() runs later, when the event loop turns.
 * Once a close has begun, through that callback or through close_begun(), the next signal kills
 * the process. Dispositions belong to the whole process, so each test depends on the installed
 * object restoring them when it goes out of scope.
 */
#include "host/qt/termination_signals.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include <QCoreApplication>

#include "support/event_loop.hpp"

namespace morvast_app {
namespace {

using host::qt::TerminationSignals;
using test_support::pump_until;

// Ignores a signal for the length of a scope, as nohup does with SIGHUP. The destructor sets the
// default disposition rather than the earlier one. It must be created before install() and outlive
// the installed object, so that both installing and restoring meet the ignored state.
struct Ignored {
  explicit Ignored(int number) : number(number) { std::signal(number, SIG_IGN); }
  ~Ignored() { std::signal(number, SIG_DFL); }
  int number;
};

TEST(TerminationSignals, EachAsksForTheCloseOnTheEventLoopOnce) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    int closes = 0;
    auto installed = TerminationSignals::install([&closes] { ++closes; });
    ASSERT_TRUE(installed.ok()) << installed.error();
    // raise() returns only after the handler has run in this thread, so a count still at 0 shows
    // that the handler did not call the callback.
    std::raise(number);
    EXPECT_EQ(closes, 0) << "the handler itself only notes the signal";
    EXPECT_TRUE(pump_until([&closes] { return closes == 1; })) << strsignal(number);
  }
}

TEST(TerminationSignals, SignalsBeforeTheCloseBeginsAskForThatOneClose) {
  const int pairs[][2] = {
      {SIGHUP, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGHUP}, {SIGTERM, SIGTERM}};
  for (const auto& [first, second] : pairs) {
    int closes = 0;
    auto installed = TerminationSignals::install([&closes] { ++closes; });
    ASSERT_TRUE(installed.ok()) << installed.error();
    std::raise(first);
    // The loop has not turned since the first signal, so no close has begun and this one must
    // merge with it, even when both are the same signal.
    std::raise(second);
    EXPECT_TRUE(pump_until([&closes] { return closes == 1; })) << strsignal(first);
    // pump_until can stop as soon as the count is 1; this further turn gives a wrongly queued
    // second close the chance to show.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(closes, 1) << strsignal(first) << " then " << strsignal(second);
  }
}

TEST(TerminationSignalsDeathTest, ASignalOnceTheCloseHasBegunEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int pairs[][2] = {{SIGHUP, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGHUP}};
  for (const auto& [first, second] : pairs) {
    // The child's ways out tell failures apart: 3 means the first signal never led to a close, 0
    // means the second one did not kill. Only death by the second signal itself passes.
    EXPECT_EXIT(
        {
          bool closing = false;
          auto installed = TerminationSignals::install([&closing] { closing = true; });
          std::raise(first);
          if (!pump_until([&closing] { return closing; })) std::_Exit(3);
          std::raise(second);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(second), "")
        << strsignal(first) << " then " << strsignal(second);
  }
}

TEST(TerminationSignalsDeathTest, ACloseBegunElsewhereLetsASignalEndTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int closes = 0;
        auto installed = TerminationSignals::install([&closes] { ++closes; });
        installed.value()->close_begun();
        std::raise(SIGHUP);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST(TerminationSignals, EachHandlerHoldsOffTheOtherTwo) {
  auto installed = TerminationSignals::install([] {});
  ASSERT_TRUE(installed.ok());
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    // With a null new action, sigaction only reads the current one. The inner loop includes the
    // signal itself, so each mask must name all three.
    sigaction(number, nullptr, &now);
    for (const int other : {SIGTERM, SIGINT, SIGHUP}) {
      EXPECT_EQ(sigismember(&now.sa_mask, other), 1)
          << strsignal(number) << " lets in " << strsignal(other);
    }
  }
}

TEST(TerminationSignals, OneIgnoredAtStartStaysIgnored) {
  const Ignored nohup(SIGHUP);
  int closes = 0;
  {
    auto installed = TerminationSignals::install([&closes] { ++closes; });
    ASSERT_TRUE(installed.ok());
    std::raise(SIGHUP);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  }
  // Checked after the installed object is gone, so neither installing nor restoring may have
  // replaced SIG_IGN.
  EXPECT_EQ(closes, 0);
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST(TerminationSignals, TheDispositionsBeforeComeBackAfterwards) {
  {
    auto installed = TerminationSignals::install([] {});
  }
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << strsignal(number);
  }
}

}  // namespace
}  // namespace morvast_app
