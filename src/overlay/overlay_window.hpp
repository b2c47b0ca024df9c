#pragma once
// The overlay window and the thread that keeps it over the game while a roster exists.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/result.hpp"
#include "host/host.hpp"
#include "overlay/game_detection.hpp"
#include "overlay/overlay_state.hpp"
#include "platform/window_system.hpp"

namespace morvast_app::overlay {

inline constexpr std::chrono::milliseconds kLongestPassWait{350};

// The timed wait between two passes; called with the roster lock held, and must return when
// `wake` is raised.
class PassWait {
 public:
  virtual ~PassWait() = default;
  virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake) = 0;
};

class RealPassWait final : public PassWait {
 public:
  void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake) override {
    wake.wait_for(lock, kLongestPassWait);
  }
};

// Truncates toward zero, saturating at the 32-bit limits; not-a-number gives 0.
std::int32_t to_int(double value);

// Where the overlay goes on a monitor: at its left edge, centred 45 % down, 100 by 640 logical
// pixels at the window's scale, never taller than 84 % of the monitor.
platform::Geometry overlay_geometry(const Placement& placement, double scale);

host::WebviewWindowSpec overlay_window_spec();

// Ends the overlay thread, if one was started, and waits for it; the host calls it before its
// app goes.
void stop_following(Overlay& state);

// Builds the hidden, click-through overlay window.
Result<host::WindowPtr> create_overlay_window(host::App& app);

// Hides through the host, so that the toolkit knows the window is off screen; errors are ignored.
void hide_overlay_window(host::Window& window);

// The overlay thread's body. Returns when the roster's state is stopping, or when the window
// cannot be built (after one "Overlay: " line on standard error) or its native handle cannot be
// read.
void overlay_follow_loop(host::App& app, platform::WindowSystem& windows, platform::WindowId main,
                         PassWait& wait);

// Finds the main window and starts the overlay thread over the given window system; the thread
// uses `app` until stop_following has returned.
Result<void> overlay_setup(host::App& app, std::shared_ptr<platform::WindowSystem> windows);

// The setup hook's body, over the window system start-up opened. Without one (its error is written
// as one "Overlay: " line) the program runs without overlay.
Result<void> overlay_setup(host::App& app, Result<std::unique_ptr<platform::WindowSystem>> windows);

}  // namespace morvast_app::overlay
