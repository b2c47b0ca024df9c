#include "host/qt/url_opener.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace morvast_app::host::qt {

Result<void> check_openable(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  // A leading "-" would read as an option to the handler.
  if (url.empty() || url.front() == '-' || !parsed.isValid() || parsed.isRelative()) {
    return Error{"Failed to open URL " + url + ": not an absolute URL"};
  }
  return {};
}

Result<void> DesktopUrlOpener::open_url(const std::string& url) {
  if (auto checked = check_openable(url); !checked) return checked;
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (handler.isEmpty()) return Error{"Failed to open URL " + url + ": xdg-open not found"};
    QProcess process;
    process.setProgram(handler);
    process.setArguments({QString::fromStdString(url)});
    if (!process.startDetached()) {
      return Error{"Failed to open URL " + url + ": " + process.errorString().toStdString()};
    }
    return {};
  }
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) {
    return Error{"Failed to open URL " + url};
  }
  return {};
}

}  // namespace morvast_app::host::qt
