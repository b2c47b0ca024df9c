/*
 * Passes an address to the desktop and reports through done whether it was taken. The address is
 * first checked on the calling thread; then an xcb session posts a job that starts xdg-open and
 * waits a limited time for its verdict, while other platforms ask QDesktopServices and answer
 * before open_url returns. The job uses the environment captured when the opener was made.
 */
#include "host/qt/url_opener.hpp"

#include <exception>
#include <optional>
#include <utility>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>

#include "host/desktop/child_process.hpp"
#include "host/desktop/opener_verdict.hpp"
#include "host/desktop/scheme_handlers.hpp"

namespace morvast_app::host::qt {
namespace {

struct Opened {
  Result<void> verdict;
  // Set when xdg-open outlived the wait: the child then needs an owner beyond this call.
  std::optional<desktop::ChildProcess> still_running;
};

Opened open_with_xdg_open(const std::string& url, const std::string& scheme,
                          const desktop::Environment& environment) {
  // Without a program for the scheme, xdg-open would hand the address to a browser, which then
  // stays open showing an error page: that is no success to report.
  if (desktop::needs_registered_handler(scheme) &&
      !desktop::has_scheme_handler(scheme, environment)) {
    return {desktop::no_handler_for(url, scheme), std::nullopt};
  }
  const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (handler.isEmpty()) return {Error{"Failed to open URL " + url + ": xdg-open not found"}, {}};
  auto started = desktop::ChildProcess::start(handler.toStdString(), {url}, environment.entries);
  if (!started) return {Error{"Failed to open URL " + url + ": " + started.error()}, {}};
  desktop::ChildProcess opener = std::move(started).value();
  const auto end = opener.wait_for(desktop::kOpenerWait);
  // An empty end means the wait ran out. The verdict is drawn from end in either case, before the
  // child is moved out.
  Opened opened{desktop::opener_verdict(url, end), std::nullopt};
  if (!end) opened.still_running.emplace(std::move(opener));
  return opened;
}

}  // namespace

Result<void> check_openable(const std::string& url) {
  // Strict parsing refuses malformed text that Qt would otherwise try to repair. A scheme is
  // required but a host is not: "mailto:someone" passes, "page.html" does not.
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  // A leading "-" would read as an option to the handler.
  if (url.empty() || url.front() == '-' || !parsed.isValid() || parsed.isRelative()) {
    return Error{"Failed to open URL " + url + ": not an absolute URL"};
  }
  return {};
}

DesktopUrlOpener::DesktopUrlOpener()
    : environment_(desktop::for_started_programs(desktop::Environment::current())) {}

void DesktopUrlOpener::open_url(const std::string& url, Done done) {
  if (auto checked = check_openable(url); !checked) return done(checked);
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    if (!QDesktopServices::openUrl(parsed)) return done(Error{"Failed to open URL " + url});
    return done({});
  }
  // The job holds its own copy of url, as the caller's string may be gone when it runs.
  thread_.post([this, url, scheme = parsed.scheme().toStdString(),
                done = std::move(done)]() -> std::optional<desktop::ChildProcess> {
    try {
      Opened opened = open_with_xdg_open(url, scheme, environment_);
      done(std::move(opened.verdict));
      return std::move(opened.still_running);
    } catch (const std::exception& error) {
      done(Error{"Failed to open URL " + url + ": " + error.what()});
      return std::nullopt;
    }
  });
}

}  // namespace morvast_app::host::qt
