#pragma once
// host::App over Qt WebEngine: the windows, their web views and the shared profile.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <QColor>

#include "config/generated_context.hpp"
#include "host/host.hpp"
#include "host/host_hooks.hpp"

class QWebEngineProfile;
class QWebEngineView;

namespace morvast_app::host::qt {

class QtWindow;

// Everything a window needs, from the configuration or from a run-time spec.
struct WindowParams {
  std::string label;
  std::string page;
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  bool visible = true;
  bool focusable = true;
  bool focused = true;
  bool decorations = true;
  bool transparent = false;
  bool resizable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  QColor background;
};

WindowParams params_from(const config::WindowConfig& config);
WindowParams params_from(const WebviewWindowSpec& spec);

class QtApp final : public App {
 public:
  QtApp(const ManagedState& state, UrlOpener& opener, const CommandHandler& handler,
        QWebEngineProfile& profile);
  ~QtApp() override;

  WindowPtr get_window(std::string_view label) override;
  Result<WindowPtr> build_window(const WebviewWindowSpec& spec) override;
  UrlOpener& opener() override { return opener_; }
  const ManagedState& state() const override { return state_; }

  // GUI thread only.
  Result<WindowPtr> create_window(const WindowParams& params);
  // Unloads every window's page; `unloaded` runs once each has left its document.
  void unload_pages(std::function<void()> unloaded);

 private:
  const ManagedState& state_;
  UrlOpener& opener_;
  const CommandHandler& handler_;
  QWebEngineProfile& profile_;
  mutable std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<QtWindow>, std::less<>> windows_;
  std::map<std::string, std::unique_ptr<QWebEngineView>, std::less<>> views_;
};

}  // namespace morvast_app::host::qt
