// gtest comes before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "platform/x11/x11_window_system.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <thread>
#include <vector>

#include "overlay/game_detection.hpp"
#include "x_session.hpp"

namespace morvast_app::platform {
namespace {

using namespace std::chrono_literals;

// The window manager answers in its own time, slowly on a busy machine: every fact that depends on
// it is waited for, with a time-out far above what it ever takes.
template <class F>
bool eventually(F condition) {
  // The steady clock keeps the limit independent of changes to the system time. The condition is
  // tested before the deadline, so one that already holds returns without sleeping.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// One X session serves the whole suite, while each test opens its own connection and window
// system. `dpy_` plays the programs on the desktop and `windows_` is the layer under test, opened
// separately by display name. Requests made on the first therefore have to reach the server before
// the second can see their effect.
class X11WindowSystemTest : public ::testing::Test {
 protected:
  // Without a session nothing here is tested, which must fail the run rather than pass it.
  static void SetUpTestSuite() {
    bool missing_server = false;
    session_ = testing::XSession::start(why_, missing_server);
  }
  static void TearDownTestSuite() { session_.reset(); }

  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs, possibly without a
    // connection.
    ASSERT_TRUE(session_) << "no X session: " << why_;
    dpy_ = XOpenDisplay(session_->display().c_str());
    ASSERT_NE(dpy_, nullptr);
    auto layer = open_x11_window_system(session_->display());
    ASSERT_TRUE(layer.ok()) << layer.error();
    windows_ = std::move(layer).value();
  }

  void TearDown() override {
    if (!dpy_) return;
    // The session outlives the test, so windows left behind would still be on the desktop for the
    // next one.
    for (const Window w : made_) XDestroyWindow(dpy_, w);
    XCloseDisplay(dpy_);
  }

  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }

  // A top-level window of this process with the given class, as a program would make it.
  Window make_window(const char* class_name, int x, int y, int width, int height, bool map = true) {
    const Window w =
        XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), x, y, width, height, 0, 0, 0x202020);
    made_.push_back(w);
    // Xlib declares these fields as plain char pointers, hence the casts. The first is the
    // instance name and the second the class, which is the one class_name() has to return.
    XClassHint hint{const_cast<char*>("instance"), const_cast<char*>(class_name)};
    XSetClassHint(dpy_, w, &hint);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits. A 32-bit
    // variable would be read past its end there.
    const long pid = getpid();
    XChangeProperty(dpy_, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSizeHints size{};
    // Marks position and size as chosen by the user, which asks the window manager to keep them
    // instead of placing the window itself.
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;
    XSetWMNormalHints(dpy_, w, &size);
    // A caller passing false can set further properties before the window manager first sees the
    // window.
    if (map) {
      XMapWindow(dpy_, w);
      XSync(dpy_, False);
      EXPECT_TRUE(eventually([&] { return windows_->is_visible(w); }));
    }
    return w;
  }

  // Requests to the window manager go to the root window with the substructure masks, while the
  // event names the window concerned. At most five values fit, and those not given stay zero.
  void client_message(Window w, const char* type, std::vector<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = atom(type);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(dpy_, False);
  }

