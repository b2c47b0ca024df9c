#include "main/steam/steam_commands.hpp"

#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "host/bridge.hpp"
#include "main/steam/steam_fetch.hpp"
#include "main/steam/steam_open.hpp"

namespace morvast_app {
namespace {

using steam::SteamSites;

struct FetchJob {
  bridge::Responder respond;
  std::function<CommandResult()> fetch;
};

// Runs the fetch on a thread of its own, which answers the call when the fetch ends.
void answer_from_fetch_thread(bridge::Responder respond, std::function<CommandResult()> fetch) {
  auto job = std::make_shared<FetchJob>(FetchJob{std::move(respond), std::move(fetch)});
  try {
    std::thread([job] { job->respond(job->fetch()); }).detach();
  } catch (const std::system_error&) {
    job->respond(Error{std::string(steam::kHttpError)});
  }
}

Command open_store_command(const SteamSites& sites) {
  return sync_command([sites](host::App& app, const bridge::Call& call) -> CommandResult {
    const auto app_id = bridge::arg_u32(call, "appId");
    if (!app_id) return Error{app_id.error()};
    return steam::open_store(app.opener(), sites, app_id.value());
  });
}

Command open_profile_command(const SteamSites& sites) {
  return sync_command([sites](host::App& app, const bridge::Call& call) -> CommandResult {
    const auto path = bridge::arg_text(call, "path");
    if (!path) return Error{path.error()};
    return steam::open_profile(app.opener(), sites, path.value());
  });
}

Command steam_chat_command() {
  return sync_command([](host::App& app, const bridge::Call& call) -> CommandResult {
    const auto id = bridge::arg_text(call, "id");
    if (!id) return Error{id.error()};
    return steam::steam_chat(app.opener(), id.value());
  });
}

Command steam_privacy_command(const SteamSites& sites) {
  return sync_command([sites](host::App& app, const bridge::Call&) -> CommandResult {
    return steam::steam_privacy(app.opener(), sites);
  });
}

Command game_preview_command(const SteamSites& sites) {
  return async_command([sites](host::App&, bridge::Call call) {
    const auto app_id = bridge::arg_u32(call, "appId");
    if (!app_id) return call.respond(Error{app_id.error()});
    const auto english = bridge::arg_bool(call, "english");
    if (!english) return call.respond(Error{english.error()});
    answer_from_fetch_thread(std::move(call.respond),
                             [sites, app_id = app_id.value(), english = english.value()] {
                               return steam::game_preview(sites, app_id, english);
                             });
  });
}

Command steam_collection_command(const SteamSites& sites) {
  return async_command([sites](host::App&, bridge::Call call) {
    const auto sale = bridge::arg_bool(call, "sale");
    if (!sale) return call.respond(Error{sale.error()});
    answer_from_fetch_thread(std::move(call.respond), [sites, sale = sale.value()] {
      return steam::steam_collection(sites, sale);
    });
  });
}

Command profile_fetch_command(const SteamSites& sites, bool friends) {
  return async_command([sites, friends](host::App&, bridge::Call call) {
    auto path = bridge::arg_text(call, "path");
    if (!path) return call.respond(Error{path.error()});
    answer_from_fetch_thread(std::move(call.respond),
                             [sites, friends, path = std::move(path).value()] {
                               return steam::steam_profile_fetch(sites, path, friends);
                             });
  });
}

}  // namespace

Result<void> register_steam_commands(Dispatcher& dispatcher, runtime::TaskRuntime& runtime) {
  return register_steam_commands(dispatcher, runtime, SteamSites::production());
}

Result<void> register_steam_commands(Dispatcher& dispatcher, runtime::TaskRuntime&,
                                     SteamSites sites) {
  std::pair<const char*, Command> commands[] = {
      {"open_store", open_store_command(sites)},
      {"open_profile", open_profile_command(sites)},
      {"steam_chat", steam_chat_command()},
      {"steam_privacy", steam_privacy_command(sites)},
      {"game_preview", game_preview_command(sites)},
      {"steam_collection", steam_collection_command(sites)},
      {"steam_activity", profile_fetch_command(sites, false)},
      {"steam_friends", profile_fetch_command(sites, true)},
  };
  for (auto& [name, command] : commands) {
    if (auto added = dispatcher.add(name, std::move(command)); !added) return added;
  }
  return {};
}

}  // namespace morvast_app
