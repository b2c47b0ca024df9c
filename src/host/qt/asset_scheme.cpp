#include "host/qt/asset_scheme.hpp"

#include <malloc.h>

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "assets/request.hpp"
#include "host/qt/web_bridge.hpp"

namespace morvast_app::host::qt {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

// How long requests must pause before the free heap is handed back: a page's burst of requests is
// over by then, and the hand-back (a few milliseconds) runs once per burst.
constexpr int kPauseMs = 1000;

void release_free_heap() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

AssetSchemeHandler::AssetSchemeHandler(const assets::AssetSet& assets, std::string csp,
                                       QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), assets_(assets), csp_(std::move(csp)) {
  pause_.setSingleShot(true);
  pause_.setInterval(kPauseMs);
  connect(&pause_, &QTimer::timeout, this, release_free_heap);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  pause_.start();
  const QUrl url = job->requestUrl();
  if (!is_app_url(url)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QByteArray tail =
      url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);  // path, query and fragment
  auto answer = assets::answer_request(assets_, std::string_view(tail.data(), tail.size()), csp_);
  if (!answer) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* body = new QBuffer(job);  // owned by the job, freed with it
  body->setData(answer->bytes.data(), static_cast<qsizetype>(answer->bytes.size()));
  job->reply(QByteArray::fromStdString(answer->content_type), body);
}

}  // namespace morvast_app::host::qt
