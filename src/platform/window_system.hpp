#pragma once
// What the overlay needs from the desktop's window system: the window in front, facts about a
// window and its owning program, the monitors, and placing one window above all others.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
struct Geometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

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

  // Shows the window at the geometry above all normal windows without giving it the input focus.
  virtual void place_topmost(WindowId window, const Geometry& geometry) = 0;
  // Takes the window off screen without activating any other.
  virtual void hide(WindowId window) = 0;
};

// The monitor that overlaps `window` most; when none overlaps, the one closest to it.
std::optional<Rect> nearest_monitor(const Rect& window, const std::vector<Rect>& monitors);

}  // namespace morvast_app::platform
