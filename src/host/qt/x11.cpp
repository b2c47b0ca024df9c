// The urgency request: on X11 both the EWMH demands-attention state and the ICCCM urgency hint,
// so that any window manager shows it and both can be withdrawn again.
#include <QApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/qt/qt_window.hpp"

namespace morvast_app::host::qt {
namespace {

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

Result<void> set_attention(QWidget& widget, bool demand) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->display()) {
    if (demand) QApplication::alert(&widget, 0);
    return {};
  }
  Display* display = x11->display();
  const auto window = static_cast<::Window>(widget.winId());
  set_urgency_hint(display, window, demand);
  set_demands_attention(display, window, demand);
  XFlush(display);
  return {};
}

}  // namespace morvast_app::host::qt
