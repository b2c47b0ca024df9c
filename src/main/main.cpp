#include "assets/embedded.hpp"
#include "config/generated_context.hpp"
#include "main/startup.hpp"

int main() {
  using namespace morvast_app;
  return startup::run(startup::Assembly{
      config::generated_context,
      // MERGE POINT (overlay): the hook hands the application to overlay_setup and returns its
      // result; until that arrives there is nothing to set up.
      [](host::App&) -> Result<void> { return {}; },
      assets::embedded_assets(),
  });
}
