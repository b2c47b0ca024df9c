// A small X client for the end-to-end test: makes and activates windows, finds windows by title
// and reports what the window manager and the X server say about one.
//   x_probe game <class>      maps an active window of that class, prints its id, lives until
//                             standard input closes
//   x_probe activate <id>     asks the window manager to activate a window
//   x_probe find <title>      prints the ids of the windows with that title, one a line
//   x_probe inspect <id>      prints one JSON object about the window
//   x_probe wm-ready <ms>     succeeds once the window manager manages a new window
//   x_probe pixel <x>,<y>     prints the colour on screen at that point as rrggbb
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

Atom atom(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

std::vector<unsigned long> longs(Display* dpy, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(dpy, w, atom(dpy, name), 0, 1024, False, type, &actual, &format, &items,
                         &rest, &data) == Success &&
      data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    out.assign(values, values + items);
  }
  if (data) XFree(data);
  return out;
}

std::string utf8_title(Display* dpy, Window w) {
  Atom actual = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy, w, atom(dpy, "_NET_WM_NAME"), 0, 1024, False,
                         atom(dpy, "UTF8_STRING"), &actual, &format, &items, &rest,
                         &data) == Success &&
      data) {
    out.assign(reinterpret_cast<const char*>(data), items);
  }
  if (data) XFree(data);
  return out;
}

void activate(Display* dpy, Window w) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = atom(dpy, "_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(dpy, False);
}

void find(Display* dpy, Window w, const std::string& title) {
  if (utf8_title(dpy, w) == title) std::printf("%lu\n", w);
  Window root = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) find(dpy, children[i], title);
  if (children) XFree(children);
}

int inspect(Display* dpy, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy, w, &a)) return 1;
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  bool above = false;
  for (const unsigned long s : longs(dpy, w, "_NET_WM_STATE", XA_ATOM)) {
    above = above || s == atom(dpy, "_NET_WM_STATE_ABOVE");
  }
  const auto stacking = longs(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  const auto active = longs(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  int input_rects = -1;
  int ordering = 0;
  int event_base = 0;
  int error_base = 0;
  if (XShapeQueryExtension(dpy, &event_base, &error_base)) {
    XRectangle* rects = XShapeGetRectangles(dpy, w, ShapeInput, &input_rects, &ordering);
    if (rects) XFree(rects);
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  std::printf(
      "{\"viewable\":%s,\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"above\":%s,"
      "\"top_of_stack\":%s,\"input_rects\":%d,\"active\":%lu,\"focus\":%lu}\n",
      a.map_state == IsViewable ? "true" : "false", x, y, a.width, a.height,
      above ? "true" : "false", !stacking.empty() && stacking.back() == w ? "true" : "false",
      input_rects, active.empty() ? 0ul : active[0], focus);
  return 0;
}

int game(Display* dpy, const char* class_name) {
  const Window w =
      XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 200, 150, 800, 600, 0, 0, 0x303030);
  XClassHint hint{const_cast<char*>("game"), const_cast<char*>(class_name)};
  XSetClassHint(dpy, w, &hint);
  XStoreName(dpy, w, "game");
  const long pid = getpid();
  XChangeProperty(dpy, w, atom(dpy, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XMapWindow(dpy, w);
  XSync(dpy, False);
  for (int i = 0; i < 500; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) break;
    usleep(10000);
  }
  activate(dpy, w);
  std::printf("%lu\n", w);
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

// The window manager announces itself before it has finished starting; a window it has
// managed (given a WM_STATE) shows that it is ready.
int wm_ready(Display* dpy, long milliseconds) {
  const Atom wm_state = atom(dpy, "WM_STATE");
  for (long waited = 0; waited < milliseconds; waited += 250) {
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    bool managed = false;
    for (int i = 0; i < 25 && !managed; ++i) {
      managed = !longs(dpy, probe, "WM_STATE", wm_state).empty();
      if (!managed) usleep(10000);
    }
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    if (managed) return 0;
  }
  return 1;
}

// Read from the root window, as a screenshot would be: what is really on screen there.
int pixel(Display* dpy, const char* point) {
  int x = 0;
  int y = 0;
  if (std::sscanf(point, "%d,%d", &x, &y) != 2) return 2;
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 1;
  const unsigned long value = XGetPixel(image, 0, 0);
  const auto channel = [&](unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return static_cast<unsigned>((value >> shift) & mask);
  };
  std::printf("%02x%02x%02x\n", channel(image->red_mask), channel(image->green_mask),
              channel(image->blue_mask));
  XDestroyImage(image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: x_probe game|activate|find|inspect|wm-ready|pixel <argument>\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  // Windows of the other programs come and go while the tree is walked: a window gone meanwhile
  // is skipped, not the end of the probe.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string command = argv[1];
  int code = 2;
  if (command == "game") {
    code = game(dpy, argv[2]);
  } else if (command == "activate") {
    activate(dpy, std::strtoul(argv[2], nullptr, 10));
    code = 0;
  } else if (command == "find") {
    find(dpy, DefaultRootWindow(dpy), argv[2]);
    code = 0;
  } else if (command == "wm-ready") {
    code = wm_ready(dpy, std::strtol(argv[2], nullptr, 10));
  } else if (command == "pixel") {
    code = pixel(dpy, argv[2]);
  } else if (command == "inspect") {
    code = inspect(dpy, std::strtoul(argv[2], nullptr, 10));
  }
  XCloseDisplay(dpy);
  return code;
}
