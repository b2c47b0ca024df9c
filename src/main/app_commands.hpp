#pragma once
// The window and legal commands, and their registration.
#include <string>
#include <string_view>

#include "host/dispatcher.hpp"
#include "host/host.hpp"

namespace morvast_app::app_commands {

// Acts on the calling window; only "main" may. Answers the maximised state (false for "close").
CommandResult window_action(host::Window& window, std::string_view action);

// The address of a legal page on the maker's site; "Invalid page" for an unknown topic.
Result<std::string> legal_page_url(std::string_view site, std::string_view topic);

// Registers window_action and open_legal.
Result<void> register_commands(host::Dispatcher& dispatcher);

}  // namespace morvast_app::app_commands
