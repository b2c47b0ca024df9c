/*
 * Holds the generated configuration to exact values: the content security policy, the product's
 * identity, and the look and browser arguments of the main window. The policy is checked as one
 * full string, so a changed or reordered source shows up at once.
 */
#include "config/generated_context.hpp"

#include "assets/asset_set.hpp"

#include <gtest/gtest.h>

#include "config/build_settings.hpp"

namespace morvast_app {
namespace {

TEST(ContentSecurityPolicy, NamesOnlyTheOriginsThisHostUses) {
  const std::string images = "https://*." + std::string(settings::kSteamImageHost);
  EXPECT_EQ(config::content_security_policy(),
            "default-src 'self'; connect-src 'self' http://127.0.0.1:* ws://127.0.0.1:*; "
            "media-src 'self' blob:; worker-src 'self' blob:; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' " +
                images + " data:");
}

// Script sources are added when a page is answered, where a script-src found in the configured
// policy would be extended instead of a new one being appended.
TEST(ContentSecurityPolicy, HasNoScriptSourcesOfItsOwn) {
  const std::string policy = config::content_security_policy();
  EXPECT_EQ(policy.find("script-src"), std::string::npos);
  EXPECT_EQ(policy.find("ipc"), std::string::npos);
  EXPECT_EQ(policy.find("asset"), std::string::npos);
  // Further directives are joined on with "; ", so the policy must not bring its own separator at
  // the end.
  EXPECT_NE(policy.back(), ';');
}

TEST(GeneratedContext, DescribesTheMainWindow) {
  // The context keeps a pointer to this set and not a copy, as the address check below shows, so
  // the set has to outlive the context.
  const assets::AssetSet empty({}, {}, {});
  const assets::AssetSet* assets = &empty;
  const config::Context context = config::generated_context(empty);
  EXPECT_EQ(context.product_name, "MORVAST App");
  EXPECT_EQ(context.version, "0.17.0");
  EXPECT_EQ(context.identifier, "app.morvast.desktop.demo");
  EXPECT_EQ(context.package_name, "morvast-app");
  EXPECT_EQ(context.assets, assets);
  EXPECT_EQ(context.csp, config::content_security_policy());

  const config::WindowConfig& main = context.main_window;
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "MORVAST \xC2\xB7 0.17.0");
  // Counted in bytes: the middle dot takes two in UTF-8, giving 8 + 2 + 1 + 6 = 17.
  EXPECT_EQ(main.title.size(), 17u);
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 760);
  EXPECT_EQ(main.min_width, 980);
  EXPECT_EQ(main.min_height, 640);
  EXPECT_TRUE(main.center);
  EXPECT_FALSE(main.decorations);
  EXPECT_EQ(main.background.red, 0x15);
  EXPECT_EQ(main.background.green, 0x0E);
  EXPECT_EQ(main.background.blue, 0x1C);
  EXPECT_EQ(main.background.alpha, 0xFF);
  EXPECT_EQ(main.additional_browser_args,
            "--disable-background-timer-throttling --disable-renderer-backgrounding "
            "--disable-backgrounding-occluded-windows");
  // Three switches of 37, 32 and 40 bytes with two single spaces between them.
  EXPECT_EQ(main.additional_browser_args.size(), 111u);
  EXPECT_EQ(context.bundle_icons,
            (std::vector<std::string>{"icons/icon.ico", "icons/icon.icns", "icons/icon.png"}));
}

}  // namespace
}  // namespace morvast_app
