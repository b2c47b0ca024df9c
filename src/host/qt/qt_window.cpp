#include "host/qt/qt_window.hpp"

#include <QWindow>

#include "host/qt/gui_thread.hpp"

namespace morvast_app::host::qt {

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
    // The window system refuses when no button is held; like a title-bar press, that is no error.
    window->startSystemMove();
    return {};
  });
}

Result<void> QtWindow::request_user_attention(bool informational) {
  return on_widget<void>(
      [informational](QWidget& widget) { return set_attention(widget, informational); });
}

}  // namespace morvast_app::host::qt
