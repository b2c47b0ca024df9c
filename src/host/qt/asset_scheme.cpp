#include "host/qt/asset_scheme.hpp"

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

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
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
