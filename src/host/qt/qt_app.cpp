/*
 * Builds and keeps the application's web windows. A window's settings, from the configuration or a
 * run-time spec, become one WindowParams, and create_window turns that into a view, a page with
 * injected scripts, and a web channel to the bridge object. Building and unloading happen on the
 * GUI thread; build_window brings callers from other threads onto it, while get_window may be
 * called anywhere because a mutex guards the label map. At the close, unload_pages moves each page
 * to a blank document and reports once they have all arrived. The views must go before the
 * profile, which they borrow.
 */
#include "host/qt/qt_app.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>

#include "host/qt/asset_scheme.hpp"
#include "host/qt/edge_resize.hpp"
#include "host/qt/gui_thread.hpp"
#include "host/qt/page_permissions.hpp"
#include "host/qt/qt_window.hpp"
#include "host/qt/web_bridge.hpp"

namespace morvast_app::host::qt {
namespace {

QString read_resource(const QString& path) {
  QFile file(path);
  // A resource that cannot be opened reads as an empty string, so callers test for emptiness
  // rather than for an error.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Qt's web channel client and our bridge, in one scope with the window's label.
Result<QString> bridge_script(const std::string& label) {
  const QString channel = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  const QString bridge = read_resource(QStringLiteral(":/morvast/host_bridge.js"));
  if (channel.isEmpty() || bridge.isEmpty()) return Error{"the page bridge scripts are missing"};
  // Dumped as JSON, the label becomes a quoted and escaped script literal: main gives const label
  // = "main"; and a quote inside a label cannot end the string early.
  const QString label_literal = QString::fromStdString(Json(label).dump());
  return QStringLiteral("(function () {\n\"use strict\";\nconst label = ") + label_literal +
         QStringLiteral(";\n") + channel + QStringLiteral("\n") + bridge +
         QStringLiteral("\n})();\n");
}

QWebEngineScript document_script(const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  // Runs before the page's own scripts, and in their world, so that they find what it defines
  // already in place. Frames inside the page do not get it.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

PageFeature page_feature(QWebEnginePage::Feature feature) {
  switch (feature) {
    case QWebEnginePage::MediaAudioCapture:
      return PageFeature::audio_capture;
    case QWebEnginePage::MediaVideoCapture:
      return PageFeature::video_capture;
    case QWebEnginePage::MediaAudioVideoCapture:
      return PageFeature::audio_video_capture;
    case QWebEnginePage::DesktopVideoCapture:
      return PageFeature::desktop_video_capture;
    case QWebEnginePage::DesktopAudioVideoCapture:
      return PageFeature::desktop_audio_video_capture;
    case QWebEnginePage::Geolocation:
      return PageFeature::geolocation;
    case QWebEnginePage::Notifications:
      return PageFeature::notifications;
    case QWebEnginePage::MouseLock:
      return PageFeature::mouse_lock;
  }
  // Reached by a feature the switch does not list; it is then refused like the rest.
  return PageFeature::other;
}

const QUrl kUnloaded(QStringLiteral("about:blank"));

// A page that stays on the application origin (until it is unloaded at the close), sends
// new-window links to the system browser and answers every permission request.
class HostPage final : public QWebEnginePage {
 public:
  HostPage(QWebEngineProfile& profile, UrlOpener& opener, QObject* parent)
      : QWebEnginePage(&profile, parent), opener_(opener) {
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { open_outside(request); });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
              // The encoded origin may or may not end in a slash; grants_page_feature accepts both
              // forms.
              const bool granted = grants_page_feature(
                  origin.toString(QUrl::FullyEncoded).toStdString(), page_feature(feature));
              setFeaturePermission(origin, feature,
                                   granted ? QWebEnginePage::PermissionGrantedByUser
                                           : QWebEnginePage::PermissionDeniedByUser);
            });
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) override {
    // Only the main frame is held to the application's URLs; subframes may load others. The blank
    // page is let through only once unload has begun.
    return !is_main_frame || is_app_url(url) || (unloading_ && url == kUnloaded);
  }

