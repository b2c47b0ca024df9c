#pragma once
// An in-memory window system for tests: windows, monitors and processes are set up by the test,
// and every request to keep a window topmost is recorded. Safe to use from the test and the overlay
// thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_system.hpp"

namespace morvast_app::platform {

struct FakeWindow {
  Rect rect;
  std::optional<std::string> class_name;
  std::optional<std::uint32_t> pid;
  bool minimized = false;
  bool visible = true;
  bool fullscreen = false;
};

class FakeWindowSystem final : public WindowSystem {
 public:
  struct Placement {
    WindowId window = 0;
    Geometry geometry;
  };

  void set_window(WindowId id, FakeWindow window);
  void set_foreground(std::optional<WindowId> id);
  void set_monitors(std::vector<Rect> monitors);
  void set_own_pid(std::uint32_t pid);
  void set_process_path(std::uint32_t pid, std::string path);

  // The keep_topmost requests, in order.
  std::vector<Placement> placements() const;
  int foreground_queries() const;
  int image_path_queries() const;

  std::optional<WindowId> foreground_window() override;
  bool is_minimized(WindowId window) override;
  bool is_visible(WindowId window) override;
  std::optional<Rect> monitor_nearest(WindowId window) override;
  bool is_fullscreen(WindowId window) override;
  std::optional<std::string> class_name(WindowId window) override;
  std::optional<std::uint32_t> process_id(WindowId window) override;
  std::uint32_t own_process_id() override;
  std::optional<std::string> process_image_path(std::uint32_t pid) override;
  bool keep_topmost(WindowId window, const Geometry& geometry) override;

 private:
  const FakeWindow* find(WindowId id) const;

  mutable std::mutex mutex_;
  std::map<WindowId, FakeWindow> windows_;
  std::optional<WindowId> foreground_;
  std::vector<Rect> monitors_;
  std::uint32_t own_pid_ = 1;
  std::map<std::uint32_t, std::string> paths_;
  std::vector<Placement> placements_;
  int foreground_queries_ = 0;
  int image_path_queries_ = 0;
};

}  // namespace morvast_app::platform
