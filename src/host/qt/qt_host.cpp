#include "host/qt/qt_host.hpp"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <utility>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "host/qt/app_close.hpp"
#include "host/qt/asset_scheme.hpp"
#include "host/qt/gui_thread.hpp"
#include "host/qt/qt_app.hpp"
#include "host/qt/termination_signals.hpp"

namespace morvast_app::host::qt {
namespace {

// The GUI thread's post target for as long as the host runs. However run() ends, it is cleared
// first, queued work is dropped (so that threads waiting on it wake with an error), and then the
// teardown hook runs, all before the windows go.
class GuiThreadAttachment {
 public:
  GuiThreadAttachment(QObject& target, std::function<void()> before_teardown)
      : target_(target), before_teardown_(std::move(before_teardown)) {
    GuiThread::attach(&target_);
  }
  ~GuiThreadAttachment() {
    GuiThread::attach(nullptr);
    if (before_teardown_) before_teardown_();
  }
  GuiThreadAttachment(const GuiThreadAttachment&) = delete;
  GuiThreadAttachment& operator=(const GuiThreadAttachment&) = delete;

 private:
  QObject& target_;
  std::function<void()> before_teardown_;
};

// Until the event loop runs, a fatal message from Qt is a failure to start.
Builder::StartFailure start_failure;
QtMessageHandler previous_handler = nullptr;

void report_fatal_start(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg && start_failure) start_failure(text.toStdString());
  if (previous_handler) previous_handler(type, context, text);
}

// Installed for start-up only; removed once the event loop has taken over, and on every return.
struct StartFailureHandler {
  explicit StartFailureHandler(Builder::StartFailure report) {
    start_failure = std::move(report);
    previous_handler = qInstallMessageHandler(report_fatal_start);
  }
  ~StartFailureHandler() { release(); }
  StartFailureHandler(const StartFailureHandler&) = delete;
  StartFailureHandler& operator=(const StartFailureHandler&) = delete;
  void release() {
    if (!start_failure) return;
    qInstallMessageHandler(previous_handler);
    start_failure = nullptr;
  }
};

// The bundle's icon group, every size it holds, as the icon of every window: task bars and
// window switchers draw it. None when the build carries no such icon.
QIcon window_icon(const std::vector<std::string>& bundle_icons) {
  for (const std::string& icon : bundle_icons) {
    if (!icon.ends_with(".ico")) continue;
    const QString path = QStringLiteral(":/morvast/bundle/") + QString::fromStdString(icon);
    if (QFile::exists(path)) return QIcon(path);
  }
  return {};
}

void configure(QWebEngineProfile& profile) {
  QWebEngineSettings* settings = profile.settings();
  // Pages open nothing outside through unknown schemes; links go through the host's opener.
  settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
  // Otherwise audio contexts stay suspended and sounds refuse to play until the first click, so a
  // call ringing before any click would be silent.
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

}  // namespace

std::vector<std::string> host_arguments(const std::string& configured, bool as_root,
                                        const char* platform_variable, const char* inherited) {
  std::vector<std::string> arguments{"morvast"};
  // On a Wayland desktop the host would otherwise be a Wayland client, whose windows the X11
  // window system can neither see nor place; through XWayland the overlay keeps working.
  if (platform_variable == nullptr || *platform_variable == '\0') {
    arguments.insert(arguments.end(), {"-platform", "xcb"});
  }
  // The engine reads the switches after this marker.
  arguments.emplace_back("--webEngineArgs");
  const auto add_words = [&arguments](const std::string& text) {
    std::istringstream words(text);
    for (std::string word; words >> word;) arguments.push_back(word);
  };
  add_words(configured);
  // Pages of our one origin share a renderer: the overlay window then costs little beside the
  // main one.
  arguments.emplace_back("--process-per-site");
  // The engine's sandbox cannot start as root.
  if (as_root) arguments.emplace_back("--no-sandbox");
  if (inherited != nullptr) add_words(inherited);
  return arguments;
}

Result<void> Builder::run(config::Context context, StartFailure on_fatal) && {
  if (!context.assets) return Error{"the configuration carries no assets"};
  if (!opener_) return Error{"no URL opener was added"};
  if (!handler_) return Error{"no command handler was installed"};

  register_app_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  StartFailureHandler fatal_handler(std::move(on_fatal));

  // The host reads no command line of its own; it builds one for the toolkit and the engine,
  // which both keep pointers into it while the application lives.
  std::vector<std::string> arguments =
      host_arguments(context.main_window.additional_browser_args, geteuid() == 0,
                     std::getenv("QT_QPA_PLATFORM"), std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"));
  // Read into the arguments: while the variable is set the engine would take it alone, and the
  // programs the host starts would inherit it.
  unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  QApplication application(argc, argv.data());
  QApplication::setApplicationName(QString::fromStdString(context.product_name));
  QApplication::setApplicationVersion(QString::fromStdString(context.version));
  QGuiApplication::setDesktopFileName(QString::fromStdString(context.identifier));
  QApplication::setWindowIcon(window_icon(context.bundle_icons));

  // Handled until everything below is gone: a signal after the close has begun (the event loop's
  // end included) ends the process at once.
  std::unique_ptr<TerminationSignals> termination;
  QObject gui_target;

  // One named profile for every window, so that page storage persists between runs.
  QWebEngineProfile profile(QStringLiteral("morvast"));
  configure(profile);
  AssetSchemeHandler scheme(*context.assets, context.csp, nullptr);
  profile.installUrlSchemeHandler(kAppScheme, &scheme);

  QtApp app(state_, *opener_, handler_, profile);
  const GuiThreadAttachment attachment(gui_target, std::move(before_teardown_));
  if (auto main = app.create_window(params_from(context.main_window)); !main) {
    return Error{"cannot build the main window: " + main.error()};
  }
  if (setup_) {
    if (auto ready = setup_(app); !ready) return Error{"the setup hook failed: " + ready.error()};
  }
  fatal_handler.release();
  AppClose close(app, std::move(sending_), [&termination] {
    if (termination) termination->close_begun();
  });
  auto installed = TerminationSignals::install([&close] { close.begin(); });
  if (!installed) return Error{installed.error()};
  termination = std::move(installed).value();
  if (const int code = QApplication::exec(); code != 0) {
    return Error{"the event loop ended with code " + std::to_string(code)};
  }
  return {};
}

}  // namespace morvast_app::host::qt
