/*
 * Turns a quit into a close that waits for the pages. The event filter swallows the quit and calls
 * begin, which starts the unload and the ticker; tick then polls until close_may_end agrees and
 * ends the event loop.
 */
#include "host/qt/app_close.hpp"

#include <QApplication>
#include <QEvent>

#include "host/qt/qt_app.hpp"

namespace morvast_app::host::qt {

bool close_may_end(const CloseProgress& progress) {
  // Checked first, so a page that never reports its unload cannot hold the close open.
  if (progress.elapsed >= kCloseLimit) return true;
  return progress.pages_unloaded && progress.quiet >= kSendingQuiet;
}

AppClose::AppClose(QtApp& app, std::function<bool()> sending, std::function<void()> begun)
    : app_(app), sending_(std::move(sending)), begun_(std::move(begun)) {
  ticker_.setInterval(kCloseTick);
  connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
  qApp->installEventFilter(this);
}

AppClose::~AppClose() { qApp->removeEventFilter(this); }

bool AppClose::eventFilter(QObject* watched, QEvent* event) {
  if (watched != qApp || event->type() != QEvent::Quit) return false;
  begin();
  return true;
}

void AppClose::begin() {
  if (closing_) return;
  closing_ = true;
  clock_.start();
  if (begun_) begun_();
  QApplication::closeAllWindows();
  app_.unload_pages([this] {
    unloaded_ = true;
    // Quiet time counts from here: unloaded at 400 ms with nothing sending, the close may end from
    // 550 ms.
    last_busy_ = elapsed();
  });
  ticker_.start();
}

void AppClose::tick() {
  const std::chrono::milliseconds now = elapsed();
  if (sending_ && sending_()) last_busy_ = now;
  if (!close_may_end(
          {now, unloaded_, unloaded_ ? now - last_busy_ : std::chrono::milliseconds{0}})) {
    return;
  }
  ticker_.stop();
  // A quit here would return as the event that the filter swallows.
  QCoreApplication::exit(0);
}

std::chrono::milliseconds AppClose::elapsed() const {
  return std::chrono::milliseconds{clock_.elapsed()};
}

}  // namespace morvast_app::host::qt
