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
    std::raise(number);
    EXPECT_EQ(closes, 0) << "the handler itself only notes the signal";
    EXPECT_TRUE(pump_until([&closes] { return closes == 1; })) << strsignal(number);
  }
}

TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto installed = TerminationSignals::install([] {});
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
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
