// Cost of one game test on the X11 window system, against one X round trip measured in the same
// run on the same display. Prints medians per call; the target is at most 1 ms per check.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "overlay/game_detection.hpp"
#include "platform/x11/x11_window_system.hpp"
#include "x_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double elapsed_us(const std::function<void()>& call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Takes the vector by value because nth_element reorders it; the caller's times keep their order.
// An even count yields the upper of the two middle values: 2000 times give index 1000 in sorted
// order. The vector must hold at least one value.
double median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + static_cast<long>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

// Medians of the call and of the baseline, timed alternately so that load on the machine weighs
// on both alike.
std::pair<double, double> medians_us(const std::function<void()>& call,
                                     const std::function<void()>& baseline, int runs) {
  // Fifty untimed rounds first, so that first-use costs stay out of the samples.
  for (int i = 0; i < 50; ++i) {
    call();
    baseline();
  }
  std::vector<double> calls;
  std::vector<double> baselines;
  for (int i = 0; i < runs; ++i) {
    calls.push_back(elapsed_us(call));
    baselines.push_back(elapsed_us(baseline));
  }
  return {median(calls), median(baselines)};
}

// The closing XSync waits until the server has handled every request, so the window and its
// properties exist by the time another connection asks for them.
Window make_window(Display* dpy, const char* class_name, long pid) {
  const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 50, 50, 640, 480, 0, 0, 0);
  XClassHint hint{const_cast<char*>("bench"), const_cast<char*>(class_name)};
  XSetClassHint(dpy, w, &hint);
  // Xlib reads format 32 data as an array of C long, even where long has 64 bits, so pid has to be
  // a long and not a pid_t.
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XMapWindow(dpy, w);
  XSync(dpy, False);
  return w;
}

// Asks the window manager to activate w, then polls every 5 ms until the window system under test
// reports it in front. 500 polls give it about 2.5 s.
void activate(Display* dpy, Window w, morvast_app::platform::WindowSystem& windows) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  // The window manager holds SubstructureRedirect on the root window, so an event sent there with
  // this mask reaches it.
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(dpy, False);
  for (int i = 0; i < 500 && windows.foreground_window() != w; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int main() {
  std::string why;
  bool missing_server = false;
  const auto session = morvast_app::testing::XSession::start(why, missing_server);
  if (!session) {
    std::fprintf(stderr, "no X session: %s\n", why.c_str());
    // A missing X server counts as a skipped run and exits with 0; any other failure to start a
    // session exits with 1.
    return missing_server ? 0 : 1;
  }
  Display* dpy = XOpenDisplay(session->display().c_str());
  auto opened = morvast_app::platform::open_x11_window_system(session->display());
  if (!dpy || !opened) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  auto& windows = *opened.value();
  const Window main = make_window(dpy, "morvast", getpid());
  const Window game = make_window(dpy, "Valve001", session->server_pid());
  const Window other = make_window(dpy, "Navigator", session->server_pid());
  constexpr int kRuns = 2000;

  // The baseline has a connection of its own, so events and requests queued on dpy do not weigh on
  // it. XSync waits for a reply, which makes it one full round trip.
  Display* probe = XOpenDisplay(session->display().c_str());
  const auto round_trip = [&] { XSync(probe, False); };
  const auto check = [&] { (void)morvast_app::overlay::game_window_check(windows, main); };

  activate(dpy, game, windows);
  const auto [class_match, trip_a] = medians_us(check, round_trip, kRuns);
  activate(dpy, other, windows);
  const auto [full_path, trip_b] = medians_us(check, round_trip, kRuns);

  std::printf("X round trip (baseline)          median %8.1f us\n", trip_a);
  std::printf(
      "game check, class match          median %8.1f us  = %5.1f round trips  %5.3f of 1 ms\n",
      class_match, class_match / trip_a, class_match / 1000.0);
  std::printf("X round trip (baseline)          median %8.1f us\n", trip_b);
  std::printf(
      "game check, program path read    median %8.1f us  = %5.1f round trips  %5.3f of 1 ms\n",
      full_path, full_path / trip_b, full_path / 1000.0);
  XCloseDisplay(probe);
  XCloseDisplay(dpy);
  // Exit code 2 means that a median was above 1000 us, apart from the 1 of a failed setup; the
  // figures are printed in both cases.
  return full_path <= 1000.0 && class_match <= 1000.0 ? 0 : 2;
}
