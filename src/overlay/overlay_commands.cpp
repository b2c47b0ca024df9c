/*
 * Carries the roster from the main page to the overlay page through the shared Overlay state. The
 * two run functions take a call apart and pass it to bind_overlay or sync_overlay, which change
 * the state under its lock. A sync pushes at once only while the overlay is shown; otherwise the
 * roster waits in the state until the overlay thread shows the window or a bind pushes it.
 */
#include "overlay/overlay_commands.hpp"

#include <utility>

#include "host/bridge.hpp"

namespace morvast_app::overlay {
namespace {

Result<std::shared_ptr<Overlay>> managed_roster(const host::App& app, const bridge::Call& call) {
  auto state = app.state().get<Overlay>();
  if (!state) return Error{"state not managed for field `state` on command `" + call.name + "`"};
  return state;
}

CommandResult run_bind(host::App& app, const bridge::Call& call) {
  const auto state = managed_roster(app, call);
  if (!state) return state.error();
  auto channel = bridge::arg_channel(call, "channel");
  if (!channel) return channel.error();
  if (!call.window) return Json(nullptr);
  return bind_overlay(*call.window, *state.value(), std::move(channel).value());
}

CommandResult run_sync(host::App& app, const bridge::Call& call) {
  const auto state = managed_roster(app, call);
  if (!state) return state.error();
  auto players = bridge::arg_array(call, "players");
  if (!players) return players.error();
  if (!call.window) return Json(nullptr);
  return sync_overlay(*call.window, *state.value(), std::move(players).value());
}

}  // namespace

void push_roster_locked(const Overlay& overlay) {
  if (!overlay.channel) return;
  // The replace handler turns invalid UTF-8 in an entry into U+FFFD; the default one would throw.
  const std::string message = overlay.players.dump(-1, ' ', false, Json::error_handler_t::replace);
  (void)overlay.channel->send(message);
}

CommandResult bind_overlay(const host::Window& window, Overlay& state,
                           host::PageChannelPtr channel) {
  if (window.label() != "overlay") return Json(nullptr);
  // Storing and pushing under one lock keeps a sync from slipping in between.
  const std::lock_guard lock(state.lock);
  state.channel = std::move(channel);
  push_roster_locked(state);
  return Json(nullptr);
}

CommandResult sync_overlay(const host::Window& window, Overlay& state, Json players) {
  if (window.label() != "main" || !players.is_array() || players.size() > kMaxPlayers) {
    return Json(nullptr);
  }
  const std::lock_guard lock(state.lock);
  // Read before the move below replaces the roster. Going from 3 players to 5 wakes nobody; going
  // from 0 to 3 ends the thread's wait for a roster.
  const bool was_empty = state.players.empty();
  const bool now_empty = players.empty();
  state.players = std::move(players);
  if (state.shown) push_roster_locked(state);
  if (was_empty != now_empty) state.wake.notify_one();
  return Json(nullptr);
}

Result<void> register_commands(host::Dispatcher& dispatcher) {
  if (auto added = dispatcher.add("bind_overlay", host::sync_command(run_bind)); !added)
    return added;
  return dispatcher.add("sync_overlay", host::sync_command(run_sync));
}

}  // namespace morvast_app::overlay
