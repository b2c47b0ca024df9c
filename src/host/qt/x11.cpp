// What Qt offers no call for on X11: the urgency request, a window's own background and the
// pointer's buttons as the server has them now.
#include <QApplication>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/qt/qt_window.hpp"

namespace morvast_app::host::qt {
namespace {

Display* x11_display() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->display() : nullptr;
}

void set_urgency_hint(Display* display, ::Window window, bool demand) {
  XWMHints* hints = XGetWMHints(display, window);
  XWMHints fresh{};
  XWMHints* target = hints ? hints : &fresh;
  if (demand) {
    target->flags |= XUrgencyHint;
  } else {
    target->flags &= ~XUrgencyHint;
  }
  XSetWMHints(display, window, target);
  if (hints) XFree(hints);
}

void set_demands_attention(Display* display, ::Window window, bool demand) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = demand ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  event.xclient.data.l[1] =
      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_DEMANDS_ATTENTION", False));
  event.xclient.data.l[3] = 1;  // sent by a normal application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

// Both the EWMH demands-attention state and the ICCCM urgency hint, so that any window manager
// shows it and both can be withdrawn again.
Result<void> set_attention(QWidget& widget, bool demand) {
  Display* display = x11_display();
  if (!display) {
    if (demand) QApplication::alert(&widget, 0);
    return {};
  }
  const auto window = static_cast<::Window>(widget.winId());
  set_urgency_hint(display, window, demand);
  set_demands_attention(display, window, demand);
  XFlush(display);
  return {};
}

bool left_button_held() {
  Display* display = x11_display();
  if (!display) return QGuiApplication::mouseButtons() & Qt::LeftButton;
  ::Window root = None;
  ::Window child = None;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y,
                     &mask)) {
    return false;
  }
  return mask & Button1Mask;
}

// The server fills the window with this colour from the moment it is mapped, before Qt paints.
void set_native_background(QWidget& widget, const QColor& colour) {
  Display* display = x11_display();
  if (!display || colour.alpha() != 255) return;
  const auto window = static_cast<::Window>(widget.winId());
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  if (attributes.depth != 24 && attributes.depth != 32) return;
  const unsigned long alpha = attributes.depth == 32 ? 0xFF000000UL : 0;
  const unsigned long pixel = alpha | (static_cast<unsigned long>(colour.red()) << 16) |
                              (static_cast<unsigned long>(colour.green()) << 8) |
                              static_cast<unsigned long>(colour.blue());
  XSetWindowBackground(display, window, pixel);
  XFlush(display);
}

// Before the window is mapped: the window manager reads the initial state when it maps it, and Qt
// keeps states it did not set itself.
void set_skip_taskbar(QWidget& widget) {
  Display* display = x11_display();
  if (!display) return;
  const auto window = static_cast<::Window>(widget.winId());
  const Atom states[] = {XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                         XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeAppend, reinterpret_cast<const unsigned char*>(states), 2);
  XFlush(display);
}

}  // namespace morvast_app::host::qt
