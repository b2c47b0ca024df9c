#include "main/startup.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "host/dispatcher.hpp"
#include "host/qt/qt_host.hpp"
#include "host/qt/url_opener.hpp"
#include "main/app_commands.hpp"
#include "main/steam/steam_commands.hpp"
#include "overlay/overlay_commands.hpp"
#include "overlay/overlay_window.hpp"
#include "pilot/endpoint.hpp"
#include "pilot/pilot_commands.hpp"
#include "runtime/task_runtime.hpp"

namespace morvast_app::startup {
namespace {

constexpr const char* kConfigThreadName = "generated-ctx";

std::string thread_name() {
  if (gettid() == getpid()) return "main";
  char name[16] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return "<unnamed>";
  return name;
}

void report_panic(std::string_view message) {
  std::fprintf(stderr, "thread '%s' panicked:\n%.*s\n", thread_name().c_str(),
               static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

struct ConfigJob {
  const ContextBuilder& build;
  const assets::AssetSet& assets;
  std::optional<config::Context> context;
  bool panicked = false;
};

void* config_thread_main(void* raw) {
  auto& job = *static_cast<ConfigJob*>(raw);
  pthread_setname_np(pthread_self(), kConfigThreadName);
  try {
    job.context = job.build(job.assets);
  } catch (const std::exception& error) {
    report_panic(error.what());
    job.panicked = true;
  } catch (...) {
    report_panic("Box<dyn Any>");
    job.panicked = true;
  }
  return nullptr;
}

}  // namespace

// Ends at once: a panic may come from inside the host while it starts, where nothing is safe to
// tear down any more.
void panic(std::string_view message) {
  report_panic(message);
  std::_Exit(kFailureExitCode);
}

config::Context build_on_config_thread(const ContextBuilder& build,
                                       const assets::AssetSet& assets) {
  ConfigJob job{build, assets, std::nullopt, false};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failure = pthread_attr_setstacksize(&attributes, kConfigStackBytes);
  pthread_t thread{};
  if (failure == 0) failure = pthread_create(&thread, &attributes, config_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (failure != 0) {
    panic(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failure) +
          " (os error " + std::to_string(failure) + ")");
  }
  pthread_join(thread, nullptr);
  if (job.panicked || !job.context) {
    std::fputs("the generated context panicked during creation\n", stderr);
    std::fflush(stderr);
    // As the panic path: the task runtime's workers run, so no exit-time work may tear down
    // what they use.
    std::_Exit(kFailureExitCode);
  }
  return std::move(*job.context);
}

int run(const Assembly& assembly) {
  host::qt::Builder builder;

  // The overlay roster: the one managed state, registered here and only here.
  const auto roster = std::make_shared<overlay::Overlay>();
  if (auto managed = builder.manage(roster); !managed) panic(managed.error());

  // The setup hook (the overlay's setup, main.cpp) runs once the main window exists.
  builder.setup(assembly.setup);

  builder.opener(std::make_unique<host::qt::DesktopUrlOpener>());

  // Stopped by the host before its windows and its app go, so that neither the overlay thread nor
  // a task outlives what it uses.
  std::optional<runtime::TaskRuntime> tasks(std::in_place);
  runtime::TaskRuntime& runtime = *tasks;
  builder.before_teardown([&tasks, roster] {
    overlay::stop_following(*roster);
    tasks.reset();
  });
  // The close waits for what the pages' page-hide work sent through the proxy (a room's leave).
  builder.close_waits_for(
      [&runtime] { return pilot::sending_pilot_connections(runtime.executor()) > 0; });
  host::Dispatcher dispatcher(runtime);
  using Registration = Result<void> (*)(host::Dispatcher&);
  const Registration registrations[] = {&app_commands::register_commands, &pilot::register_commands,
                                        &steam::register_commands, &overlay::register_commands};
  for (const Registration register_commands : registrations) {
    if (auto added = register_commands(dispatcher); !added) panic(added.error());
  }
  if (assembly.more_commands) {
    if (auto added = assembly.more_commands(dispatcher); !added) panic(added.error());
  }
  builder.invoke_handler([&dispatcher](host::App& app, bridge::Call call) {
    return dispatcher.dispatch(app, std::move(call));
  });

  config::Context context = build_on_config_thread(assembly.build_context, assembly.assets);

  const auto startup_failed = [](const std::string& error) {
    panic("MORVAST startup failed: " + error);
  };
  if (auto ran = std::move(builder).run(std::move(context), startup_failed); !ran) {
    startup_failed(ran.error());
  }
  return 0;
}

}  // namespace morvast_app::startup
