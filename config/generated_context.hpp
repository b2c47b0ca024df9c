#pragma once
// The packaged configuration: everything the host needs to open the main window, compiled in.
#include <cstdint>
#include <string>
#include <vector>

namespace morvast_app::assets {
class AssetSet;
}

namespace morvast_app::config {

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;
};

// A window the host opens by itself at start-up.
struct WindowConfig {
  std::string label;
  std::string url;  // relative to the application origin
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  bool decorations = true;
  Rgba background;
  // Switches handed to the web engine before it starts.
  std::string additional_browser_args;
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  WindowConfig main_window;
  std::string csp;
  std::vector<std::string> bundle_icons;
  const assets::AssetSet* assets = nullptr;
};

// The content security policy sent with every page, built from the deployment settings.
std::string content_security_policy();

// Builds the whole context; no inputs beyond the asset set, no side effects.
Context generated_context(const assets::AssetSet& assets);

}  // namespace morvast_app::config
