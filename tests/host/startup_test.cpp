/*
 * Checks the steps of process start-up that can be tested without a window. The configuration is
 * built by a caller-supplied function on a thread of its own, and a failure to build it or to
 * create that thread must end the process with code 101. Those cases are death tests: gtest runs
 * the statement in a child process, then matches its exit code and its standard error. The
 * remaining tests feed plain values to the helpers that assemble the host's argument list and
 * screen URLs.
 */
#include "main/startup.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_set.hpp"
#include "host/qt/qt_host.hpp"
#include "host/qt/url_opener.hpp"

namespace morvast_app {
namespace {

TEST(ConfigThread, BuildsOnceOnItsOwnThreadWithAnEightMebibyteStack) {
  // The context keeps a pointer to this set, as the check on context.assets shows, so the set has
  // to outlive the context.
  const assets::AssetSet empty({}, {}, {});
  int builds = 0;
  std::size_t stack_bytes = 0;
  bool other_thread = false;
  char name[16] = {};
  const auto caller = std::this_thread::get_id();
  const config::Context context = startup::build_on_config_thread(
      [&](const assets::AssetSet& set) {
        // These measurements have to be taken inside the builder, because it is the only code here
        // that runs on the new thread. The locals can be read afterwards without a lock, since the
        // call returns only once it has the builder's result.
        ++builds;
        other_thread = std::this_thread::get_id() != caller;
        pthread_attr_t attributes;
        // This reads the attributes of the running thread, so the size is the one it really got.
        // The call fills the attribute object, which is why it is destroyed afterwards.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack_bytes);
        pthread_attr_destroy(&attributes);
        pthread_getname_np(pthread_self(), name, sizeof name);
        return config::generated_context(set);
      },
      empty);
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(stack_bytes, startup::kConfigStackBytes);
  // 8 * 1024 * 1024 = 8388608. The literal pins the constant itself, which the line before could
  // not notice changing.
  EXPECT_EQ(startup::kConfigStackBytes, 8388608u);
  EXPECT_STRNE(name, "");
  EXPECT_EQ(context.assets, &empty);
  EXPECT_EQ(context.main_window.label, "main");
}

TEST(ConfigThread, APanickingBuilderEndsTheProcessWith101) {
  const assets::AssetSet empty({}, {}, {});
  // The pattern wants the exception's own text first and the panic message after it; the group
  // between them lets other output, line breaks included, stand in the middle.
  EXPECT_EXIT(startup::build_on_config_thread(
                  [](const assets::AssetSet&) -> config::Context {
                    throw std::runtime_error("no configuration today");
                  },
                  empty),
              ::testing::ExitedWithCode(101),
              "no configuration today(.|\n)*generated context panicked during creation");
}

// Stands for the process's exit-time work (static destructors, exit handlers), which must not run
// while the task runtime's workers still use what it tears down.
void exit_work_ran() { std::_Exit(7); }

// The handler is registered in the child and ends it with 7. An ordinary exit(101) would run the
// handler and so report 7, which means that a status of 101 proves exit handlers were skipped.
TEST(ConfigThread, APanickingBuilderEndsTheProcessWithoutItsExitTimeWork) {
  const assets::AssetSet empty({}, {}, {});
  EXPECT_EXIT(
      {
        std::atexit(exit_work_ran);
        startup::build_on_config_thread(
            [](const assets::AssetSet&) -> config::Context { throw std::runtime_error("none"); },
            empty);
      },
      ::testing::ExitedWithCode(101), "generated context panicked during creation");
}

// Limits the address space to what is in use plus 1 MiB, so that no 8 MiB stack can be mapped.
void leave_no_room_for_a_stack() {
  std::ifstream status("/proc/self/status");
  std::string line;
  rlim_t in_use = 0;
  while (std::getline(status, line)) {
    // The number follows the seven characters of "VmSize:" and is in kB; stoull skips the blanks
    // before it and stops at the unit. "VmSize:  2048 kB" gives 2048 * 1024 = 2097152 bytes.
    if (line.rfind("VmSize:", 0) == 0) in_use = std::stoull(line.substr(7)) * 1024;
  }
  // Soft and hard limit are both lowered, which an unprivileged process cannot undo, so this
  // belongs in a death test's child only.
  const rlimit limit{in_use + (1 << 20), in_use + (1 << 20)};
  setrlimit(RLIMIT_AS, &limit);
}

TEST(ConfigThread, AThreadThatCannotBeCreatedEndsTheProcessWith101) {
  // A fresh process: a stack left over from an earlier test could be reused without mapping.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const assets::AssetSet empty({}, {}, {});
  EXPECT_EXIT(
      {
        leave_no_room_for_a_stack();
        startup::build_on_config_thread(config::generated_context, empty);
      },
      ::testing::ExitedWithCode(101), "unable to create thread with 8MiB stack: .+");
}

// Both switch strings carry doubled and outer blanks, so a split that produced empty arguments
// would fail the comparison.
TEST(HostArguments, PutXcbUnlessChosenThenTheSwitchesWithTheSandboxOneOnlyAsRoot) {
  using Arguments = std::vector<std::string>;
  struct Case {
    std::string name;
    bool as_root;
    // Null means the variable is unset. Set but empty counts the same, and only a real value such
    // as "wayland" drops the "-platform xcb" pair.
    const char* platform_variable;
    const char* inherited;
    Arguments expected;
  };
  const std::vector<Case> cases = {
      {"user, nothing chosen",
       false,
       nullptr,
       nullptr,
       {"morvast", "-platform", "xcb", "--webEngineArgs", "--a", "--b", "--process-per-site"}},
      {"root",
       true,
       nullptr,
       nullptr,
       {"morvast", "-platform", "xcb", "--webEngineArgs", "--a", "--b", "--process-per-site",
        "--no-sandbox"}},
      {"platform variable empty",
       false,
       "",
       nullptr,
       {"morvast", "-platform", "xcb", "--webEngineArgs", "--a", "--b", "--process-per-site"}},
      {"platform chosen by the user",
       false,
       "wayland",
       nullptr,
       {"morvast", "--webEngineArgs", "--a", "--b", "--process-per-site"}},
      {"switches the user asked for come last",
       true,
       nullptr,
       " --c  --d=1 ",
       {"morvast", "-platform", "xcb", "--webEngineArgs", "--a", "--b", "--process-per-site",
        "--no-sandbox", "--c", "--d=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::qt::host_arguments(" --a  --b ", c.as_root, c.platform_variable, c.inherited),
              c.expected);
  }
}

// The refused inputs cover the empty string, text that starts like a command-line option, paths
// without a scheme and a host whose bracket is never closed.
TEST(UrlOpener, RefusesWhatIsNoAbsoluteUrl) {
  for (const std::string url :
       {"", "-d https://x", "relative/path", "/etc/passwd", "http://[::1"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(host::qt::check_openable(url).ok());
  }
  // The scheme need not be a web one: mail and application links pass as well.
  for (const std::string url : {"https://morvast.app/terms", "mailto:a@b.c", "steam://open/x"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(host::qt::check_openable(url).ok());
  }
}

}  // namespace
}  // namespace morvast_app
