/*
 * Serves two page commands: window_action works on the calling window and answers whether it is
 * maximised, and open_legal turns a topic into an address. Both match the page's text against
 * fixed tables, so unlisted text gets an error. The lambdas in register_commands fetch the
 * arguments and pass on a failure to read them before any work starts.
 */
#include "main/app_commands.hpp"

#include <array>

#include "config/build_settings.hpp"

namespace morvast_app::app_commands {
namespace {

enum class WindowAction { drag, minimize, maximize, close, attention, clear, state };

std::optional<WindowAction> parse_action(std::string_view text) {
  // A new action needs a row and a higher count here, plus a case in perform. The match is exact:
  // "Close" is unknown.
  static constexpr std::array<std::pair<std::string_view, WindowAction>, 7> kActions{{
      {"drag", WindowAction::drag},
      {"minimize", WindowAction::minimize},
      {"maximize", WindowAction::maximize},
      {"close", WindowAction::close},
      {"attention", WindowAction::attention},
      {"clear", WindowAction::clear},
      {"state", WindowAction::state},
  }};
  for (const auto& [name, action] : kActions) {
    if (name == text) return action;
  }
  return std::nullopt;
}

Result<void> perform(host::Window& window, WindowAction action) {
  switch (action) {
    case WindowAction::drag:
      return window.start_dragging();
    case WindowAction::minimize:
      return window.minimize();
    case WindowAction::maximize: {
      // An unreadable state counts as not maximised.
      const auto maximized = window.is_maximized();
      // A toggle: "maximize" on a maximised window restores it.
      return maximized.ok() && maximized.value() ? window.unmaximize() : window.maximize();
    }
    case WindowAction::attention:
      return window.request_user_attention(true);
    case WindowAction::clear:
      return window.request_user_attention(false);
    // close is dealt with before perform is called, and state changes nothing: the reading taken
    // afterwards is its whole answer.
    case WindowAction::close:
    case WindowAction::state:
      return {};
  }
  return {};
}

constexpr std::array<std::string_view, 4> kLegalTopics{"terms", "privacy", "en/terms.html",
                                                       "en/privacy.html"};

}  // namespace

CommandResult window_action(host::Window& window, std::string_view action_text) {
  if (window.label() != "main") return Error{"Invalid window"};
  const auto action = parse_action(action_text);
  if (!action) return Error{"Unknown action"};
  // Answered here, so that the state is not read from a window just asked to close.
  if (*action == WindowAction::close) {
    if (auto closed = window.close(); !closed) return closed.error();
    return Json(false);
  }
  if (auto done = perform(window, *action); !done) return done.error();
  // Read after the action. Unlike in the toggle, an unreadable state is an error here, though the
  // action has already been carried out.
  const auto maximized = window.is_maximized();
  if (!maximized) return maximized.error();
  return Json(maximized.value());
}

Result<std::string> legal_page_url(std::string_view site, std::string_view topic) {
  for (const auto known : kLegalTopics) {
    // The whole topic must match: "terms" gives the site plus "/terms", while "terms/x" is
    // refused. The slash is added here, so site should not end in one.
    if (known == topic) return std::string(site) + "/" + std::string(topic);
  }
  return Error{"Invalid page"};
}

Result<void> register_commands(host::Dispatcher& dispatcher) {
  auto window =
      dispatcher.add("window_action",
                     host::sync_command([](host::App&, const bridge::Call& call) -> CommandResult {
                       const auto action = bridge::arg_text(call, "action");
                       if (!action) return action.error();
                       if (!call.window) return Error{"Invalid window"};
                       return window_action(*call.window, action.value());
                     }));
  if (!window) return window;
  return dispatcher.add("open_legal",
                        host::opening_command([](const bridge::Call& call) -> Result<std::string> {
                          const auto topic = bridge::arg_text(call, "topic");
                          if (!topic) return topic.error();
                          return legal_page_url(settings::kMakerSite, topic.value());
                        }));
}

}  // namespace morvast_app::app_commands