  // In the EWMH protocol the leading 2 marks a request by direct user action, as a pager would
  // send it. It is only a request, so the change of focus is waited for.
  void activate(Window w) {
    client_message(w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    ASSERT_TRUE(eventually([&] { return windows_->foreground_window() == w; }));
  }

  // What the game check answers while `front` has the input. The window manager hands the focus
  // to the windows mapped just before as it gets round to them, so the activation is repeated
  // until the answer was taken with `front` in front before and after.
  std::optional<overlay::Placement> check_with_in_front(Window front, Window main) {
    std::optional<overlay::Placement> answer;
    // Each round either asks for the focus again or takes an answer. The answer counts only if
    // `front` is still in front afterwards; otherwise it may describe another window, and the next
    // round overwrites it.
    const bool settled = eventually([&] {
      if (windows_->foreground_window() != front) {
        client_message(front, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
        return false;
      }
      answer = overlay::game_window_check(*windows_, main);
      return windows_->foreground_window() == front;
    });
    EXPECT_TRUE(settled) << "the window did not stay in front";
    return answer;
  }

  Geometry root_geometry(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    int x = 0;
    int y = 0;
    Window child = None;
    // The attributes give a position relative to the parent, which may be a frame added by the
    // window manager. Translating the window's own corner gives its place on the root window.
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }

  // Gives an empty list when the property is missing or has another type. It also reads window
  // lists, since Window and Atom are both unsigned long in Xlib.
  std::vector<Atom> atoms_of(Window w, const char* property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> out;
    if (XGetWindowProperty(dpy_, w, atom(property), 0, 1024, False, type, &actual, &format, &items,
                           &rest, &data) == Success &&
        data) {
      // Format 32 items come back as longs too, so they are read at that width and not as 32-bit
      // integers.
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      out.assign(values, values + items);
    }
    if (data) XFree(data);
    return out;
  }

  bool has_state(Window w, const char* state) {
    const auto states = atoms_of(w, "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(), atom(state)) != states.end();
  }

  // Static, because the suite set-up runs before any fixture object exists and all tests share the
  // result.
  static inline std::unique_ptr<testing::XSession> session_;
  static inline std::string why_;
  Display* dpy_ = nullptr;
  std::unique_ptr<WindowSystem> windows_;
  std::vector<Window> made_;
};

TEST_F(X11WindowSystemTest, ActiveGameWindowIsReportedAsAGame) {
  // The main window stays visible and is not minimized, so a positive answer can only come from
  // the window in front of it.
  const Window main = make_window("morvast", 200, 100, 800, 600);
  for (const char* game_class : {"Valve001", "UnrealWindow", "UnityWndClass", "SDL_app"}) {
    SCOPED_TRACE(game_class);
    const Window game = make_window(game_class, 100, 100, 640, 480);
    activate(game);
    EXPECT_EQ(windows_->class_name(game), game_class);
    EXPECT_EQ(windows_->process_id(game), static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(windows_->own_process_id(), static_cast<std::uint32_t>(getpid()));
    EXPECT_FALSE(windows_->is_minimized(main));
    EXPECT_TRUE(windows_->is_visible(main));
    EXPECT_EQ(windows_->monitor_nearest(game), (Rect{0, 0, 1920, 1080}));
    // A placement holds the left edge, top edge and height of the monitor, so the width of 1920
    // doesn't appear.
    EXPECT_EQ(check_with_in_front(game, main), (overlay::Placement{0, 0, 1080}));
  }
}

TEST_F(X11WindowSystemTest, OtherWindowsOfThisProcessAndTheMainWindowAreNoGame) {
  const Window main = make_window("morvast", 200, 100, 800, 600);
  // Differs from UnityWndClass, accepted above, only in case. Size, position and process are the
  // same, so the class comparison must be case-sensitive.
  const Window other = make_window("unitywndclass", 100, 100, 640, 480);
  activate(other);
  EXPECT_EQ(windows_->class_name(other), "unitywndclass");
  EXPECT_EQ(check_with_in_front(other, main), std::nullopt);
  activate(main);
  EXPECT_EQ(check_with_in_front(main, main), std::nullopt);
}

TEST_F(X11WindowSystemTest, ProgramPathComesFromProc) {
  char self[4096] = {};
  // readlink adds no terminating zero. The cleared buffer and the size less one guarantee it.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(windows_->process_image_path(static_cast<std::uint32_t>(getpid())), self);
  // This number is far above the largest process id Linux hands out, so no such process can exist.
  EXPECT_EQ(windows_->process_image_path(0x7FFFFFF0u), std::nullopt);
}

TEST_F(X11WindowSystemTest, MinimisedMainWindowCountsAsAway) {
  const Window main = make_window("morvast", 200, 100, 800, 600);
  activate(main);
  EXPECT_FALSE(windows_->is_minimized(main));
  // Iconifying is a request to the window manager too, so the state is waited for before it is
  // relied on.
  XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
  XSync(dpy_, False);
  ASSERT_TRUE(eventually([&] { return windows_->is_minimized(main); }));
  // The window manager marks the window iconic before it unmaps it.
  EXPECT_TRUE(eventually([&] { return !windows_->is_visible(main); }));
  // No game window is open in this test, so the placement comes from the main window being
  // minimized.
  EXPECT_EQ(overlay::game_window_check(*windows_, main), (overlay::Placement{0, 0, 1080}));
}

TEST_F(X11WindowSystemTest, FullScreenWindowIsAGame) {
  const Window main = make_window("morvast", 200, 100, 800, 600);
  const Window player = make_window("mpv", 100, 100, 640, 480);
  activate(player);
  EXPECT_FALSE(windows_->is_fullscreen(player));
  // The class alone is not a game's, so the later positive answer is due to the full-screen state.
  EXPECT_EQ(check_with_in_front(player, main), std::nullopt);
  // By EWMH the 1 at the front adds the state, the zero means there is no second state, and the
  // last 1 names a normal application as the source.
  client_message(player, "_NET_WM_STATE",
                 {1, static_cast<long>(atom("_NET_WM_STATE_FULLSCREEN")), 0, 1});
  ASSERT_TRUE(eventually([&] { return windows_->is_fullscreen(player); }));
  EXPECT_EQ(check_with_in_front(player, main), (overlay::Placement{0, 0, 1080}));
}

TEST_F(X11WindowSystemTest, KeepsTheShownWindowTopmostWithoutTakingFocus) {
  // The game gets the focus first and has to keep it through every later step.
  const Window game = make_window("Valve001", 300, 200, 900, 700);
  activate(game);
  // Built hidden like the overlay window: fixed size in the toolkit's size steps, no frame, and
  // marked by its toolkit to be shown without focus.
  const Window overlay = make_window("overlay", 0, 0, 100, 640, false);
  const long no_frame[5] = {2, 0, 0, 0, 0};  // motif hints: decorations given, none
  XChangeProperty(dpy_, overlay, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(no_frame), 5);
  XSizeHints fixed{};
  fixed.flags = PMinSize | PMaxSize | PResizeInc;
  fixed.width_inc = fixed.height_inc = 2;
  // Equal minimum and maximum forbid resizing, and the steps of 2 allow only even heights from
  // 640. The second geometry below, 150 by 907, breaks both hints, yet keep_topmost still has to
  // reach it.
  fixed.min_width = fixed.max_width = 100;
  fixed.min_height = fixed.max_height = 640;
  XSetWMNormalHints(dpy_, overlay, &fixed);
  XWMHints input{};
  input.flags = InputHint;
  input.input = False;
  XSetWMHints(dpy_, overlay, &input);
  // A user time of zero is the EWMH way to ask that a window gets no focus when it is first
  // mapped.
  const long never = 0;
  XChangeProperty(dpy_, overlay, atom("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&never), 1);
  XSync(dpy_, False);

  const auto expect_kept_at = [&](const Geometry& at) {
    EXPECT_TRUE(eventually([&] { return root_geometry(overlay) == at; }))
        << root_geometry(overlay).x << "," << root_geometry(overlay).y << " "
        << root_geometry(overlay).width << "x" << root_geometry(overlay).height;
    EXPECT_TRUE(eventually([&] { return has_state(overlay, "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(eventually([&] {
      // This list runs from bottom to top, so the last entry is the topmost window.
      const auto stacking =
          atoms_of(DefaultRootWindow(dpy_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
      return !stacking.empty() && stacking.back() == overlay;
    }));
    // Checked at once, not waited for: the game must still have the focus after the overlay has
    // been raised.
    EXPECT_EQ(windows_->foreground_window(), game);
  };

  // Shown by its toolkit, then kept: first placed, then moved and resized while on screen.
  XMapWindow(dpy_, overlay);
  XSync(dpy_, False);
  // These are the placements for a monitor 1080 high at scales 1.0 and 1.5, the first two rows of
  // the geometry table.
  for (const Geometry at : {Geometry{0, 166, 100, 640}, Geometry{0, 33, 150, 907}}) {
    SCOPED_TRACE(at.height);
    EXPECT_TRUE(windows_->keep_topmost(overlay, at));
    expect_kept_at(at);
  }

  // Hidden and shown again, the map reaching the server only after the request to keep it.
  XWithdrawWindow(dpy_, overlay, DefaultScreen(dpy_));
  XSync(dpy_, False);
  // Without this wait keep_topmost could still find the window mapped, and the late map would not
  // be tested.
  ASSERT_TRUE(eventually([&] { return !windows_->is_visible(overlay); }));
  // The thread opens its own connection rather than sharing `dpy_`. Window ids are valid across
  // the whole server, so it can map a window made on another connection. The delay lets the call
  // below start first.
  std::thread toolkit([display = session_->display(), overlay] {
    std::this_thread::sleep_for(200ms);
    Display* own = XOpenDisplay(display.c_str());
    if (!own) return;
    XMapWindow(own, overlay);
    // Closing the connection also sends the queued map request, so no separate flush is needed.
    XCloseDisplay(own);
  });
  EXPECT_TRUE(windows_->keep_topmost(overlay, {0, 166, 100, 640}));
  // After the join the map request has been sent, so the checks don't run ahead of it.
  toolkit.join();
  expect_kept_at({0, 166, 100, 640});
}

TEST_F(X11WindowSystemTest, VanishedWindowAnswersUnknown) {
  const Window gone = make_window("Valve001", 0, 0, 50, 50);
  XDestroyWindow(dpy_, gone);
  XSync(dpy_, False);
  // TearDown would otherwise destroy the window a second time, and Xlib's default error handler
  // ends the process on a bad window.
  made_.clear();
  // Questions with a value answer nullopt and yes-or-no questions answer false, so a window that
  // closes between two calls looks like no window at all.
  EXPECT_EQ(windows_->class_name(gone), std::nullopt);
  EXPECT_EQ(windows_->process_id(gone), std::nullopt);
  EXPECT_EQ(windows_->monitor_nearest(gone), std::nullopt);
  EXPECT_FALSE(windows_->is_visible(gone));
  EXPECT_FALSE(windows_->is_minimized(gone));
  EXPECT_FALSE(windows_->is_fullscreen(gone));
  EXPECT_FALSE(windows_->keep_topmost(gone, {0, 0, 10, 10}));
  EXPECT_EQ(overlay::game_window_check(*windows_, gone), std::nullopt);
}

}  // namespace
}  // namespace morvast_app::platform
