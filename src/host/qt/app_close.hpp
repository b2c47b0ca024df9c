#pragma once
// How the application ends, whichever way it is asked to (its last window closed, a window
// command, a termination signal): every page is unloaded first, so that its page-hide work runs,
// and the event loop goes on, with the local proxy, until what that work sent has gone out or the
// close has had its time.
#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace morvast_app::host::qt {

class QtApp;

inline constexpr std::chrono::milliseconds kCloseLimit{1500};
// Once the pages are unloaded, this long with nothing going out ends the wait: a request their
// page-hide work made reaches the proxy well within it.
inline constexpr std::chrono::milliseconds kSendingQuiet{150};
inline constexpr std::chrono::milliseconds kCloseTick{10};

struct CloseProgress {
  std::chrono::milliseconds elapsed{0};  // since the close began
  bool pages_unloaded = false;
  std::chrono::milliseconds quiet{0};  // since the pages unloaded or something last went out
};

// Whether the event loop may end now.
bool close_may_end(const CloseProgress& progress);

class AppClose final : public QObject {
 public:
  // `sending` tells whether requests of the pages are still going out; `begun` hears the start.
  AppClose(QtApp& app, std::function<bool()> sending, std::function<void()> begun);
  ~AppClose() override;
  AppClose(const AppClose&) = delete;
  AppClose& operator=(const AppClose&) = delete;

  // Closes every window and unloads every page; the event loop ends once close_may_end holds.
  // Later calls do nothing.
  void begin();

 protected:
  // A quit (the last window closed, QCoreApplication::quit) begins the close instead.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tick();
  std::chrono::milliseconds elapsed() const;

  QtApp& app_;
  std::function<bool()> sending_;
  std::function<void()> begun_;
  bool closing_ = false;
  bool unloaded_ = false;
  std::chrono::milliseconds last_busy_{0};
  QElapsedTimer clock_;
  QTimer ticker_;
};

}  // namespace morvast_app::host::qt
