#pragma once
// The Qt WebEngine host: its builder, and what running it does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/generated_context.hpp"
#include "host/host.hpp"
#include "host/host_hooks.hpp"

namespace morvast_app::host::qt {

class Builder {
 public:
  template <class T>
  Result<void> manage(std::shared_ptr<T> value) {
    return state_.manage(std::move(value));
  }
  void setup(SetupHook hook) { setup_ = std::move(hook); }
  void opener(std::unique_ptr<UrlOpener> opener) { opener_ = std::move(opener); }
  void invoke_handler(CommandHandler handler) { handler_ = std::move(handler); }
  // Runs once the event loop has ended (or start-up failed), while the windows still exist and
  // window operations from other threads already fail: the place to stop work that uses them.
  void before_teardown(std::function<void()> hook) { before_teardown_ = std::move(hook); }
  // Asked while the application closes: whether requests of the pages are still going out (the
  // local proxy's connections). The close waits, for a short while, until they have.
  void close_waits_for(std::function<bool()> sending) { sending_ = std::move(sending); }

  // Called instead of returning when Qt itself gives up while starting (no display, no platform
  // plugin): such failures end the process inside Qt, so they are reported from there.
  using StartFailure = std::function<void(const std::string& error)>;

  // Starts the web engine, opens the configuration's main window, calls the setup hook and runs
  // the event loop on this thread until the application ends. Errors when any of that fails.
  Result<void> run(config::Context context, StartFailure on_fatal) &&;

 private:
  ManagedState state_;
  SetupHook setup_;
  std::unique_ptr<UrlOpener> opener_;
  CommandHandler handler_;
  std::function<void()> before_teardown_;
  std::function<bool()> sending_;
};

// The application's command line: the program's name, the xcb platform unless the user chose one
// (`platform_variable`, the value of QT_QPA_PLATFORM), then the engine switches: the
// configuration's, the sandbox switch when running as root, and those the user asked for
// (`inherited`, the value of QTWEBENGINE_CHROMIUM_FLAGS). Passed as arguments, not through the
// environment, so that the programs the host starts inherit none of them.
std::vector<std::string> host_arguments(const std::string& configured, bool as_root,
                                        const char* platform_variable, const char* inherited);

}  // namespace morvast_app::host::qt
