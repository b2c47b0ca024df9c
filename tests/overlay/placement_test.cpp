/*
 * Checks where the overlay window is placed on a monitor and how doubles are turned into 32-bit
 * integers. The tables hold expected values worked out by hand, covering rounding, negative
 * monitor corners and a NaN scale. The two functions are tested separately, but both have to stay
 * within the 32-bit range for extreme input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "overlay/overlay_window.hpp"

namespace morvast_app::overlay {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(OverlayGeometry, WorkedPlacements) {
  struct Row {
    Placement monitor;
    double scale;
    platform::Geometry expected;
  };
  // Row two, traced: 640 x 1.5 is 960, above the cap of 84% of 1080, which is 907, so the height
  // is 907. The top is 45% of 1080, 486, less half the height, 453, giving 33. The width is 100 x
  // 1.5.
  const std::vector<Row> rows = {
      {{0, 0, 1080}, 1.0, {0, 166, 100, 640}},
      {{0, 0, 1080}, 1.5, {0, 33, 150, 907}},
      {{0, 0, 1440}, 1.25, {0, 248, 125, 800}},
      {{0, 0, 2160}, 2.0, {0, 332, 200, 1280}},
      // Monitors left of and above the primary keep their negative corner.
      {{-1920, 0, 1080}, 1.0, {-1920, 166, 100, 640}},
      {{0, -1440, 1440}, 1.25, {0, -1440 + 248, 125, 800}},
      {{-2560, -1440, 1440}, 1.0, {-2560, -1440 + 648 - 320, 100, 640}},
      // Odd heights: every division truncates toward zero.
      {{0, 0, 1081}, 1.0, {0, 486 - 320, 100, 640}},
      {{0, 0, 761}, 1.0, {0, 342 - 319, 100, 639}},
      {{0, 0, 0}, 1.0, {0, 0, 100, 0}},
      // A scale that cannot be trusted gives a window of no size rather than garbage.
      {{0, 0, 1080}, std::nan(""), {0, 486, 0, 0}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(overlay_geometry(row.monitor, row.scale), row.expected)
        << row.monitor.left << "," << row.monitor.top << "," << row.monitor.height << " x"
        << row.scale;
  }
}

TEST(OverlayGeometry, ExtremeRectanglesSaturateInsteadOfOverflowing) {
  // The top would lie far beyond the 32-bit range and is held at its maximum, while the height
  // stays at the unscaled 640.
  const auto tall = overlay_geometry({kMax, kMax, kMax}, 1.0);
  EXPECT_EQ(tall.x, kMax);
  EXPECT_EQ(tall.height, 640);
  EXPECT_EQ(tall.y, kMax);
  const auto low = overlay_geometry({kMin, kMin, 1080}, 1.0);
  EXPECT_EQ(low.y, kMin + 166);
  const auto huge_scale = overlay_geometry({0, 0, kMax}, 1e12);
  EXPECT_EQ(huge_scale.width, kMax);
  // The product needs 64 bits, since kMax * 84 does not fit in 32.
  EXPECT_EQ(huge_scale.height, static_cast<std::int32_t>(std::int64_t{kMax} * 84 / 100));
}

// Converting an out-of-range double or NaN to an integer is undefined in C++, so these inputs need
// handling before any cast. NaN becomes 0, in line with the row of no size above.
TEST(ToInt, TruncatesAndSaturates) {
  struct Row {
    double in;
    std::int32_t out;
  };
  const std::vector<Row> rows = {
      {0.0, 0},
      {907.9, 907},
      {-907.9, -907},
      {2147483647.0, kMax},
      {2147483647.9, kMax},
      {3e9, kMax},
      {-2147483648.0, kMin},
      {-3e9, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::nan(""), 0},
  };
  for (const Row& row : rows) EXPECT_EQ(to_int(row.in), row.out) << row.in;
}

}  // namespace
}  // namespace morvast_app::overlay
