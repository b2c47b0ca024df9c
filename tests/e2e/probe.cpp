// The program's start-up with one part swapped, for the end-to-end tests:
//   second-window  the setup hook builds an extra window labelled "probe" showing the main page,
//                  and the command probe_channel sends `count` messages to a page channel from the
//                  task runtime; a third window is built as the overlay is (transparent, on top,
//                  without focus or taskbar entry), and probe_click_through sets its
//                  click-through state from the task runtime
//   setup-fails    the setup hook returns an error
//   config-panics  building the configuration throws
//   report-environment  the setup hook writes the toolkit's platform and the engine-switch
//                  variable as the process now has it (what a program it starts would inherit)
//                  to standard output, then fails
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include <QGuiApplication>

#include "assets/embedded.hpp"
#include "config/generated_context.hpp"
#include "main/startup.hpp"

int main(int argc, char** argv) {
  using namespace morvast_app;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  startup::ContextBuilder build = config::generated_context;
  host::SetupHook setup = [](host::App&) -> Result<void> { return {}; };
  std::function<Result<void>(host::Dispatcher&)> more_commands;
  if (mode == "second-window") {
    more_commands = [](host::Dispatcher& dispatcher) -> Result<void> {
      auto click_through = dispatcher.add(
          "probe_click_through", host::async_command([](host::App& app, bridge::Call call) {
            const auto ignore = bridge::arg_bool(call, "ignore");
            if (!ignore) return call.respond(ignore.error());
            const host::WindowPtr overlay = app.get_window("overlay");
            if (!overlay) return call.respond(Error{"no overlay window"});
            const auto done = overlay->set_ignore_cursor_events(ignore.value());
            call.respond(done ? CommandResult(Json(nullptr)) : CommandResult(done.error()));
          }));
      if (!click_through) return click_through;
      return dispatcher.add("probe_channel", host::async_command([](host::App&, bridge::Call call) {
                              const auto channel = bridge::arg_channel(call, "channel");
                              if (!channel) return call.respond(channel.error());
                              const auto count = bridge::arg_u32(call, "count");
                              if (!count) return call.respond(count.error());
                              for (std::uint32_t n = 0; n < count.value(); ++n) {
                                const auto sent = channel.value()->send(Json{{"n", n}}.dump());
                                if (!sent) return call.respond(sent.error());
                              }
                              call.respond(Json(nullptr));
                            }));
    };
    setup = [](host::App& app) -> Result<void> {
      host::WebviewWindowSpec spec;
      spec.label = "probe";
      spec.page = "index.html";
      spec.title = "probe";
      spec.width = 400;
      spec.height = 300;
      if (auto built = app.build_window(spec); !built) return built.error();
      host::WebviewWindowSpec overlay;
      overlay.label = "overlay";
      overlay.page = "overlay.html";
      overlay.title = "probe-overlay";
      overlay.width = 300;
      overlay.height = 200;
      overlay.focusable = false;
      overlay.focused = false;
      overlay.decorations = false;
      overlay.transparent = true;
      overlay.shadow = false;
      overlay.resizable = false;
      overlay.always_on_top = true;
      overlay.skip_taskbar = true;
      if (auto built = app.build_window(overlay); !built) return built.error();
      return {};
    };
  } else if (mode == "setup-fails") {
    setup = [](host::App&) -> Result<void> { return Error{"probe setup failure"}; };
  } else if (mode == "report-environment") {
    setup = [](host::App&) -> Result<void> {
      const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
      std::printf("platform=%s\nchromium_flags=%s\n",
                  QGuiApplication::platformName().toStdString().c_str(), flags ? flags : "(unset)");
      std::fflush(stdout);
      return Error{"environment reported"};
    };
  } else if (mode == "config-panics") {
    build = [](const assets::AssetSet&) -> config::Context {
      throw std::runtime_error("probe configuration failure");
    };
  } else {
    return 2;
  }
  return startup::run(startup::Assembly{build, setup, assets::embedded_assets(), more_commands});
}
