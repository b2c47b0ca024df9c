#pragma once
// Registers the voice endpoint command with the dispatcher.
#include "host/result.hpp"
#include "main/dispatcher.hpp"
#include "runtime/task_runtime.hpp"

namespace morvast_app {

// Adds `voice_endpoint` (async, no arguments) using the process-wide cell and the build settings.
Result<void> register_pilot_commands(Dispatcher& dispatcher, runtime::TaskRuntime& runtime);

}  // namespace morvast_app
