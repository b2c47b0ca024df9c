#pragma once
// The window system on X11: EWMH properties of the window manager, XRandR monitors, /proc.
#include <memory>
#include <string>

#include "base/result.hpp"
#include "platform/window_system.hpp"

namespace morvast_app::platform {

// Opens a connection of its own to the display (the DISPLAY variable when `display` is empty),
// so that no other part of the program shares its Xlib state.
Result<std::unique_ptr<WindowSystem>> open_x11_window_system(const std::string& display = {});

}  // namespace morvast_app::platform
