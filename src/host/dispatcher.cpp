/*
 * Adapts command bodies of different shapes to one wrapper signature and runs the one whose name
 * matches a call. Both kinds of command go through run_guarded, sync ones before dispatch returns
 * and async ones inside a runtime task. The command map has no lock, so add must not run while
 * another thread dispatches.
 */
#include "host/dispatcher.hpp"

#include <exception>
#include <utility>

namespace morvast_app::host {
namespace {

// No exception crosses the bridge: a command that throws answers with an error instead of ending
// the process (on the runtime it would end the process outright).
void run_guarded(const std::function<void(App&, bridge::Call)>& wrapper, App& app,
                 bridge::Call call) {
  // Copied before the call is moved into the wrapper: the catch blocks still need both to answer.
  const bridge::Responder respond = call.respond;
  const std::string name = call.name;
  try {
    wrapper(app, std::move(call));
  } catch (const std::exception& error) {
    if (respond) respond(Error{"command " + name + " failed: " + error.what()});
  } catch (...) {
    if (respond) respond(Error{"command " + name + " failed"});
  }
}

}  // namespace

Command sync_command(std::function<CommandResult(App&, const bridge::Call&)> body) {
  return Command{Command::Runs::sync, [body = std::move(body)](App& app, bridge::Call call) {
                   call.respond(body(app, call));
                 }};
}

Command async_command(std::function<void(App&, bridge::Call)> body) {
  return Command{Command::Runs::async, std::move(body)};
}

Command opening_command(std::function<Result<std::string>(const bridge::Call&)> address,
                        std::optional<std::string> failure) {
  return Command{Command::Runs::sync, [address = std::move(address), failure = std::move(failure)](
                                          App& app, bridge::Call call) {
                   const Result<std::string> url = address(call);
                   if (!url) return call.respond(url.error());
                   // The callback owns the responder and a copy of the failure text, since it may
                   // run after this wrapper has returned and on another thread.
                   app.opener().open_url(url.value(), [respond = std::move(call.respond),
                                                       failure](Result<void> opened) {
                     if (opened) return respond(Json(nullptr));
                     respond(Error{failure.value_or(opened.error())});
                   });
                 }};
}

Result<void> Dispatcher::add(std::string name, Command command) {
  // The name is copied, not moved, because the error below still uses it; a refused duplicate
  // leaves the first command in place.
  const auto [it, inserted] = commands_.emplace(name, std::move(command));
  if (!inserted) return Error{"command " + name + " registered twice"};
  return {};
}

bool Dispatcher::dispatch(App& app, bridge::Call call) const {
  const auto it = commands_.find(call.name);
  if (it == commands_.end()) return false;
  const Command& command = it->second;
  if (command.runs == Command::Runs::sync) {
    run_guarded(command.wrapper, app, std::move(call));
  } else {
    // The task may outlast dispatch, so it holds its own wrapper and call; the app is only
    // referenced and must outlive it.
    runtime_.spawn([&app, wrapper = command.wrapper, call = std::move(call)]() mutable {
      run_guarded(wrapper, app, std::move(call));
    });
  }
  // Means the name was known, not that the command succeeded.
  return true;
}

}  // namespace morvast_app::host
