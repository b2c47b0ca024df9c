#pragma once
// The desktop host as the program sees it: windows, page channels, URL opening, managed state.
// The Qt WebEngine implementation lives in qt/; tests use their own fakes of these interfaces.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace morvast_app {

using Json = nlohmann::json;

// What a command sends back to its page: a JSON value, or an error text.
using CommandResult = Result<Json>;

}  // namespace morvast_app

namespace morvast_app::host {

// A channel a page created and handed to a command; native code sends it whole JSON texts.
class PageChannel {
 public:
  virtual ~PageChannel() = default;
  // May be called from any thread; never blocks on the page.
  virtual Result<void> send(std::string_view message) = 0;
};
using PageChannelPtr = std::shared_ptr<PageChannel>;

// The window system's id of a window (an X11 window id here, an HWND on Windows).
using NativeHandle = std::uint64_t;

// A rectangle on the virtual screen in device pixels.
struct DeviceRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const DeviceRect&, const DeviceRect&) = default;
};

// One host window with its web view. Safe to call from any thread: the host marshals to its own.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual Result<NativeHandle> native_handle() const = 0;
  virtual Result<double> scale_factor() const = 0;
  virtual Result<void> set_ignore_cursor_events(bool ignore) = 0;
  virtual Result<bool> is_maximized() const = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> unmaximize() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> close() = 0;
  // Moves the window with the pointer while the left button stays down.
  virtual Result<void> start_dragging() = 0;
  // true: ask for the user's attention at the informational level; false: withdraw the request.
  virtual Result<void> request_user_attention(bool informational) = 0;
  // Shows the window above normal windows at the rectangle, without activating it or giving it
  // the input focus; a shown window only moves.
  virtual Result<void> show_inactive_at(const DeviceRect& rect) = 0;
  // Takes the window off screen without activating any other.
  virtual Result<void> hide() = 0;
};
using WindowPtr = std::shared_ptr<Window>;

// A web-view window built at run time.
struct WebviewWindowSpec {
  std::string label;
  std::string page;  // an embedded page, e.g. "overlay.html"
  std::string title;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool focusable = true;
  bool focused = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool resizable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
};

// Opens addresses with the system's default handler.
class UrlOpener {
 public:
  // Called once with the outcome, on any thread.
  using Done = std::function<void(Result<void>)>;

  virtual ~UrlOpener() = default;
  // Returns at once, without waiting for the handler: `done` hears whether it took the address.
  virtual void open_url(const std::string& url, Done done) = 0;
};

// Values registered once per type and shared with commands and hooks for the host's lifetime.
class ManagedState {
 public:
  // Registering a second value of one type is a fatal error of the host, reported as an error.
  template <class T>
  Result<void> manage(std::shared_ptr<T> value) {
    const auto [it, inserted] = values_.emplace(std::type_index(typeid(T)), std::move(value));
    if (!inserted)
      return Error{"state for type '" + std::string(typeid(T).name()) + "' is already managed"};
    return {};
  }
  template <class T>
  std::shared_ptr<T> get() const {
    const auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// The application handle that commands and the setup hook receive.
class App {
 public:
  virtual ~App() = default;
  virtual WindowPtr get_window(std::string_view label) = 0;
  // Callable from any thread; the host builds the window on its own thread and waits for it.
  virtual Result<WindowPtr> build_window(const WebviewWindowSpec& spec) = 0;
  virtual UrlOpener& opener() = 0;
  virtual const ManagedState& state() const = 0;
};

}  // namespace morvast_app::host
