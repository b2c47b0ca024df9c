#pragma once
// Registers the voice endpoint command with the dispatcher.
#include "base/result.hpp"
#include "host/dispatcher.hpp"

namespace morvast_app::pilot {

// Adds `voice_endpoint` (async, no arguments) using the process-wide cell and the build settings.
Result<void> register_commands(host::Dispatcher& dispatcher);

}  // namespace morvast_app::pilot
