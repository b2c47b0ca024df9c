#pragma once
// The native object a page reaches over the web channel: one per web view. It takes page calls,
// hands them to the command handler and answers on the GUI thread.
#include <atomic>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "host/host.hpp"
#include "host/host_hooks.hpp"

class QWebEnginePage;

namespace morvast_app::host::qt {

// The JSON form of a page channel inside call arguments: {"__MORVAST_CHANNEL__": "<id>"}.
inline constexpr const char* kChannelMarker = "__MORVAST_CHANNEL__";

class WebBridge final : public QObject {
  Q_OBJECT

 public:
  WebBridge(App& app, const CommandHandler& handler, WindowPtr window, QWebEnginePage& page);
  ~WebBridge() override;

  // From the page: a command name, its JSON arguments as text, and the page's id for the call.
  Q_INVOKABLE void invoke(const QString& name, const QString& args_json, const QString& call_id);

 signals:
  void resolved(const QString& call_id, bool ok, const QString& payload);
  void channelMessage(const QString& channel_id, const QString& message);

 private:
  bridge::Responder responder_for(const QString& call_id);

  App& app_;
  const CommandHandler& handler_;
  WindowPtr window_;
  QWebEnginePage& page_;
  std::shared_ptr<std::atomic<bool>> alive_;
};

// True for addresses on the application origin, morvast://app.
bool is_app_url(const class QUrl& url);

}  // namespace morvast_app::host::qt
