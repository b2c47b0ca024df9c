#include "platform/fake/fake_window_system.hpp"

#include <utility>

namespace morvast_app::platform {

void FakeWindowSystem::set_window(WindowId id, FakeWindow window) {
  const std::lock_guard lock(mutex_);
  windows_[id] = std::move(window);
}

void FakeWindowSystem::set_foreground(std::optional<WindowId> id) {
  const std::lock_guard lock(mutex_);
  foreground_ = id;
}

void FakeWindowSystem::set_monitors(std::vector<Rect> monitors) {
  const std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeWindowSystem::set_own_pid(std::uint32_t pid) {
  const std::lock_guard lock(mutex_);
  own_pid_ = pid;
}

void FakeWindowSystem::set_process_path(std::uint32_t pid, std::string path) {
  const std::lock_guard lock(mutex_);
  paths_[pid] = std::move(path);
}

std::vector<FakeWindowSystem::Placement> FakeWindowSystem::placements() const {
  const std::lock_guard lock(mutex_);
  return placements_;
}

int FakeWindowSystem::foreground_queries() const {
  const std::lock_guard lock(mutex_);
  return foreground_queries_;
}

int FakeWindowSystem::image_path_queries() const {
  const std::lock_guard lock(mutex_);
  return image_path_queries_;
}

const FakeWindow* FakeWindowSystem::find(WindowId id) const {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

std::optional<WindowId> FakeWindowSystem::foreground_window() {
  const std::lock_guard lock(mutex_);
  ++foreground_queries_;
  return foreground_;
}

bool FakeWindowSystem::is_minimized(WindowId window) {
  const std::lock_guard lock(mutex_);
  const FakeWindow* w = find(window);
  return w && w->minimized;
}

bool FakeWindowSystem::is_visible(WindowId window) {
  const std::lock_guard lock(mutex_);
  const FakeWindow* w = find(window);
  return w && w->visible;
}

std::optional<Rect> FakeWindowSystem::monitor_nearest(WindowId window) {
  const std::lock_guard lock(mutex_);
  const FakeWindow* w = find(window);
  if (!w) return std::nullopt;
  return nearest_monitor(w->rect, monitors_);
}

bool FakeWindowSystem::is_fullscreen(WindowId window) {
  const std::lock_guard lock(mutex_);
  const FakeWindow* w = find(window);
  return w && w->fullscreen;
}

std::optional<std::string> FakeWindowSystem::class_name(WindowId window) {
  const std::lock_guard lock(mutex_);
  const FakeWindow* w = find(window);
  if (!w) return std::nullopt;
  return w->class_name;
}

std::optional<std::uint32_t> FakeWindowSystem::process_id(WindowId window) {
  const std::lock_guard lock(mutex_);
  const FakeWindow* w = find(window);
  if (!w) return std::nullopt;
  return w->pid;
}

std::uint32_t FakeWindowSystem::own_process_id() {
  const std::lock_guard lock(mutex_);
  return own_pid_;
}

std::optional<std::string> FakeWindowSystem::process_image_path(std::uint32_t pid) {
  const std::lock_guard lock(mutex_);
  ++image_path_queries_;
  const auto it = paths_.find(pid);
  if (it == paths_.end()) return std::nullopt;
  return it->second;
}

bool FakeWindowSystem::keep_topmost(WindowId window, const Geometry& geometry) {
  const std::lock_guard lock(mutex_);
  placements_.push_back({window, geometry});
  return true;
}

}  // namespace morvast_app::platform
