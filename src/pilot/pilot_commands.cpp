/*
 * Connects the command to the shared endpoint cell and turns the cell's answer into a JSON string
 * or an error reply.
 */
#include "pilot/pilot_commands.hpp"

#include "config/build_settings.hpp"
#include "pilot/endpoint.hpp"

namespace morvast_app::pilot {

Result<void> register_commands(host::Dispatcher& dispatcher) {
  // Captured by reference in the handler below, so the runtime must outlive every call of the
  // command.
  runtime::TaskRuntime& runtime = dispatcher.runtime();
  return dispatcher.add(
      "voice_endpoint", host::async_command([&runtime](host::App&, bridge::Call call) {
        PilotSettings settings{std::string(settings::kPilotCaPem),
                               std::string(settings::kVoiceHost), settings::kVoicePort};
        voice_endpoint(pilot_endpoint(), runtime.executor(), std::move(settings),
                       [respond = std::move(call.respond)](Result<std::string> address) {
                         if (!address) {
                           // Reports this call's own failed start-up; a later call may still
                           // succeed.
                           respond(address.error());
                           return;
                         }
                         respond(Json(std::move(address).value()));
                       });
      }));
}

}  // namespace morvast_app::pilot
