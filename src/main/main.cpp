#include <csignal>

#include "assets/embedded.hpp"
#include "config/generated_context.hpp"
#include "main/startup.hpp"
#include "overlay/overlay_window.hpp"
#include "platform/window_system.hpp"

int main() {
  using namespace morvast_app;
  // A launcher may have left SIGCHLD ignored, and children would then be reaped by the kernel
  // before their status could be read. We use the signal for nothing else; set before any thread.
  std::signal(SIGCHLD, SIG_DFL);
  return startup::run(startup::Assembly{
      config::generated_context,
      [](host::App& app) { return overlay::overlay_setup(app, platform::open_window_system()); },
      assets::embedded_assets(),
  });
}