 public:
  // Leaves the document for an empty one, as a navigation does: its page-hide and unload
  // handlers run, and what they send goes on without it. `done` runs once the empty one is in.
  void unload(std::function<void()> done) {
    // Set before setUrl, or acceptNavigationRequest would turn the blank page away and `done`
    // would never run.
    unloading_ = true;
    // A load already under way can finish first, so the URL is checked before `done` runs. The
    // connection stays, so `done` may run more than once and the caller has to allow for that.
    connect(this, &QWebEnginePage::loadFinished, this, [this, done = std::move(done)] {
      if (url() == kUnloaded) done();
    });
    setUrl(kUnloaded);
  }

 private:
  void open_outside(const QWebEngineNewWindowRequest& request) {
    const QUrl url = request.requestedUrl();
    static const QStringList external = {"http", "https", "mailto", "tel"};
    // Windows that a script opens without a user's click or key press are dropped, as are links of
    // other schemes.
    if (!request.isUserInitiated() || !external.contains(url.scheme())) return;
    // A link has no one to tell of a failure.
    opener_.open_url(url.toString(QUrl::FullyEncoded).toStdString(), [](Result<void>) {});
  }

  UrlOpener& opener_;
  bool unloading_ = false;
};

void place(QWidget& widget, const WindowParams& params) {
  widget.resize(params.width, params.height);
  if (params.min_width > 0 || params.min_height > 0) {
    widget.setMinimumSize(params.min_width, params.min_height);
  }
  // Comes after the minimum size because it overrides it: both limits become the width and height.
  if (!params.resizable) widget.setFixedSize(params.width, params.height);
  if (params.center) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Uses the widget's size after the limits above have been applied. With 1920x1040 available
      // at the origin, an 800x600 window goes to (560, 220). Without a primary screen the position
      // is left alone.
      QRect frame(QPoint(0, 0), widget.size());
      frame.moveCenter(screen->availableGeometry().center());
      widget.move(frame.topLeft());
    }
  }
}

