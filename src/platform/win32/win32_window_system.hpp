#pragma once
// The window system on Windows: the user-interface, shell and process services of Win32.
#include <windows.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/window_system.hpp"

namespace morvast_app::platform {

Result<std::unique_ptr<WindowSystem>> open_win32_window_system();

namespace win32 {

HWND to_hwnd(WindowId window);
WindowId to_window_id(HWND window);

// Text as Windows hands it out, UTF-16, to UTF-8; each unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);

// The full Win32-form path of the program an opened process runs, read into `buffer`. None when
// the query fails, also when the path does not fit.
std::optional<std::string> query_image_path(HANDLE process, std::span<wchar_t> buffer);

// Takes a window off screen without moving, resizing, restacking or activating anything.
bool hide_window(HWND window);

// Lets pointer input pass through the window to whatever lies beneath it (the layered and
// transparent extended styles). A window that was not layered yet stays fully opaque.
bool make_click_through(HWND window);

}  // namespace win32
}  // namespace morvast_app::platform
