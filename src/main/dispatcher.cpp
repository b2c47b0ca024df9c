/*
 * Keeps commands by name and runs each either at once on the calling thread or as a task of the
 * runtime. A sync body returns its result and the wrapper answers with it; an async body has to
 * answer through the call itself.
 */
#include "main/dispatcher.hpp"

#include <utility>

namespace morvast_app {

Command sync_command(std::function<CommandResult(host::App&, const bridge::Call&)> body) {
  return Command{Command::Runs::sync, [body = std::move(body)](host::App& app, bridge::Call call) {
                   call.respond(body(app, call));
                 }};
}

Command async_command(std::function<void(host::App&, bridge::Call)> body) {
  return Command{Command::Runs::async, std::move(body)};
}

Result<void> Dispatcher::add(std::string name, Command command) {
  const auto [it, inserted] = commands_.emplace(name, std::move(command));
  if (!inserted) return Error{"command " + name + " registered twice"};
  return {};
}

bool Dispatcher::dispatch(host::App& app, bridge::Call call) const {
  const auto it = commands_.find(call.name);
  // The call goes unanswered here; false leaves that to the caller.
  if (it == commands_.end()) return false;
  const Command& command = it->second;
  if (command.runs == Command::Runs::sync) {
    command.wrapper(app, std::move(call));
  } else {
    // The task owns its wrapper and call but only refers to app, which must outlive it.
    runtime_.spawn([&app, wrapper = command.wrapper, call = std::move(call)]() mutable {
      wrapper(app, std::move(call));
    });
  }
  return true;
}

}  // namespace morvast_app
