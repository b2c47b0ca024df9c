/*
 * Runs the overlay window on a thread of its own. overlay_setup starts that thread,
 * overlay_follow_loop asks game_window_check in each pass where the overlay belongs and shows,
 * moves or hides the window to match, and stop_following ends it. The thread shares the roster and
 * its flags with the command handlers under one lock, which it lets go around window calls. The
 * window is built at the first placement, so a run without one never makes it.
 */
#include "overlay/overlay_window.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

namespace morvast_app::overlay {
namespace {

constexpr int kBaseWidth = 100;
constexpr int kBaseHeight = 640;
constexpr std::int64_t kHeightCapPercent = 84;
constexpr std::int64_t kCentrePercent = 45;

std::int32_t saturate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t to_int(double value) {
  if (std::isnan(value)) return 0;
  // The limits are tested before the cast, because converting an out-of-range double to an integer
  // is undefined.
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

platform::Geometry overlay_geometry(const Placement& placement, double scale) {
  // Integer steps in 64 bits, saturated back: no overflow on absurd monitor rectangles.
  const std::int64_t monitor_height = placement.height;
  // For a monitor 1080 high with top 0, scale 1.5 asks for 960, the cap gives 907 and y becomes
  // 486 - 453 = 33; at scale 1 the height is 640 and y is 166.
  const std::int32_t height =
      std::min(to_int(scale * kBaseHeight), saturate(monitor_height * kHeightCapPercent / 100));
  const std::int32_t width = to_int(scale * kBaseWidth);
  const std::int32_t y = saturate(static_cast<std::int64_t>(placement.top) +
                                  monitor_height * kCentrePercent / 100 - height / 2);
  return {placement.left, y, width, height};
}

host::WebviewWindowSpec overlay_window_spec() {
  host::WebviewWindowSpec spec;
  spec.label = "overlay";
  spec.page = "overlay.html";
  spec.title = "MORVAST \u00B7 Overlay";
  spec.width = kBaseWidth;
  spec.height = kBaseHeight;
  // Built hidden, as the follow loop shows it once there is a placement, and not focusable, so
  // that the game can keep the keyboard.
  spec.visible = false;
  spec.focusable = false;
  spec.focused = false;
  spec.decorations = false;
  spec.transparent = true;
  spec.shadow = false;
  spec.resizable = false;
  spec.always_on_top = true;
  spec.skip_taskbar = true;
  return spec;
}

Result<host::WindowPtr> create_overlay_window(host::App& app) {
  auto built = app.build_window(overlay_window_spec());
  if (!built) return built.error();
  host::WindowPtr window = std::move(built).value();
  if (!window) return Error{"the host built no overlay window"};
  // A window built hidden may have no native window yet; asking for its handle makes one, which
  // the click-through setting needs. A missing handle is dealt with where it is used.
  (void)window->native_handle();
  if (auto click_through = window->set_ignore_cursor_events(true); !click_through) {
    return click_through.error();
  }
  return window;
}

void hide_overlay_window(host::Window& window) { (void)window.hide(); }

void stop_following(Overlay& state) {
  {
    // Set under the lock, so the thread cannot test the flag, miss the change and then sleep
    // through the wake. The lock is released before the join, since the thread needs it to see the
    // flag.
    const std::lock_guard lock(state.lock);
    state.stopping = true;
  }
  state.wake.notify_all();
  if (state.follower.joinable()) state.follower.join();
}

void overlay_follow_loop(host::App& app, platform::WindowSystem& windows, platform::WindowId main,
                         PassWait& wait) {
  const std::shared_ptr<Overlay> state = app.state().get<Overlay>();
  if (!state) {
    std::cerr << "Overlay: the roster state is not managed\n";
    return;
  }
  host::WindowPtr window;
  bool placed = false;
  Placement last;
  for (;;) {
    {
      std::unique_lock lock(state->lock);
      // The condition is tested again after each wait and each hide, as the roster may have
      // changed while the lock was free.
      while (!state->stopping && state->players.empty()) {
        if (state->shown) {
          state->shown = false;
          lock.unlock();
          if (window) hide_overlay_window(*window);
          placed = false;
          lock.lock();
        } else {
          state->wake.wait(lock);
        }
      }
      if (state->stopping) return;
    }

    const std::optional<Placement> placement = game_window_check(windows, main);
    // Acts only on a change: a first or different placement shows or moves the window, a lost one
    // hides it, and an unchanged one does nothing.
    const bool act = placement ? (!placed || *placement != last) : placed;
    if (act && placement) {
      if (!window) {
        auto built = create_overlay_window(app);
        if (!built) {
          std::cerr << "Overlay: " << built.error() << '\n';
          return;
        }
        window = std::move(built).value();
      }
      const auto handle = window->native_handle();
      if (!handle) return;
      {
        const std::lock_guard lock(state->lock);
        // The roster may have emptied during the window checks; going round again leads to the
        // wait above, which first hides the window if it was shown.
        if (state->players.empty()) continue;
        // Set together with the push under one lock, so a sync that comes later sees the flag and
        // sends its own roster.
        state->shown = true;
        push_roster_locked(*state);
      }
      const auto scale = window->scale_factor();
      const platform::Geometry geometry = overlay_geometry(*placement, scale ? scale.value() : 1.0);
      // Shown through the host, so that the toolkit paints it; the window system then keeps it
      // above the game at exactly this geometry.
      if (window->show_inactive_at(geometry)) (void)windows.keep_topmost(handle.value(), geometry);
      placed = true;
    } else if (act) {
      if (window) {
        {
          const std::lock_guard lock(state->lock);
          state->shown = false;
        }
        hide_overlay_window(*window);
      }
      placed = false;
    }
    if (placement) last = *placement;

    // A wake raised while the pass ran found nobody waiting, so both conditions are read again
    // before the timed wait.
    std::unique_lock lock(state->lock);
    if (!state->stopping && !state->players.empty()) wait.wait(lock, state->wake);
  }
}

Result<void> overlay_setup(host::App& app, std::shared_ptr<platform::WindowSystem> windows) {
  const host::WindowPtr main = app.get_window("main");
  if (!main) return Error{"no window labelled main"};
  const std::shared_ptr<Overlay> state = app.state().get<Overlay>();
  if (!state) return Error{"state not managed: overlay roster"};
  // Assigning to a thread that is still joinable would terminate the program.
  if (state->follower.joinable()) return Error{"the overlay thread runs already"};
  const auto handle = main->native_handle();
  if (!handle) return handle.error();
  // The thread shares ownership of the window system but holds the app by reference only.
  state->follower = std::thread([&app, windows = std::move(windows), main = handle.value()] {
    RealPassWait wait;
    overlay_follow_loop(app, *windows, main, wait);
  });
  return {};
}

Result<void> overlay_setup(host::App& app,
                           Result<std::unique_ptr<platform::WindowSystem>> windows) {
  if (!windows) {
    // Without a window system to ask there is nothing to place: the program runs without overlay.
    std::cerr << "Overlay: " << windows.error() << '\n';
    return {};
  }
  return overlay_setup(app, std::shared_ptr<platform::WindowSystem>(std::move(windows).value()));
}

}  // namespace morvast_app::overlay
