#pragma once
// One page call as the host delivers it, and the readers that turn its JSON arguments into
// typed values or into the host's invalid-argument text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "host/host.hpp"

namespace morvast_app::bridge {

// Answers one call, exactly once, from any thread.
using Responder = std::function<void(CommandResult)>;

struct Call {
  std::string name;
  host::WindowPtr window;  // the calling window
  Json args;               // the JSON object of named arguments
  Responder respond;
  // Turns a page-channel argument (the host's own representation) into a channel, or null.
  std::function<host::PageChannelPtr(const Json&)> resolve_channel;
};

// The host's text for a name that is no command.
std::string command_not_found_text(std::string_view name);

Result<std::uint32_t> arg_u32(const Call& call, std::string_view key);
Result<bool> arg_bool(const Call& call, std::string_view key);
Result<std::string> arg_text(const Call& call, std::string_view key);
Result<Json> arg_array(const Call& call, std::string_view key);
Result<host::PageChannelPtr> arg_channel(const Call& call, std::string_view key);

}  // namespace morvast_app::bridge
