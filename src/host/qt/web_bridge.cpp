/*
 * Carries calls from a page to the command handler and brings answers and channel messages back as
 * signals. invoke builds a call with a one-shot responder and a channel resolver, checks the
 * page's address and the JSON, then hands the call over. Answers may come from other threads, so
 * both ways back post to the GUI thread and test the bridge there through a QPointer, which is
 * null once the bridge has gone.
 */
#include "host/qt/web_bridge.hpp"

#include <exception>

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include "host/qt/gui_thread.hpp"

namespace morvast_app::host::qt {
namespace {

class QtPageChannel final : public PageChannel {
 public:
  QtPageChannel(QPointer<WebBridge> bridge, std::shared_ptr<std::atomic<bool>> alive, QString id)
      : bridge_(std::move(bridge)), alive_(std::move(alive)), id_(std::move(id)) {}

  Result<void> send(std::string_view message) override {
    // The shared flag can be read from any thread, even after the bridge has gone. The bridge may
    // still go before the posted step runs, hence the second check there; success means posted,
    // not delivered.
    if (!alive_->load()) return Error{"the page channel is closed"};
    auto text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    const bool posted = GuiThread::post([bridge = bridge_, id = id_, text = std::move(text)] {
      if (bridge) emit bridge->channelMessage(id, text);
    });
    if (!posted) return Error{"the host is not running"};
    return {};
  }

 private:
  QPointer<WebBridge> bridge_;
  std::shared_ptr<std::atomic<bool>> alive_;
  QString id_;
};

PageChannelPtr channel_from_marker(const Json& value, QPointer<WebBridge> bridge,
                                   std::shared_ptr<std::atomic<bool>> alive) {
  // {"__MORVAST_CHANNEL__": "7"} gives a channel with id "7"; a second key, or a number in place
  // of the string, gives null.
  if (!value.is_object() || value.size() != 1) return nullptr;
  const auto it = value.find(kChannelMarker);
  if (it == value.end() || !it->is_string()) return nullptr;
  return std::make_shared<QtPageChannel>(std::move(bridge), std::move(alive),
                                         QString::fromStdString(it->get<std::string>()));
}

}  // namespace

bool is_app_url(const QUrl& url) {
  // port() is -1 when the address names none, so an explicit port fails even with the right scheme
  // and host.
  return url.scheme() == QStringLiteral("morvast") && url.host() == QStringLiteral("app") &&
         url.port() == -1 && url.userInfo().isEmpty();
}

WebBridge::WebBridge(App& app, const CommandHandler& handler, WindowPtr window,
                     QWebEnginePage& page)
    : app_(app),
      handler_(handler),
      window_(std::move(window)),
      page_(page),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

WebBridge::~WebBridge() { alive_->store(false); }

bridge::Responder WebBridge::responder_for(const QString& call_id) {
  // Copies of the responder share this flag, so the first answer wins whichever copy gives it.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [bridge = QPointer<WebBridge>(this), call_id, answered](CommandResult result) {
    if (answered->exchange(true)) return;
    const bool ok = result.ok();
    const Json payload = ok ? result.value() : Json(result.error());
    // Invalid UTF-8 in a command's text must not end the program.
    auto text =
        QString::fromStdString(payload.dump(-1, ' ', false, Json::error_handler_t::replace));
    GuiThread::post([bridge, call_id, ok, text = std::move(text)] {
      if (bridge) emit bridge->resolved(call_id, ok, text);
    });
  };
}

void WebBridge::invoke(const QString& name, const QString& args_json, const QString& call_id) {
  bridge::Call call;
  call.name = name.toStdString();
  call.window = window_;
  call.respond = responder_for(call_id);
  // Commands may resolve channels on any thread: capture, never touch the bridge there.
  call.resolve_channel = [bridge = QPointer<WebBridge>(this), alive = alive_](const Json& value) {
    return channel_from_marker(value, bridge, alive);
  };
  // Kept because call is moved into the handler. If the handler answers and then throws, the
  // shared flag drops the error sent below.
  const bridge::Responder respond = call.respond;

  // Only our own pages may call commands.
  if (!is_app_url(page_.url())) {
    respond(Error{bridge::command_not_found_text(call.name)});
    return;
  }
  // With false as the last argument, bad JSON yields a discarded value rather than an exception.
  call.args = Json::parse(args_json.toStdString(), nullptr, false);
  if (call.args.is_discarded()) {
    respond(Error{"invalid args for command `" + call.name + "`: not JSON"});
    return;
  }
  const std::string command = call.name;
  try {
    if (!handler_(app_, std::move(call))) respond(Error{bridge::command_not_found_text(command)});
  } catch (const std::exception& error) {
    respond(Error{"command " + command + " failed: " + error.what()});
  }
}

}  // namespace morvast_app::host::qt
