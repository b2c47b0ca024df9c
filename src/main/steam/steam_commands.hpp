#pragma once
// Registers the eight Steam commands with the dispatcher. The dispatcher spawns the four
// fetching commands as tasks on the runtime; each task checks its arguments and hands the
// blocking fetch to a thread of its own, so a slow or stalled site never holds a runtime worker.
// Once the dispatcher and every task holding these commands are gone, fetches still running are
// cancelled and their threads joined.
#include "base/result.hpp"
#include "host/dispatcher.hpp"
#include "main/steam/steam_sites.hpp"

namespace morvast_app::steam {

// Against the Steam sites of the build settings.
Result<void> register_commands(host::Dispatcher& dispatcher);

// Against the given sites (tests point these at a local double).
Result<void> register_commands(host::Dispatcher& dispatcher, SteamSites sites);

}  // namespace morvast_app::steam
