#pragma once
// The application origin morvast://app: its scheme registration and the handler serving the
// embedded assets.
#include <string>

#include <QTimer>
#include <QWebEngineUrlSchemeHandler>

namespace morvast_app::assets {
class AssetSet;
}

namespace morvast_app::host::qt {

inline constexpr const char* kAppScheme = "morvast";
inline constexpr const char* kAppOrigin = "morvast://app";

// Must run before the Qt application object exists.
void register_app_scheme();

// Serves on the GUI thread. Each answer is decompressed into fresh buffers there, and the allocator
// keeps the pages they leave (like those of the engine's own start-up) as free heap for good: once
// requests have paused, the free pages go back to the system.
class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(const assets::AssetSet& assets, std::string csp, QObject* parent);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const assets::AssetSet& assets_;
  const std::string csp_;
  QTimer pause_;
};

}  // namespace morvast_app::host::qt
