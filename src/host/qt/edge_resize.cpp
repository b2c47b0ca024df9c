#include "host/qt/edge_resize.hpp"

#include <utility>

#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWindow>

#include "host/qt/qt_window.hpp"

namespace morvast_app::host::qt {

Qt::Edges resize_edges_at(QPointF position, QSizeF size) {
  const qreal x = position.x();
  const qreal y = position.y();
  if (x < 0 || y < 0 || x >= size.width() || y >= size.height()) return {};
  Qt::Edges edges;
  if (x < kResizeMargin) edges |= Qt::LeftEdge;
  if (x >= size.width() - kResizeMargin) edges |= Qt::RightEdge;
  if (y < kResizeMargin) edges |= Qt::TopEdge;
  if (y >= size.height() - kResizeMargin) edges |= Qt::BottomEdge;
  if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
    if (y < kCornerReach) edges |= Qt::TopEdge;
    if (y >= size.height() - kCornerReach) edges |= Qt::BottomEdge;
  }
  if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
    if (x < kCornerReach) edges |= Qt::LeftEdge;
    if (x >= size.width() - kCornerReach) edges |= Qt::RightEdge;
  }
  return edges;
}

std::optional<Qt::CursorShape> resize_cursor(Qt::Edges edges) {
  const bool left = edges & Qt::LeftEdge;
  const bool right = edges & Qt::RightEdge;
  const bool top = edges & Qt::TopEdge;
  const bool bottom = edges & Qt::BottomEdge;
  if ((top && left) || (bottom && right)) return Qt::SizeFDiagCursor;
  if ((top && right) || (bottom && left)) return Qt::SizeBDiagCursor;
  if (left || right) return Qt::SizeHorCursor;
  if (top || bottom) return Qt::SizeVerCursor;
  return std::nullopt;
}

EdgeResizer::EdgeResizer(QWindow& window) : QObject(&window), window_(window) {
  window_.installEventFilter(this);
}

EdgeResizer::~EdgeResizer() { show_cursor(std::nullopt); }

Qt::Edges EdgeResizer::edges_for(QPointF position) const {
  const Qt::WindowStates states = window_.windowStates();
  if (states & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return {};
  if (window_.minimumSize() == window_.maximumSize()) return {};
  return resize_edges_at(position, window_.size());
}

// An override, because the page sets its own cursor on the view whenever the pointer moves.
void EdgeResizer::show_cursor(std::optional<Qt::CursorShape> shape) {
  if (shape == shown_) return;
  if (!shape) {
    QGuiApplication::restoreOverrideCursor();
  } else if (shown_) {
    QGuiApplication::changeOverrideCursor(QCursor(*shape));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(*shape));
  }
  shown_ = shape;
}

bool EdgeResizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto& move = static_cast<const QMouseEvent&>(*event);
      // A drag that began on the page (a selection, a slider) keeps going there.
      if (move.buttons() != Qt::NoButton) return press_taken_;
      const Qt::Edges edges = edges_for(move.position());
      show_cursor(resize_cursor(edges));
      return edges != Qt::Edges();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const auto& press = static_cast<const QMouseEvent&>(*event);
      const Qt::Edges edges = edges_for(press.position());
      if (edges == Qt::Edges()) return false;
      press_taken_ = true;
      // Only while the button is still down: the window system would otherwise follow the pointer
      // with no button held.
      if (press.button() == Qt::LeftButton && left_button_held()) {
        show_cursor(std::nullopt);
        page_cursor_ = window_.cursor();
        window_.startSystemResize(edges);
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const bool taken = press_taken_;
      if (static_cast<const QMouseEvent&>(*event).buttons() == Qt::NoButton) press_taken_ = false;
      return taken;
    }
    case QEvent::Leave:
      show_cursor(std::nullopt);
      return false;
    case QEvent::Enter:
      // Back from the window system's resize, the widgets put their own cursor on the window,
      // while the page's stays as it was until the page changes it: give the page's back, after
      // the widgets have handled this event.
      if (page_cursor_) {
        QMetaObject::invokeMethod(
            this,
            [this, cursor = *std::exchange(page_cursor_, std::nullopt)] {
              window_.setCursor(cursor);
            },
            Qt::QueuedConnection);
      }
      return false;
    default:
      return false;
  }
}

}  // namespace morvast_app::host::qt
