// The desktop opener's parts: its verdict from how xdg-open ended within the wait, the child
// started detached with nothing of ours beyond standard input, output and error, the environment
// it gets, and the thread that starts openers and reaps those that outlive their wait.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/desktop/child_process.hpp"
#include "host/desktop/environment.hpp"
#include "host/desktop/opener_thread.hpp"
#include "host/desktop/opener_verdict.hpp"
#include "support/table_rows.hpp"

namespace morvast_app::host::desktop {
namespace {

using namespace std::chrono_literals;
using How = ChildEnd::How;

constexpr const char* kUrl = "steam://friends/message/76561197960287930";

struct VerdictCase {
  const char* name;
  // Empty when the program was still running at the end of the wait, which the verdict counts as
  // success.
  std::optional<ChildEnd> end;
  const char* error;  // none: success
};

const char* how_text(const std::optional<ChildEnd>& end) {
  if (!end) return "running";
  switch (end->how) {
    case How::exited:
      return "exited";
    case How::signalled:
      return "signalled";
    case How::unknown:
      return "unknown";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "?";
}

void PrintTo(const VerdictCase& row, std::ostream* out) {
  table_rows::print_row(out, row.name,
                        {{"end", how_text(row.end)},
                         {"code", row.end ? row.end->code : 0},
                         {"error", row.error ? row.error : "(none)"}});
}

class OpenerVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(OpenerVerdict, ReadsTheEnd) {
  const VerdictCase& c = GetParam();
  const Result<void> verdict = opener_verdict(kUrl, c.end);
  if (!c.error) {
    EXPECT_TRUE(verdict.ok()) << verdict.error();
    return;
  }
  // Stops here on an unexpected success, since the next line reads an error that would not exist.
  ASSERT_FALSE(verdict.ok());
  EXPECT_EQ(verdict.error(), std::string("Failed to open URL ") + kUrl + ": " + c.error);
}

// Only a child still running or one that exited with 0 is a success. Statuses 3 and 4 carry an
// explanation, while 127 shows that other statuses are reported by number alone. For an unknown
// end the code is an errno value, so ECHILD appears as its system text, "No child processes".
INSTANTIATE_TEST_SUITE_P(
    Table, OpenerVerdict,
    ::testing::Values(
        VerdictCase{"still_running_has_taken_it", std::nullopt, nullptr},
        VerdictCase{"status_0", ChildEnd{How::exited, 0}, nullptr},
        VerdictCase{"status_3_no_method", ChildEnd{How::exited, 3},
                    "xdg-open ended with status 3 (no program can open it)"},
        VerdictCase{"status_4_action_failed", ChildEnd{How::exited, 4},
                    "xdg-open ended with status 4 (the program that opens it failed)"},
        VerdictCase{"an_undocumented_status", ChildEnd{How::exited, 127},
                    "xdg-open ended with status 127"},
        VerdictCase{"ended_by_a_signal", ChildEnd{How::signalled, 9},
                    "xdg-open was ended by signal 9"},
        VerdictCase{"an_end_reaped_elsewhere_is_no_success", ChildEnd{How::unknown, ECHILD},
                    "how xdg-open ended cannot be read (No child processes)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Schemes compare without case, as "HTTP" shows. Everything tried here except the two web schemes
// needs a registered program, and no_handler_for builds the message for when there is none.
TEST(OpenerSchemes, OnlyWebAddressesGoWithoutARegisteredProgram) {
  EXPECT_FALSE(needs_registered_handler("https"));
  EXPECT_FALSE(needs_registered_handler("HTTP"));
  EXPECT_TRUE(needs_registered_handler("steam"));
  EXPECT_TRUE(needs_registered_handler("mailto"));
  EXPECT_EQ(no_handler_for(kUrl, "steam"),
            std::string("Failed to open URL ") + kUrl + ": no program is set to open steam: links");
}

struct EnvironmentCase {
  const char* name;
  std::vector<std::string> at_start;
  std::vector<std::string> passed;
};

void PrintTo(const EnvironmentCase& row, std::ostream* out) {
  // Prints just the number of entries; the entries themselves show up when the comparison fails.
  table_rows::print_row(out, row.name, {{"entries", row.at_start.size()}});
}

class StartedProgramsEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(StartedProgramsEnvironment, IsTheUsersWithoutOurEnginesOwn) {
  EXPECT_EQ(for_started_programs(Environment{GetParam().at_start}).entries, GetParam().passed);
}

// Dropped variables are matched by their whole name and with case. QTWEBENGINE_REMOTE_DEBUGGING
// goes, but the same name with _X added stays, and so does FORCE_S3TC_ENABLE in capitals.
// QTWEBENGINE_DISABLE_SANDBOX passes too, so the prefix alone removes nothing. What remains keeps
// its order, including variables set to nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, StartedProgramsEnvironment,
    ::testing::Values(
        EnvironmentCase{"the_users_variables_pass_in_order",
                        {"HOME=/home/lera", "PATH=/usr/bin", "LANG=ru_RU.UTF-8", "EMPTY="},
                        {"HOME=/home/lera", "PATH=/usr/bin", "LANG=ru_RU.UTF-8", "EMPTY="}},
        EnvironmentCase{"the_debugging_port_stays_ours",
                        {"QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:9222", "HOME=/home/lera"},
                        {"HOME=/home/lera"}},
        EnvironmentCase{"the_engine_switches_and_driver_setting_stay_ours",
                        {"QTWEBENGINE_CHROMIUM_FLAGS=--x", "force_s3tc_enable=true", "TERM=xterm"},
                        {"TERM=xterm"}},
        EnvironmentCase{"the_start_up_notices_were_for_our_window",
                        {"DESKTOP_STARTUP_ID=launcher-1_TIME0", "XDG_ACTIVATION_TOKEN=t", "A=1"},
                        {"A=1"}},
        EnvironmentCase{"names_match_whole_and_with_case",
                        {"QTWEBENGINE_REMOTE_DEBUGGING_X=1", "FORCE_S3TC_ENABLE=true",
                         "QTWEBENGINE_DISABLE_SANDBOX=1"},
                        {"QTWEBENGINE_REMOTE_DEBUGGING_X=1", "FORCE_S3TC_ENABLE=true",
                         "QTWEBENGINE_DISABLE_SANDBOX=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry splits at its first "=", so "A=b=c" gives "b=c". The name must match in full: "HOM"
// finds neither HOME nor HOMEDIR. An entry with no "=" and one with nothing after it both count as
// not set.
TEST(Environment, AValueIsThereWhenSetAndNotEmpty) {
  const Environment environment{{"HOME=/home/lera", "EMPTY=", "HOMEDIR=/x", "BARE", "A=b=c"}};
  EXPECT_EQ(environment.value("HOME"), "/home/lera");
  EXPECT_EQ(environment.value("A"), "b=c");
  EXPECT_EQ(environment.value("EMPTY"), std::nullopt);
  EXPECT_EQ(environment.value("BARE"), std::nullopt);
  EXPECT_EQ(environment.value("HOM"), std::nullopt);
  EXPECT_EQ(environment.value("XDG_DATA_HOME"), std::nullopt);
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The process id keeps test runs going on at the same time out of each other's files. Within one
// run the same `what` gives the same path, so each use needs its own word.
std::filesystem::path scratch(const std::string& what) {
  return std::filesystem::temp_directory_path() /
         ("morvast-" + what + "-" + std::to_string(getpid()));
}

// The child sees nothing but these entries, so PATH has to be here for the shell to find ls, cat
// and env.
const std::vector<std::string> kPlainEnvironment{"PATH=/usr/bin:/bin"};

TEST(ChildProcess, StartsWithOnlyTheStandardDescriptors) {
  // A descriptor without close-on-exec, as a socket made by a library that sets none would be.
  int leaky[2];
  // pipe() sets no close-on-exec flag, so both ends would pass into the child unless start() keeps
  // them out.
  ASSERT_EQ(pipe(leaky), 0);
  const auto listing = scratch("child-fds");
  // $$ is the shell's own process id, so ls lists the descriptors of the shell that was started
  // and not its own.
  auto child = ChildProcess::start("/bin/sh", {"-c", "ls /proc/$$/fd > '" + listing.string() + "'"},
                                   kPlainEnvironment);
  ASSERT_TRUE(child.ok()) << child.error();
  const auto end = child.value().wait_for(5s);
  // The ends stay open until the child is done, so they were there to be inherited throughout its
  // start.
  close(leaky[0]);
  close(leaky[1]);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->how, How::exited);
  EXPECT_EQ(end->code, 0);
  // The shell's own script descriptors are close-on-exec and above 9; ours would sit at 3 and 4.
  std::istringstream numbers(read_all(listing));
  std::filesystem::remove(listing);
  for (int fd; numbers >> fd;) EXPECT_TRUE(fd <= 2 || fd >= 10) << "descriptor " << fd << " open";
}

// A /proc status line's mask ("SigIgn:\t0000000000001000").
std::uint64_t mask_of(const std::string& status, const std::string& name) {
  // The leading newline ties the name to the start of a line. For "SigIgn" the match "\nSigIgn:"
  // is 6 + 2 characters long, so parsing starts at the tab, which stoull skips before it reads the
  // hex digits.
  const auto at = status.find("\n" + name + ":");
  // All bits set, so a missing line fails the checks that expect zero instead of passing them.
  if (at == std::string::npos) return ~0ull;
  return std::stoull(status.substr(at + name.size() + 2), nullptr, 16);
}

// Our SIGPIPE ignored and SIGUSR1 blocked, as the engine's threads have them, for one test.
class OurSignals {
 public:
  // An ignored signal and a blocked one both survive exec, so a child would start with them unless
  // they are reset. The handler is process-wide, while the mask belongs to the calling thread; the
  // object must therefore be destroyed on the thread that made it.
  OurSignals() {
    previous_pipe_ = signal(SIGPIPE, SIG_IGN);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask_);
  }
  ~OurSignals() {
    signal(SIGPIPE, previous_pipe_);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  // Not copyable, as a copy would restore the old handler and mask a second time, possibly in the
  // middle of another scope.
  OurSignals(const OurSignals&) = delete;
  OurSignals& operator=(const OurSignals&) = delete;

 private:
  sighandler_t previous_pipe_;
  sigset_t previous_mask_{};
};

TEST(ChildProcess, StartsDetachedWithDefaultSignalsAndOnlyTheEnvironmentItIsGiven) {
  // A marker in our own environment that is absent from the list given to the child; finding it in
  // the child's output would mean the environment was inherited.
  ASSERT_EQ(setenv("MORVAST_TEST_OURS_ONLY", "1", 1), 0);
  const auto state = scratch("child-state");
  const auto environment = scratch("child-environment");
  std::optional<ChildEnd> end;
  pid_t child_pid = -1;
  {
    // In force while the child starts, and undone at the end of this block, before any of the
    // checks on what the child wrote.
    const OurSignals ours;
    auto child =
        ChildProcess::start("/bin/sh",
                            {"-c", "cat /proc/$$/stat /proc/$$/status > '" + state.string() +
                                       "'; env > '" + environment.string() + "'"},
                            {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
    ASSERT_TRUE(child.ok()) << child.error();
    child_pid = child.value().pid();
    end = child.value().wait_for(5s);
  }
  unsetenv("MORVAST_TEST_OURS_ONLY");
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->code, 0);

  const std::string text = read_all(state);
  std::filesystem::remove(state);
  // The stat line's fields after the name: state, parent, process group, session.
  std::istringstream fields(text.substr(text.find(')') + 2));
  std::string run_state;
  long parent = 0, group = 0, session = 0;
  fields >> run_state >> parent >> group >> session;
  // The child hangs directly under this process, which is what lets us wait for it even though its
  // session is separate.
  EXPECT_EQ(parent, getpid());
  // The leader of a new session has its own process id as both session and group id, so both must
  // equal child_pid.
  EXPECT_EQ(session, child_pid) << "a session of its own";
  EXPECT_EQ(group, child_pid);
  EXPECT_NE(session, getsid(0));
  EXPECT_NE(group, getpgrp());
  // Signal n is bit n - 1, so SIGPIPE (13) shows as 0x1000. The mask keeps bits 0 to 30, signals 1
  // to 31, and leaves the real-time signals above them out of the check.
  EXPECT_EQ(mask_of(text, "SigIgn") & ((1ull << 31) - 1), 0u)
      << "the standard signals at their defaults";
  EXPECT_EQ(mask_of(text, "SigBlk"), 0u) << "no signal blocked";

  const std::string variables = read_all(environment);
  std::filesystem::remove(environment);
  EXPECT_NE(variables.find("LANG=C.UTF-8\n"), std::string::npos) << variables;
  EXPECT_EQ(variables.find("MORVAST_TEST_OURS_ONLY"), std::string::npos) << variables;
}

TEST(ChildProcess, AnswersTheStatusWithinTheWaitAndNothingWhileRunning) {
  auto failing = ChildProcess::start("/bin/sh", {"-c", "exit 3"}, kPlainEnvironment);
  ASSERT_TRUE(failing.ok());
  const auto failed = failing.value().wait_for(5s);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->how, How::exited);
  EXPECT_EQ(failed->code, 3);

  auto lasting = ChildProcess::start("/bin/sleep", {"0.5"}, kPlainEnvironment);
  ASSERT_TRUE(lasting.ok());
  const auto started = std::chrono::steady_clock::now();
  // 60 ms is far less than the half second the child sleeps, so the wait has to run out with no
  // answer.
  EXPECT_FALSE(lasting.value().wait_for(60ms).has_value());
  // The bound lies below the child's 500 ms, so a wait that really lasted until the child ended
  // would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 400ms);
  // A wait that ran out does not use the child up: a second one on the same object still gets its
  // end.
  const auto ended = lasting.value().wait_for(5s);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 0);
}

TEST(ChildProcess, AnEndReapedElsewhereIsNoSuccess) {
  auto failing = ChildProcess::start("/bin/sh", {"-c", "exit 3"}, kPlainEnvironment);
  ASSERT_TRUE(failing.ok());
  siginfo_t info{};
  // Without WNOWAIT this call collects the child, so its status 3 is gone before wait_for asks.
  // wait_for then has to answer with an unknown end and ECHILD, not with a made-up exit code.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(failing.value().pid()), &info, WEXITED), 0);
  const auto end = failing.value().wait_for(5s);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->how, How::unknown);
  EXPECT_EQ(end->code, ECHILD);
}

TEST(ChildProcess, AProgramThatCannotStartIsAnError) {
  // The failure to run the file comes back from start() itself and not later as an exit status.
  EXPECT_FALSE(
      ChildProcess::start("/nonexistent/xdg-open", {"https://example.com/"}, kPlainEnvironment)
          .ok());
}

TEST(OpenerThread, RunsTheJobsInOrderOffTheCallingThreadAndThoseLeftBeforeItStops) {
  std::vector<int> order;
  std::atomic<bool> on_caller = false;
  const auto caller = std::this_thread::get_id();
  {
    // The inner scope ends the thread before `order` is read. The vector has no lock: only the
    // jobs write to it, one after another, and the test looks at it once they are over.
    OpenerThread thread;
    for (int n = 0; n < 3; ++n) {
      thread.post([n, &order, &on_caller, caller]() -> std::optional<ChildProcess> {
        if (std::this_thread::get_id() == caller) on_caller = true;
        // The delay makes it likely that jobs are still queued when the scope closes, so the
        // destructor has to run them rather than drop them.
        std::this_thread::sleep_for(10ms);
        order.push_back(n);
        return std::nullopt;
      });
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(on_caller);
}

// Whether our child `pid` is still there to reap (a zombie, or running), without reaping it.
enum class Child { running, zombie, gone };
Child child_state(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves an ended child as it was, so the probe does not do the reaping under test. With
  // WNOHANG a running child also gives 0 but leaves si_pid at 0, which is why the result alone
  // cannot tell running from zombie.
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return Child::gone;
  }
  return info.si_pid == pid ? Child::zombie : Child::running;
}

TEST(OpenerThread, ReapsAChildThatOutlivesItsJobWhenItEnds) {
  OpenerThread thread;
  std::promise<pid_t> started;
  thread.post([&started]() -> std::optional<ChildProcess> {
    auto child = ChildProcess::start("/bin/sh", {"-c", "sleep 0.3; exit 3"}, kPlainEnvironment);
    if (!child) {
      // Sets a value on failure as well, so the test stops at its check for a positive id instead
      // of waiting out its time.
      started.set_value(-1);
      return std::nullopt;
    }
    started.set_value(child.value().pid());
    // Returning the child hands it to the opener thread, which now has to reap it, as the job
    // itself never waits for it.
    return std::move(child).value();
  });
  auto pid = started.get_future();
  ASSERT_EQ(pid.wait_for(5s), std::future_status::ready);
  const pid_t child = pid.get();
  ASSERT_GT(child, 0);
  // Gone soon after it ends; a zombie for a whole second means no one reaps it.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Set when the child is first seen as a zombie. A short zombie phase between its end and the
  // reaping is normal, so only one lasting over a second fails.
  std::optional<std::chrono::steady_clock::time_point> zombie_since;
  for (Child state = child_state(child); state != Child::gone; state = child_state(child)) {
    const auto now = std::chrono::steady_clock::now();
    if (state == Child::zombie && !zombie_since) zombie_since = now;
    ASSERT_FALSE(zombie_since && now - *zombie_since > 1s) << "left a zombie";
    ASSERT_LT(now, deadline) << "the child never ended";
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace
}  // namespace morvast_app::host::desktop
