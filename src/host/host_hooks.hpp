#pragma once
// What start-up hands to the host: the setup hook and the command handler.
#include <functional>

#include "base/result.hpp"
#include "host/bridge.hpp"
#include "host/host.hpp"

namespace morvast_app::host {

// Called once, on the host's thread, after the windows of the configuration exist.
using SetupHook = std::function<Result<void>(App&)>;

// Called once per page call; answers whether it knew the name. An unknown call stays unanswered
// for the host to reject with its own text.
using CommandHandler = std::function<bool(App&, bridge::Call)>;

}  // namespace morvast_app::host
