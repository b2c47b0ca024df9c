// The desktop opener's parts: its verdict from how xdg-open ended within the wait, and the child
// started with nothing of ours beyond standard input, output and error.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/desktop/child_process.hpp"
#include "host/desktop/opener_verdict.hpp"

namespace morvast_app::host::desktop {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUrl = "steam://friends/message/76561197960287930";

struct VerdictCase {
  const char* name;
  std::optional<ChildEnd> end;
  const char* error;  // none: success
};

class OpenerVerdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(OpenerVerdict, ReadsTheEnd) {
  const VerdictCase& c = GetParam();
  const Result<void> verdict = opener_verdict(kUrl, c.end);
  if (!c.error) {
    EXPECT_TRUE(verdict.ok()) << verdict.error();
    return;
  }
  ASSERT_FALSE(verdict.ok());
  EXPECT_EQ(verdict.error(), std::string("Failed to open URL ") + kUrl + ": " + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenerVerdict,
    ::testing::Values(
        VerdictCase{"still_running_has_taken_it", std::nullopt, nullptr},
        VerdictCase{"status_0", ChildEnd{true, 0}, nullptr},
        VerdictCase{"status_3_no_method", ChildEnd{true, 3},
                    "xdg-open ended with status 3 (no program can open it)"},
        VerdictCase{"status_4_action_failed", ChildEnd{true, 4},
                    "xdg-open ended with status 4 (the program that opens it failed)"},
        VerdictCase{"an_undocumented_status", ChildEnd{true, 127},
                    "xdg-open ended with status 127"},
        VerdictCase{"ended_by_a_signal", ChildEnd{false, 9}, "xdg-open was ended by signal 9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenerSchemes, OnlyWebAddressesGoWithoutARegisteredProgram) {
  EXPECT_FALSE(needs_registered_handler("https"));
  EXPECT_FALSE(needs_registered_handler("HTTP"));
  EXPECT_TRUE(needs_registered_handler("steam"));
  EXPECT_TRUE(needs_registered_handler("mailto"));
  EXPECT_EQ(no_handler_for(kUrl, "steam"),
            std::string("Failed to open URL ") + kUrl + ": no program is set to open steam: links");
}

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ChildProcess, StartsWithOnlyTheStandardDescriptors) {
  // A descriptor without close-on-exec, as a socket made by a library that sets none would be.
  int leaky[2];
  ASSERT_EQ(pipe(leaky), 0);
  const auto listing =
      std::filesystem::temp_directory_path() / ("morvast-child-fds-" + std::to_string(getpid()));
  auto child =
      ChildProcess::start("/bin/sh", {"-c", "ls /proc/$$/fd > '" + listing.string() + "'"});
  ASSERT_TRUE(child.ok()) << child.error();
  const auto end = child.value().wait_for(5s);
  close(leaky[0]);
  close(leaky[1]);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->code, 0);
  // The shell's own script descriptors are close-on-exec and above 9; ours would sit at 3 and 4.
  std::istringstream numbers(read_all(listing));
  std::filesystem::remove(listing);
  for (int fd; numbers >> fd;) EXPECT_TRUE(fd <= 2 || fd >= 10) << "descriptor " << fd << " open";
}

TEST(ChildProcess, AnswersTheStatusWithinTheWaitAndNothingWhileRunning) {
  auto failing = ChildProcess::start("/bin/sh", {"-c", "exit 3"});
  ASSERT_TRUE(failing.ok());
  const auto failed = failing.value().wait_for(5s);
  ASSERT_TRUE(failed.has_value());
  EXPECT_TRUE(failed->exited);
  EXPECT_EQ(failed->code, 3);

  auto lasting = ChildProcess::start("/bin/sleep", {"0.5"});
  ASSERT_TRUE(lasting.ok());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(lasting.value().wait_for(60ms).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 400ms);
  const auto ended = lasting.value().wait_for(5s);
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(ended->code, 0);
}

TEST(ChildProcess, AProgramThatCannotStartIsAnError) {
  EXPECT_FALSE(ChildProcess::start("/nonexistent/xdg-open", {"https://example.com/"}).ok());
}

}  // namespace
}  // namespace morvast_app::host::desktop
