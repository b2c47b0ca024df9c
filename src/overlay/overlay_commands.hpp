#pragma once
// bind_overlay and sync_overlay: the overlay page hands over its channel, the main page its roster.
#include "host/dispatcher.hpp"
#include "host/host.hpp"
#include "overlay/overlay_state.hpp"

namespace morvast_app::overlay {

// From the "overlay" window only: stores the channel and pushes the roster over it at once.
CommandResult bind_overlay(const host::Window& window, Overlay& state,
                           host::PageChannelPtr channel);

// From the "main" window only, with at most 10 entries: replaces the roster, pushes it while the
// overlay is shown, and wakes the overlay thread when the roster turns empty or non-empty.
CommandResult sync_overlay(const host::Window& window, Overlay& state, Json players);

// Adds both as sync commands; they find the roster in the host's managed state.
Result<void> register_commands(host::Dispatcher& dispatcher);

}  // namespace morvast_app::overlay
