#include "host/qt/qt_window.hpp"

#include <QWindow>

#include <algorithm>
#include <cmath>

#include "host/qt/gui_thread.hpp"

namespace morvast_app::host::qt {
namespace {

// The rectangle in logical pixels at the device pixel ratio, rounded to the nearest.
QRect logical_rect(const DeviceRect& rect, qreal ratio) {
  const auto logical = [ratio](std::int32_t device) { return qRound(device / ratio); };
  return {logical(rect.x), logical(rect.y), std::max(1, logical(rect.width)),
          std::max(1, logical(rect.height))};
}

}  // namespace

template <class T, class F>
Result<T> QtWindow::on_widget(F&& operation) const {
  return GuiThread::call<T>([this, &operation]() -> Result<T> {
    QWidget* widget = widget_.data();
    if (!widget) return Error{"the window '" + label_ + "' no longer exists"};
    return operation(*widget);
  });
}

Result<NativeHandle> QtWindow::native_handle() const {
  return on_widget<NativeHandle>(
      [](QWidget& widget) -> Result<NativeHandle> { return NativeHandle{widget.winId()}; });
}

Result<double> QtWindow::scale_factor() const {
  return on_widget<double>(
      [](QWidget& widget) -> Result<double> { return widget.devicePixelRatioF(); });
}

Result<void> QtWindow::set_ignore_cursor_events(bool ignore) {
  return on_widget<void>([ignore](QWidget& widget) -> Result<void> {
    QWindow* window = widget.windowHandle();
    if (!window) return Error{"the window has no native window"};
    // On the native window, so that a shown window is not hidden and shown again.
    window->setFlag(Qt::WindowTransparentForInput, ignore);
    return {};
  });
}

Result<bool> QtWindow::is_maximized() const {
  return on_widget<bool>([](QWidget& widget) -> Result<bool> { return widget.isMaximized(); });
}

Result<void> QtWindow::maximize() {
  return on_widget<void>([](QWidget& widget) -> Result<void> {
    widget.showMaximized();
    return {};
  });
}

Result<void> QtWindow::unmaximize() {
  return on_widget<void>([](QWidget& widget) -> Result<void> {
    widget.showNormal();
    return {};
  });
}

Result<void> QtWindow::minimize() {
  return on_widget<void>([](QWidget& widget) -> Result<void> {
    widget.showMinimized();
    return {};
  });
}

Result<void> QtWindow::close() {
  return on_widget<void>([](QWidget& widget) -> Result<void> {
    if (!widget.close()) return Error{"the window refused to close"};
    return {};
  });
}

Result<void> QtWindow::start_dragging() {
  return on_widget<void>([](QWidget& widget) -> Result<void> {
    QWindow* window = widget.windowHandle();
    if (!window) return Error{"the window has no native window"};
    // A press already released (a tap, a quick click) starts no move: the window would follow
    // the pointer with no button held. Like a title-bar click, that is no error.
    if (left_button_held()) window->startSystemMove();
    return {};
  });
}

Result<void> QtWindow::request_user_attention(bool informational) {
  return on_widget<void>(
      [informational](QWidget& widget) { return set_attention(widget, informational); });
}

// Through Qt rather than the window system alone: a widget Qt believes hidden is never painted.
Result<void> QtWindow::show_inactive_at(const DeviceRect& rect) {
  return on_widget<void>([rect](QWidget& widget) -> Result<void> {
    const qreal reported = widget.devicePixelRatioF();
    const qreal ratio = reported > 0 && std::isfinite(reported) ? reported : 1.0;
    const QRect logical = logical_rect(rect, ratio);
    if (widget.minimumSize() == widget.maximumSize()) {
      // A fixed size between the logical sizes either side of the device size, so that Qt keeps
      // the exact device size the window system gives it instead of its own rounding.
      const QSizeF exact(rect.width / ratio, rect.height / ratio);
      widget.setMinimumSize(std::max(1, static_cast<int>(std::floor(exact.width()))),
                            std::max(1, static_cast<int>(std::floor(exact.height()))));
      widget.setMaximumSize(std::max(1, static_cast<int>(std::ceil(exact.width()))),
                            std::max(1, static_cast<int>(std::ceil(exact.height()))));
    }
    widget.resize(logical.size());
    widget.move(logical.topLeft());
    widget.setAttribute(Qt::WA_ShowWithoutActivating);
    widget.show();
    widget.raise();
    return {};
  });
}

Result<void> QtWindow::hide() {
  return on_widget<void>([](QWidget& widget) -> Result<void> {
    widget.hide();
    return {};
  });
}

}  // namespace morvast_app::host::qt
