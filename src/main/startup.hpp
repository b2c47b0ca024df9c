#pragma once
// Process start-up: assembles the host, builds the packaged configuration on its own thread and
// runs the host. Every start-up failure ends the process with exit code 101.
#include <functional>
#include <string_view>

#include "config/generated_context.hpp"
#include "host/dispatcher.hpp"
#include "host/host_hooks.hpp"

namespace morvast_app::startup {

inline constexpr int kFailureExitCode = 101;
inline constexpr std::size_t kConfigStackBytes = 8 * 1024 * 1024;

using ContextBuilder = std::function<config::Context(const assets::AssetSet&)>;

// What differs between the program and its start-up probes; the program passes the real ones.
struct Assembly {
  ContextBuilder build_context;
  host::SetupHook setup;
  const assets::AssetSet& assets;
  // Commands beyond the program's own (start-up probes); empty for the program.
  std::function<Result<void>(host::Dispatcher&)> more_commands = {};
};

// Writes a panic report for the calling thread to standard error and ends the process (101).
[[noreturn]] void panic(std::string_view message);

// Runs the builder once on a new thread with an 8 MiB stack and returns what it built. A builder
// that throws has its report written and the process ended with 101.
config::Context build_on_config_thread(const ContextBuilder& build, const assets::AssetSet& assets);

// The whole start-up; returns the exit code of a normal end.
int run(const Assembly& assembly);

}  // namespace morvast_app::startup
