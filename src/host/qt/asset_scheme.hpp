#pragma once
// The application origin morvast://app: its scheme registration and the handler serving the
// embedded assets.
#include <string>

#include <QWebEngineUrlSchemeHandler>

namespace morvast_app::assets {
class AssetSet;
}

namespace morvast_app::host::qt {

inline constexpr const char* kAppScheme = "morvast";
inline constexpr const char* kAppOrigin = "morvast://app";

// Must run before the Qt application object exists.
void register_app_scheme();

class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(const assets::AssetSet& assets, std::string csp, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), assets_(assets), csp_(std::move(csp)) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const assets::AssetSet& assets_;
  const std::string csp_;
};

}  // namespace morvast_app::host::qt
