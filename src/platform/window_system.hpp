#pragma once
// What the overlay needs from the desktop's window system: the window in front, facts about a
// window and its owning program, the monitors, and keeping one window above all others.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/host.hpp"

namespace morvast_app::platform {

using WindowId = host::NativeHandle;

// A rectangle in virtual-screen pixels; right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where and how large a window goes, in device pixels.
using Geometry = host::DeviceRect;

// Every query answers "unknown" (nullopt or false) when the window system refuses it; callers treat
// that as "no game".
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The window that has the user's input, if any.
  virtual std::optional<WindowId> foreground_window() = 0;
  virtual bool is_minimized(WindowId window) = 0;
  virtual bool is_visible(WindowId window) = 0;
  // The full rectangle of the monitor that the window overlaps most, or the closest one.
  virtual std::optional<Rect> monitor_nearest(WindowId window) = 0;
  virtual bool is_fullscreen(WindowId window) = 0;
  virtual std::optional<std::string> class_name(WindowId window) = 0;
  virtual std::optional<std::uint32_t> process_id(WindowId window) = 0;
  virtual std::uint32_t own_process_id() = 0;
  // The full path of the program a process runs.
  virtual std::optional<std::string> process_image_path(std::uint32_t pid) = 0;

  // For a window its toolkit has just shown: once the window manager has it on screen, keeps it
  // above all normal windows at exactly the geometry. False when it does not come on screen in
  // time or the window system refuses.
  virtual bool keep_topmost(WindowId window, const Geometry& geometry) = 0;
};

// The desktop's window system, chosen when the program is built: each platform's file defines it.
Result<std::unique_ptr<WindowSystem>> open_window_system();

// The monitor that overlaps `window` most; when none overlaps, the one closest to it.
std::optional<Rect> nearest_monitor(const Rect& window, const std::vector<Rect>& monitors);

}  // namespace morvast_app::platform
