/*
 * Fills one Context with fixed values; only the image host in the security policy comes from the
 * linked deployment settings. The policy is kept as a list of directives and flattened into one
 * line of text at the end. The finished Context owns its strings but only points at the caller's
 * asset set.
 */
#include "config/generated_context.hpp"

#include <string_view>

#include "config/build_settings.hpp"

namespace morvast_app::config {
namespace {

struct Directive {
  std::string_view name;
  std::vector<std::string> sources;
};

// Two directives become "default-src 'self'; media-src 'self' blob:". Nothing is escaped, so a
// source must not contain a space or a semicolon.
std::string join_policy(const std::vector<Directive>& directives) {
  std::string text;
  for (const auto& directive : directives) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const auto& source : directive.sources) text += " " + source;
  }
  return text;
}

}  // namespace

// Pages load from 'self' (morvast://app) and reach the host through the web channel transport,
// which needs no origin of its own; the loopback sources are the local voice proxy.
std::string content_security_policy() {
  // The wildcard covers subdomains of the image host, not the bare host itself.
  const std::string steam_images = "https://*." + std::string(settings::kSteamImageHost);
  return join_policy({
      {"default-src", {"'self'"}},
      {"connect-src", {"'self'", "http://127.0.0.1:*", "ws://127.0.0.1:*"}},
      {"media-src", {"'self'", "blob:"}},
      {"worker-src", {"'self'", "blob:"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", steam_images, "data:"}},
  });
}

Context generated_context(const assets::AssetSet& assets) {
  Context context;
  context.product_name = "MORVAST App";
  context.version = "0.17.0";
  context.identifier = "app.morvast.desktop.demo";
  context.package_name = "morvast-app";

  WindowConfig& main = context.main_window;
  main.label = "main";
  main.url = "index.html";
  main.title = "MORVAST \u00B7 0.17.0";
  // Adjacent literals join into one string, so each piece but the last needs its trailing space.
  main.additional_browser_args =
      "--disable-background-timer-throttling --disable-renderer-backgrounding "
      "--disable-backgrounding-occluded-windows";
  main.width = 1280;
  main.height = 760;
  main.min_width = 980;
  main.min_height = 640;
  main.center = true;
  main.decorations = false;
  main.background = Rgba{0x15, 0x0E, 0x1C, 0xFF};

  context.csp = content_security_policy();
  context.bundle_icons = {"icons/icon.ico", "icons/icon.icns", "icons/icon.png"};
  // Only the address is kept: the asset set must outlive the context.
  context.assets = &assets;
  return context;
}

}  // namespace morvast_app::config
