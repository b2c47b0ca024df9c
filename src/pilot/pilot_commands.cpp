#include "pilot/pilot_commands.hpp"

#include "config/build_settings.hpp"
#include "pilot/endpoint.hpp"

namespace morvast_app {

Result<void> register_pilot_commands(Dispatcher& dispatcher, runtime::TaskRuntime& runtime) {
  return dispatcher.add(
      "voice_endpoint", async_command([&runtime](host::App&, bridge::Call call) {
        pilot::PilotSettings settings{std::string(settings::kPilotCaPem),
                                      std::string(settings::kVoiceHost), settings::kVoicePort};
        pilot::voice_endpoint(pilot::pilot_endpoint(), runtime.executor(), std::move(settings),
                              [respond = std::move(call.respond)](Result<std::string> address) {
                                if (!address) {
                                  respond(Error{address.error()});
                                  return;
                                }
                                respond(Json(std::move(address).value()));
                              });
      }));
}

}  // namespace morvast_app
