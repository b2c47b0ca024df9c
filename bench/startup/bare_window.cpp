// The baseline: a bare Qt WebEngine window that loads one tiny page from a secure custom scheme.
#include <unistd.h>

#include <cstdlib>

#include <QApplication>
#include <QBuffer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

// Answers each request with the same page, without looking at the URL.
class TinyPage final : public QWebEngineUrlSchemeHandler {
 public:
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    // The job is the buffer's parent, so the buffer lasts as long as the job; a local one would be
    // gone before the reply is read.
    auto* body = new QBuffer(job);
    body->setData(
        "<!doctype html><html><head><title>bare</title></head>"
        "<body style=\"background:#150E1C;color:#fff\">bare</body></html>");
    job->reply("text/html", body);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Chromium won't run its sandbox as root. The engine reads this variable when it starts, so it
  // is set before that.
  if (geteuid() == 0) setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox", 1);
  QWebEngineUrlScheme scheme("bench");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  // Schemes must be registered before the engine starts, here even before the application object.
  QWebEngineUrlScheme::registerScheme(scheme);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  // The profile doesn't take ownership. Declared before the view, the handler is destroyed after
  // it.
  TinyPage handler;
  QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("bench", &handler);
  QWebEngineView view;
  view.resize(1280, 760);
  view.load(QUrl("bench://app/index.html"));
  view.show();
  return QApplication::exec();
}
