#include "main/startup.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

#include <thread>

#include "assets/asset_set.hpp"
#include "host/qt/qt_host.hpp"
#include "host/qt/url_opener.hpp"

namespace morvast_app {
namespace {

TEST(ConfigThread, BuildsOnceOnItsOwnThreadWithAnEightMebibyteStack) {
  const assets::AssetSet empty({}, {}, {});
  int builds = 0;
  std::size_t stack_bytes = 0;
  bool other_thread = false;
  char name[16] = {};
  const auto caller = std::this_thread::get_id();
  const config::Context context = startup::build_on_config_thread(
      [&](const assets::AssetSet& set) {
        ++builds;
        other_thread = std::this_thread::get_id() != caller;
        pthread_attr_t attributes;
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
  EXPECT_EQ(startup::kConfigStackBytes, 8388608u);
  EXPECT_STRNE(name, "");
  EXPECT_EQ(context.assets, &empty);
  EXPECT_EQ(context.main_window.label, "main");
}

TEST(ConfigThread, APanickingBuilderEndsTheProcessWith101) {
  const assets::AssetSet empty({}, {}, {});
  EXPECT_EXIT(startup::build_on_config_thread(
                  [](const assets::AssetSet&) -> config::Context {
                    throw std::runtime_error("no configuration today");
                  },
                  empty),
              ::testing::ExitedWithCode(101),
              "no configuration today(.|\n)*generated context panicked during creation");
}

TEST(EngineFlags, AddTheSandboxSwitchOnlyAsRootAndKeepInheritedFlags) {
  EXPECT_EQ(host::qt::engine_flags("--a --b", false, nullptr), "--a --b");
  EXPECT_EQ(host::qt::engine_flags("--a --b", true, nullptr), "--a --b --no-sandbox");
  EXPECT_EQ(host::qt::engine_flags("--a", false, ""), "--a");
  EXPECT_EQ(host::qt::engine_flags("--a", false, "--c"), "--a --c");
}

TEST(UrlOpener, RefusesWhatIsNoAbsoluteUrl) {
  for (const std::string url :
       {"", "-d https://x", "relative/path", "/etc/passwd", "http://[::1"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(host::qt::check_openable(url).ok());
  }
  for (const std::string url : {"https://morvast.app/terms", "mailto:a@b.c", "steam://open/x"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(host::qt::check_openable(url).ok());
  }
}

}  // namespace
}  // namespace morvast_app
