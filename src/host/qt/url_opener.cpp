#include "host/qt/url_opener.hpp"

#include <algorithm>
#include <chrono>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include "host/desktop/opener_verdict.hpp"
#include "host/desktop/scheme_handlers.hpp"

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
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return open_with_xdg_open(url, parsed.scheme().toStdString());
  }
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) {
    return Error{"Failed to open URL " + url};
  }
  return {};
}

Result<void> DesktopUrlOpener::open_with_xdg_open(const std::string& url,
                                                  const std::string& scheme) {
  std::erase_if(running_, [](desktop::ChildProcess& opener) {
    return opener.wait_for(std::chrono::milliseconds(0)).has_value();
  });
  // Without a program for the scheme, xdg-open would hand the address to a browser, which then
  // stays open showing an error page: that is no success to report.
  if (desktop::needs_registered_handler(scheme) && !desktop::has_scheme_handler(scheme)) {
    return desktop::no_handler_for(url, scheme);
  }
  const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (handler.isEmpty()) return Error{"Failed to open URL " + url + ": xdg-open not found"};
  auto started = desktop::ChildProcess::start(handler.toStdString(), {url});
  if (!started) return Error{"Failed to open URL " + url + ": " + started.error()};
  desktop::ChildProcess opener = std::move(started).value();
  const auto end = opener.wait_for(desktop::kOpenerWait);
  if (!end) running_.push_back(std::move(opener));
  return desktop::opener_verdict(url, end);
}

}  // namespace morvast_app::host::qt
