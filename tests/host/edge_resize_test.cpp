/*
 * Turns points in a 1280 by 760 window into resize edges, and those edges into a cursor, checking
 * both against a table. The one test passes the edges it got from resize_edges_at, not the
 * expected ones, on to resize_cursor. A wrong edge set can therefore fail both checks of a row.
 */
#include "host/qt/edge_resize.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "support/table_rows.hpp"

namespace morvast_app::host::qt {
namespace {

constexpr QSizeF kWindow(1280, 760);

struct EdgeCase {
  const char* name;
  QPointF at;
  Qt::Edges edges;
  std::optional<Qt::CursorShape> cursor;
};

void PrintTo(const EdgeCase& row, std::ostream* out) {
  std::ostringstream at;
  at << row.at.x() << ',' << row.at.y();
  // An absent cursor prints as -1 because 0 is a real shape, Qt::ArrowCursor.
  table_rows::print_row(out, row.name,
                        {{"at", at.str()},
                         {"edges", static_cast<int>(row.edges)},
                         {"cursor", row.cursor ? static_cast<int>(*row.cursor) : -1}});
}

class ResizeEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ResizeEdges, FromThePressAndItsCursor) {
  const EdgeCase& c = GetParam();
  const Qt::Edges edges = resize_edges_at(c.at, kWindow);
  EXPECT_EQ(edges, c.edges);
  EXPECT_EQ(resize_cursor(edges), c.cursor);
}

// The rows pin the margin at 6: 1280 - 1274 = 6 is still the edge, 1280 - 1273.9 = 6.1 is not.
// Near a corner the second edge joins from farther off: at (1277, 745) the bottom is 15 away and
// counts, at y = 743 it is 17 away and does not. The far border is exclusive, so x = 1280 is
// already outside.
INSTANTIATE_TEST_SUITE_P(
    Table, ResizeEdges,
    ::testing::Values(
        EdgeCase{"the_middle", {640, 380}, {}, std::nullopt},
        EdgeCase{"just_inside_the_right_edge", {1277, 380}, Qt::RightEdge, Qt::SizeHorCursor},
        EdgeCase{"the_last_pixel_of_the_margin", {1274, 380}, Qt::RightEdge, Qt::SizeHorCursor},
        EdgeCase{"one_pixel_past_the_margin", {1273.9, 380}, {}, std::nullopt},
        EdgeCase{"the_left_edge", {0, 380}, Qt::LeftEdge, Qt::SizeHorCursor},
        EdgeCase{"the_top_edge_over_the_window_bar", {640, 2}, Qt::TopEdge, Qt::SizeVerCursor},
        EdgeCase{"the_bottom_edge", {640, 759}, Qt::BottomEdge, Qt::SizeVerCursor},
        EdgeCase{"the_bottom_right_corner",
                 {1278, 758},
                 Qt::BottomEdge | Qt::RightEdge,
                 Qt::SizeFDiagCursor},
        EdgeCase{"the_corner_reaches_up_the_right_edge",
                 {1277, 745},
                 Qt::BottomEdge | Qt::RightEdge,
                 Qt::SizeFDiagCursor},
        EdgeCase{"above_the_corner_reach", {1277, 743}, Qt::RightEdge, Qt::SizeHorCursor},
        EdgeCase{"the_corner_reaches_along_the_top",
                 {1265, 1},
                 Qt::TopEdge | Qt::RightEdge,
                 Qt::SizeBDiagCursor},
        EdgeCase{"the_top_left_corner", {3, 3}, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
        EdgeCase{
            "the_bottom_left_corner", {2, 750}, Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
        EdgeCase{"outside_the_window", {1280, 380}, {}, std::nullopt},
        EdgeCase{"above_the_window", {640, -1}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvast_app::host::qt
