#include "assets/embedded.hpp"
#include "config/generated_context.hpp"
#include "main/startup.hpp"

int main() {
  using namespace morvast_app;
  return startup::run(startup::Assembly{
      config::generated_context,
      // The overlay's setup goes here: [](host::App& app) { return overlay_setup(app); }
      [](host::App&) -> Result<void> { return {}; },
      assets::embedded_assets(),
  });
}
