#include "platform/win32/win32_window_system.hpp"

#include <shellapi.h>

#include <array>
#include <cstdint>

#include "base/utf8.hpp"

namespace morvast_app::platform {
namespace {

constexpr std::size_t kClassNameUnits = 128;
constexpr std::size_t kImagePathUnits = 2048;

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ProcessHandle = std::unique_ptr<void, HandleCloser>;

class Win32WindowSystem final : public WindowSystem {
 public:
  std::optional<WindowId> foreground_window() override {
    const HWND window = GetForegroundWindow();
    if (!window) return std::nullopt;
    return win32::to_window_id(window);
  }

  bool is_minimized(WindowId window) override { return IsIconic(win32::to_hwnd(window)) != 0; }

  bool is_visible(WindowId window) override { return IsWindowVisible(win32::to_hwnd(window)) != 0; }

  std::optional<Rect> monitor_nearest(WindowId window) override {
    const HMONITOR monitor = MonitorFromWindow(win32::to_hwnd(window), MONITOR_DEFAULTTONEAREST);
    if (!monitor) return std::nullopt;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
    return Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                info.rcMonitor.bottom};
  }

  // The shell knows only whether some full-screen Direct3D program runs, not which window.
  bool is_fullscreen(WindowId) override {
    QUERY_USER_NOTIFICATION_STATE state{};
    return SHQueryUserNotificationState(&state) == S_OK && state == QUNS_RUNNING_D3D_FULL_SCREEN;
  }

  std::optional<std::string> class_name(WindowId window) override {
    std::array<wchar_t, kClassNameUnits> buffer{};
    const int length =
        GetClassNameW(win32::to_hwnd(window), buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0) return std::nullopt;
    return win32::utf8_from_utf16({buffer.data(), static_cast<std::size_t>(length)});
  }

  std::optional<std::uint32_t> process_id(WindowId window) override {
    DWORD pid = 0;
    // The answer is the creating thread's id; 0 means the window is not there.
    if (GetWindowThreadProcessId(win32::to_hwnd(window), &pid) == 0) return std::nullopt;
    return static_cast<std::uint32_t>(pid);
  }

  std::uint32_t own_process_id() override {
    return static_cast<std::uint32_t>(GetCurrentProcessId());
  }

  std::optional<std::string> process_image_path(std::uint32_t pid) override {
    const ProcessHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return std::nullopt;
    std::array<wchar_t, kImagePathUnits> buffer{};
    return win32::query_image_path(process.get(), buffer);
  }

  // The window is the toolkit's and already exists; Windows places it at once.
  bool keep_topmost(WindowId window, const Geometry& geometry) override {
    return SetWindowPos(win32::to_hwnd(window), HWND_TOPMOST, geometry.x, geometry.y,
                        geometry.width, geometry.height, SWP_SHOWWINDOW | SWP_NOACTIVATE) != 0;
  }
};

}  // namespace

namespace win32 {

HWND to_hwnd(WindowId window) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

WindowId to_window_id(HWND window) {
  return static_cast<WindowId>(reinterpret_cast<std::uintptr_t>(window));
}

std::string utf8_from_utf16(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t unit = text[i];
    if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
      const char32_t high = unit - 0xD800;
      const char32_t low = text[i + 1] - 0xDC00;
      text::append_utf8(0x10000 + (high << 10) + low, out);
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      text::append_utf8(text::kReplacementCharacter, out);
    } else {
      text::append_utf8(static_cast<char32_t>(unit), out);
    }
  }
  return out;
}

std::optional<std::string> query_image_path(HANDLE process, std::span<wchar_t> buffer) {
  DWORD length = static_cast<DWORD>(buffer.size());
  // A path that does not fit fails the query; it is never cut short.
  if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &length)) return std::nullopt;
  return utf8_from_utf16({buffer.data(), length});
}

bool hide_window(HWND window) {
  return SetWindowPos(window, nullptr, 0, 0, 0, 0,
                      SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE) !=
         0;
}

bool make_click_through(HWND window) {
  SetLastError(ERROR_SUCCESS);
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (style == 0 && GetLastError() != ERROR_SUCCESS) return false;
  const bool was_layered = (style & WS_EX_LAYERED) != 0;
  SetLastError(ERROR_SUCCESS);
  const LONG_PTR previous =
      SetWindowLongPtrW(window, GWL_EXSTYLE, style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
  if (previous == 0 && GetLastError() != ERROR_SUCCESS) return false;
  // A layered window without attributes is never drawn; the toolkit's own layered window keeps
  // its attributes.
  if (!was_layered) return SetLayeredWindowAttributes(window, 0, 255, LWA_ALPHA) != 0;
  return true;
}

}  // namespace win32

Result<std::unique_ptr<WindowSystem>> open_win32_window_system() {
  return std::unique_ptr<WindowSystem>(std::make_unique<Win32WindowSystem>());
}

// The window system of Windows desktops.
Result<std::unique_ptr<WindowSystem>> open_window_system() { return open_win32_window_system(); }

}  // namespace morvast_app::platform
