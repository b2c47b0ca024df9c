#include "platform/x11/x11_window_system.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace morvast_app::platform {
namespace {

constexpr long kIconicState = 3;  // ICCCM WM_STATE value
constexpr long kNetWmStateAdd = 1;
constexpr long kSourceApplication = 1;
constexpr std::chrono::seconds kMapTimeout{5};

// Xlib's default error handler ends the process; errors on our own connections (a window that
// vanished between two calls) only make the call answer "unknown".
class ErrorSink {
 public:
  static void adopt(Display* display) {
    static std::once_flag installed;
    std::call_once(installed, [] { previous_ = XSetErrorHandler(&ErrorSink::handle); });
    const std::lock_guard lock(mutex());
    displays().push_back(display);
  }
  static void release(Display* display) {
    const std::lock_guard lock(mutex());
    std::erase(displays(), display);
  }

 private:
  static int handle(Display* display, XErrorEvent* event) {
    XErrorHandler chain = nullptr;
    {
      const std::lock_guard lock(mutex());
      if (std::ranges::find(displays(), display) != displays().end()) return 0;
      chain = previous_;
    }
    return chain ? chain(display, event) : 0;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<Display*>& displays() {
    static std::vector<Display*> d;
    return d;
  }
  static inline std::atomic<XErrorHandler> previous_ = nullptr;
};

struct PropertyData {
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;  // format 32 items are longs, as Xlib hands them out
  unsigned long items = 0;

  std::vector<unsigned long> longs() const {
    std::vector<unsigned long> out(items);
    if (format == 32 && !out.empty()) std::memcpy(out.data(), bytes.data(), items * sizeof(long));
    return out;
  }
};

// ICCCM STRING is Latin-1.
std::string latin1_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const unsigned char c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::int32_t clamp32(long long v) {
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

class X11WindowSystem final : public WindowSystem {
 public:
  explicit X11WindowSystem(Display* display)
      : display_(display), root_(DefaultRootWindow(display)) {
    ErrorSink::adopt(display_);
    const std::array<const char*, 7> names = {"_NET_ACTIVE_WINDOW",
                                              "_NET_WM_STATE",
                                              "_NET_WM_STATE_HIDDEN",
                                              "_NET_WM_STATE_FULLSCREEN",
                                              "_NET_WM_STATE_ABOVE",
                                              "_NET_WM_PID",
                                              "WM_STATE"};
    std::array<Atom, names.size()> atoms{};
    XInternAtoms(display_, const_cast<char**>(names.data()), names.size(), False, atoms.data());
    active_ = atoms[0];
    state_ = atoms[1];
    state_hidden_ = atoms[2];
    state_fullscreen_ = atoms[3];
    state_above_ = atoms[4];
    pid_ = atoms[5];
    wm_state_ = atoms[6];
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    randr_monitors_ = XRRQueryExtension(display_, &event_base, &error_base) &&
                      XRRQueryVersion(display_, &major, &minor) &&
                      (major > 1 || (major == 1 && minor >= 5));
  }
  X11WindowSystem(const X11WindowSystem&) = delete;
  X11WindowSystem& operator=(const X11WindowSystem&) = delete;
  ~X11WindowSystem() override {
    XCloseDisplay(display_);
    ErrorSink::release(display_);
  }

  std::optional<WindowId> foreground_window() override {
    const std::lock_guard lock(mutex_);
    const auto active = property(root_, active_, XA_WINDOW);
    if (!active || active->items < 1) return std::nullopt;
    const Window window = active->longs()[0];
    if (window == None) return std::nullopt;
    return window;
  }

  bool is_minimized(WindowId window) override {
    const std::lock_guard lock(mutex_);
    if (has_state(window, state_hidden_)) return true;
    const auto wm_state = property(window, wm_state_, wm_state_);
    return wm_state && wm_state->items >= 1 && wm_state->longs()[0] == kIconicState;
  }

  bool is_visible(WindowId window) override {
    const std::lock_guard lock(mutex_);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  std::optional<Rect> monitor_nearest(WindowId window) override {
    const std::lock_guard lock(mutex_);
    const auto frame = root_rect(window);
    if (!frame) return std::nullopt;
    return nearest_monitor(*frame, monitors());
  }

  bool is_fullscreen(WindowId window) override {
    const std::lock_guard lock(mutex_);
    return has_state(window, state_fullscreen_);
  }

  std::optional<std::string> class_name(WindowId window) override {
    const std::lock_guard lock(mutex_);
    XClassHint hint{};
    if (!XGetClassHint(display_, window, &hint)) return std::nullopt;
    std::optional<std::string> name;
    if (hint.res_class) name = latin1_to_utf8(hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
  }

  std::optional<std::uint32_t> process_id(WindowId window) override {
    const std::lock_guard lock(mutex_);
    const auto pid = property(window, pid_, XA_CARDINAL);
    if (!pid || pid->items < 1) return std::nullopt;
    return static_cast<std::uint32_t>(pid->longs()[0]);
  }

  std::uint32_t own_process_id() override { return static_cast<std::uint32_t>(getpid()); }

  std::optional<std::string> process_image_path(std::uint32_t pid) override {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    // A path that fills the buffer may have been cut short: not trusted.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
  }

  bool keep_topmost(WindowId window, const Geometry& geometry) override {
    if (!await_viewable(window)) return false;
    const std::lock_guard lock(mutex_);
    send_state_change(window, state_above_);
    // The toolkit places in its own logical pixels; the window system gets the device pixels.
    set_size_hints(window, geometry);
    XMoveResizeWindow(display_, window, geometry.x, geometry.y,
                      static_cast<unsigned>(std::max(1, geometry.width)),
                      static_cast<unsigned>(std::max(1, geometry.height)));
    XRaiseWindow(display_, window);
    XFlush(display_);
    return true;
  }

 private:
  // The window manager maps a window some time after its toolkit asked; state changes sent
  // before that are lost. False when the window is gone or does not come on screen in time.
  bool await_viewable(Window window) {
    const auto deadline = std::chrono::steady_clock::now() + kMapTimeout;
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes)) return false;
        if (attributes.map_state == IsViewable) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::optional<PropertyData> property(Window window, Atom name, Atom type) {
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, window, name, 0, 1024, False, type,
                                          &actual_type, &actual_format, &items, &remaining, &data);
    if (status != Success) return std::nullopt;
    std::optional<PropertyData> out;
    if (actual_type == type && data) {
      const std::size_t unit = actual_format == 32 ? sizeof(long) : actual_format / 8;
      out = PropertyData{actual_type, actual_format,
                         std::vector<unsigned char>(data, data + items * unit), items};
    }
    if (data) XFree(data);
    return out;
  }

  bool has_state(Window window, Atom wanted) {
    const auto states = property(window, state_, XA_ATOM);
    if (!states) return false;
    return std::ranges::count(states->longs(), wanted) > 0;
  }

  std::optional<Rect> root_rect(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child)) return std::nullopt;
    return Rect{x, y, clamp32(static_cast<long long>(x) + attributes.width),
                clamp32(static_cast<long long>(y) + attributes.height)};
  }