Qt::WindowFlags flags_for(const WindowParams& params) {
  Qt::WindowFlags flags = Qt::Window;
  if (!params.decorations) flags |= Qt::FramelessWindowHint;
  if (params.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (params.skip_taskbar) flags |= Qt::Tool;
  if (!params.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
  return flags;
}

}  // namespace

// Fields not copied here keep their WindowParams defaults: such a window is visible, focusable,
// focused, resizable and opaque.
WindowParams params_from(const config::WindowConfig& config) {
  WindowParams params;
  params.label = config.label;
  params.page = config.url;
  params.title = config.title;
  params.width = config.width;
  params.height = config.height;
  params.min_width = config.min_width;
  params.min_height = config.min_height;
  params.center = config.center;
  params.decorations = config.decorations;
  params.background = QColor(config.background.red, config.background.green, config.background.blue,
                             config.background.alpha);
  return params;
}

// Minimum sizes and centring are not taken from a spec, so they stay at 0 and false.
WindowParams params_from(const WebviewWindowSpec& spec) {
  WindowParams params;
  params.label = spec.label;
  params.page = spec.page;
  params.title = spec.title;
  params.width = spec.width;
  params.height = spec.height;
  params.visible = spec.visible;
  params.focusable = spec.focusable;
  params.focused = spec.focused;
  params.decorations = spec.decorations;
  params.transparent = spec.transparent;
  params.resizable = spec.resizable;
  params.always_on_top = spec.always_on_top;
  params.skip_taskbar = spec.skip_taskbar;
  params.background = spec.transparent ? QColor(Qt::transparent) : QColor(Qt::white);
  return params;
}

// All four are kept as references and must outlive this object.
QtApp::QtApp(const ManagedState& state, UrlOpener& opener, const CommandHandler& handler,
             QWebEngineProfile& profile)
    : state_(state), opener_(opener), handler_(handler), profile_(profile) {}

// Views (and with them their pages) go before the profile they use.
QtApp::~QtApp() { views_.clear(); }

void QtApp::unload_pages(std::function<void()> unloaded) {
  std::vector<HostPage*> pages;
  for (const auto& [label, view] : views_) {
    if (auto* page = dynamic_cast<HostPage*>(view->page())) pages.push_back(page);
  }
  if (pages.empty()) {
    unloaded();
    return;
  }
  // Shared with the page callbacks, which run after this function has returned.
  auto left = std::make_shared<std::size_t>(pages.size());
  auto all = std::make_shared<std::function<void()>>(std::move(unloaded));
  for (HostPage* page : pages) {
    // Each page has its own flag, so a repeated report from one page is not counted for another.
    // With two pages the count goes 2, 1, 0, and `unloaded` runs at 0.
    page->unload([left, all, counted = std::make_shared<bool>(false)] {
      if (std::exchange(*counted, true)) return;
      if (--*left == 0) (*all)();
    });
  }
}

WindowPtr QtApp::get_window(std::string_view label) {
  const std::lock_guard lock(windows_mutex_);
  const auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

Result<WindowPtr> QtApp::build_window(const WebviewWindowSpec& spec) {
  // Capturing the spec by reference works because call waits for the outcome. On the GUI thread it
  // builds the window directly.
  return GuiThread::call<WindowPtr>([this, &spec] { return create_window(params_from(spec)); });
}

Result<WindowPtr> QtApp::create_window(const WindowParams& params) {
  // This check and the insertion at the end take the lock separately; no other window can claim
  // the label in between because creation stays on the GUI thread.
  if (get_window(params.label)) {
    return Error{"a window labelled '" + params.label + "' already exists"};
  }
  // Fetched before any widget exists, so a failure leaves nothing to undo.
  auto script = bridge_script(params.label);
  if (!script) return script.error();
  const QString links = read_resource(QStringLiteral(":/morvast/link_opener.js"));
  const QString app_fetch = read_resource(QStringLiteral(":/morvast/app_fetch.js"));

  auto view = std::make_unique<QWebEngineView>();
  view->setWindowFlags(flags_for(params));
  view->setWindowTitle(QString::fromStdString(params.title));
  // Has to be set before the native window is created, which winId or show does below.
  if (params.transparent) view->setAttribute(Qt::WA_TranslucentBackground);
  if (!params.focused || !params.focusable) view->setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Window, params.background);
  view->setPalette(palette);
  view->setAutoFillBackground(!params.transparent);
  place(*view, params);

  auto window = std::make_shared<QtWindow>(params.label, view.get());
  // Owned by the view, and in turn owns the channel and the bridge, so all of them go when the
  // view does.
  auto* page = new HostPage(profile_, opener_, view.get());
  page->setBackgroundColor(params.background);
  // The scripts and the channel are in place before load, since the first document needs them as
  // it is created.
  page->scripts().insert(document_script(QStringLiteral("morvast-bridge"), script.value()));
  page->scripts().insert(document_script(QStringLiteral("morvast-links"), links));
  page->scripts().insert(document_script(QStringLiteral("morvast-fetch"), app_fetch));
  auto* channel = new QWebChannel(page);
  auto* bridge = new WebBridge(*this, handler_, window, *page);
  bridge->setParent(page);
  channel->registerObject(QStringLiteral("morvast"), bridge);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);
  view->setPage(page);
  view->load(QUrl(QString::fromUtf8(kAppOrigin) + "/" + QString::fromStdString(params.page)));
  if (!params.transparent) set_native_background(*view, params.background);
  // A window without the system's frame has no edges of the system's to resize it by.
  if (!params.decorations && params.resizable) {
    // Asking for the id creates the native window; before that windowHandle returns null.
    view->winId();
    if (QWindow* native = view->windowHandle()) new EdgeResizer(*native);
  }
  // Must come before show, as set_skip_taskbar works on a window not yet shown.
  if (params.skip_taskbar) set_skip_taskbar(*view);
  if (params.visible) {
    view->show();
    if (params.focused && params.focusable) view->activateWindow();
  }

  // Other threads can find the window only from here on, when it is fully built.
  const std::lock_guard lock(windows_mutex_);
  windows_.emplace(params.label, window);
  views_.emplace(params.label, std::move(view));
  return WindowPtr(window);
}

}  // namespace morvast_app::host::qt
