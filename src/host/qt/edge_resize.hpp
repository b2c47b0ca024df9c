#pragma once
// A frameless window resized from its edges: a few pixels along each edge and corner, over the
// page, show the resize cursor and hand a left press to the window system's own resize.
#include <optional>

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QSizeF>

class QWindow;

namespace morvast_app::host::qt {

// How far in from an edge a press resizes, and how far along an edge from a corner the corner
// reaches (a corner square of a few pixels would be hard to hit). Logical pixels.
inline constexpr qreal kResizeMargin = 6;
inline constexpr qreal kCornerReach = 16;

// The edges a press at `position` (window coordinates) resizes; none away from the edges and
// outside the window.
Qt::Edges resize_edges_at(QPointF position, QSizeF size);

// The cursor that shows those edges; none for no edge.
std::optional<Qt::CursorShape> resize_cursor(Qt::Edges edges);

// Watches the window's pointer events before its widgets see them. Not for a maximised or
// full-screen window, nor one of fixed size: there every press goes to the page.
class EdgeResizer final : public QObject {
 public:
  explicit EdgeResizer(QWindow& window);
  ~EdgeResizer() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Qt::Edges edges_for(QPointF position) const;
  void show_cursor(std::optional<Qt::CursorShape> shape);

  QWindow& window_;
  std::optional<Qt::CursorShape> shown_;
  std::optional<QCursor> page_cursor_;  // while the window system resizes
  bool press_taken_ = false;
};

}  // namespace morvast_app::host::qt