  std::vector<Rect> monitors() {
    std::vector<Rect> out;
    if (randr_monitors_) {
      int count = 0;
      XRRMonitorInfo* info = XRRGetMonitors(display_, root_, True, &count);
      for (int i = 0; info && i < count; ++i) {
        out.push_back({info[i].x, info[i].y,
                       clamp32(static_cast<long long>(info[i].x) + info[i].width),
                       clamp32(static_cast<long long>(info[i].y) + info[i].height)});
      }
      if (info) XRRFreeMonitors(info);
    }
    if (out.empty()) {
      XWindowAttributes root{};
      if (XGetWindowAttributes(display_, root_, &root))
        out.push_back({0, 0, root.width, root.height});
    }
    return out;
  }

  // The window manager keeps a window where and as large as its size hints say; a fixed-size
  // window carries its new size in its minimum and maximum too.
  void set_size_hints(Window window, const Geometry& geometry) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display_, window, &hints, &supplied)) hints = XSizeHints{};
    hints.flags |= USPosition | PPosition | USSize | PSize;
    // A toolkit scaling its logical pixels asks for size steps; the exact size is not one of them.
    hints.flags &= ~(PResizeInc | PAspect);
    hints.x = geometry.x;
    hints.y = geometry.y;
    hints.width = geometry.width;
    hints.height = geometry.height;
    if (hints.flags & PMinSize) {
      hints.min_width = std::min(hints.min_width, geometry.width);
      hints.min_height = std::min(hints.min_height, geometry.height);
    }
    if (hints.flags & PMaxSize) {
      hints.max_width = geometry.width;
      hints.max_height = geometry.height;
      hints.min_width = geometry.width;
      hints.min_height = geometry.height;
    }
    XSetWMNormalHints(display_, window, &hints);
  }

  void send_state_change(Window window, Atom state) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = state_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = kNetWmStateAdd;
    event.xclient.data.l[1] = static_cast<long>(state);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  }

  std::mutex mutex_;
  Display* const display_;
  const Window root_;
  Atom active_ = None;
  Atom state_ = None;
  Atom state_hidden_ = None;
  Atom state_fullscreen_ = None;
  Atom state_above_ = None;
  Atom pid_ = None;
  Atom wm_state_ = None;
  bool randr_monitors_ = false;
};

}  // namespace

Result<std::unique_ptr<WindowSystem>> open_x11_window_system(const std::string& display) {
  static const Status threads = XInitThreads();
  if (!threads) return Error{"X11 cannot be used from several threads"};
  Display* connection = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!connection) {
    return Error{"cannot open X display " +
                 (display.empty() ? std::string(getenv("DISPLAY") ? getenv("DISPLAY") : "(unset)")
                                  : display)};
  }
  return std::unique_ptr<WindowSystem>(std::make_unique<X11WindowSystem>(connection));
}

// The window system of X11 desktops: the display of the DISPLAY variable.
Result<std::unique_ptr<WindowSystem>> open_window_system() { return open_x11_window_system(); }

}  // namespace morvast_app::platform
