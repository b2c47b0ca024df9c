#pragma once
// The command dispatcher: exact name matching, sync commands on the caller's (main) thread,
// async commands as tasks on the task runtime. Each subsystem adds its commands through
// `<subsystem>::register_commands(host::Dispatcher&)`.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "host/bridge.hpp"
#include "host/host.hpp"
#include "runtime/task_runtime.hpp"

namespace morvast_app::host {

struct Command {
  enum class Runs { sync, async };
  Runs runs = Runs::sync;
  // Reads the declared arguments, runs the body and answers through call.respond exactly once.
  std::function<void(App&, bridge::Call)> wrapper;
};

// A sync command whose body returns its outcome directly.
Command sync_command(std::function<CommandResult(App&, const bridge::Call&)> body);
// An async command whose body answers through call.respond when it ends.
Command async_command(std::function<void(App&, bridge::Call)> body);
// A command that opens the address its body builds from the arguments (or fails with the body's
// error). It returns without waiting for the opener; the page has its answer when the opener has
// one: null, or the opener's message unless `failure` stands in for every one.
Command opening_command(std::function<Result<std::string>(const bridge::Call&)> address,
                        std::optional<std::string> failure = std::nullopt);

class Dispatcher {
 public:
  explicit Dispatcher(runtime::TaskRuntime& runtime) : runtime_(runtime) {}

  // The runtime that async commands run on, for commands that start work of their own there.
  runtime::TaskRuntime& runtime() const { return runtime_; }

  // Registers one command; a name registered twice is refused.
  Result<void> add(std::string name, Command command);

  // Runs the matching command; false when no command has exactly this name (the call is then
  // left unanswered for the host to reject).
  bool dispatch(App& app, bridge::Call call) const;

 private:
  runtime::TaskRuntime& runtime_;
  std::unordered_map<std::string, Command> commands_;
};

}  // namespace morvast_app::host
