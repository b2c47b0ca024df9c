#pragma once
// host::Window over a top-level Qt widget; every operation runs on the GUI thread.
#include <string>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "host/host.hpp"

namespace morvast_app::host::qt {

class QtWindow final : public Window {
 public:
  QtWindow(std::string label, QWidget* widget) : label_(std::move(label)), widget_(widget) {}

  std::string label() const override { return label_; }
  Result<NativeHandle> native_handle() const override;
  Result<double> scale_factor() const override;
  Result<void> set_ignore_cursor_events(bool ignore) override;
  Result<bool> is_maximized() const override;
  Result<void> maximize() override;
  Result<void> unmaximize() override;
  Result<void> minimize() override;
  Result<void> close() override;
  Result<void> start_dragging() override;
  Result<void> request_user_attention(bool informational) override;
  Result<void> show_inactive_at(const DeviceRect& rect) override;
  Result<void> hide() override;

 private:
  template <class T, class F>
  Result<T> on_widget(F&& operation) const;

  const std::string label_;
  QPointer<QWidget> widget_;  // read on the GUI thread only
};

// Makes the window system fill an opaque window with its background colour before it is painted.
void set_native_background(QWidget& widget, const QColor& colour);

// Keeps a window that is not yet shown out of task bars and pagers.
void set_skip_taskbar(QWidget& widget);

// Whether the left mouse button is down now, as the window system has it (not as the last event
// Qt handled had it).
bool left_button_held();

// Raises (true) or withdraws (false) the window system's urgency request for a window.
Result<void> set_attention(QWidget& widget, bool demand);

}  // namespace morvast_app::host::qt
