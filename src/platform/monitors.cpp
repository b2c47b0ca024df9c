#include <algorithm>
#include <cstdint>

#include "platform/window_system.hpp"

namespace morvast_app::platform {
namespace {

std::int64_t overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Distance along one axis from a span to another; 0 when they touch or overlap.
std::int64_t gap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
  if (b1 <= a0) return a0 - b1;
  if (a1 <= b0) return b0 - a1;
  return 0;
}

}  // namespace

std::optional<Rect> nearest_monitor(const Rect& window, const std::vector<Rect>& monitors) {
  const Rect* best = nullptr;
  std::int64_t best_area = 0;
  for (const Rect& m : monitors) {
    const std::int64_t area = overlap(window.left, window.right, m.left, m.right) *
                              overlap(window.top, window.bottom, m.top, m.bottom);
    if (area > best_area) {
      best = &m;
      best_area = area;
    }
  }
  if (best) return *best;
  std::int64_t best_distance = INT64_MAX;
  for (const Rect& m : monitors) {
    const std::int64_t dx = gap(window.left, window.right, m.left, m.right);
    const std::int64_t dy = gap(window.top, window.bottom, m.top, m.bottom);
    const std::int64_t distance = dx * dx + dy * dy;
    if (distance < best_distance) {
      best = &m;
      best_distance = distance;
    }
  }
  if (best) return *best;
  return std::nullopt;
}

}  // namespace morvast_app::platform
