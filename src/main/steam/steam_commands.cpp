/*
 * Ties calls from the page to address builders and blocking fetches. The opening commands turn a
 * call into an address or an error and leave the rest to host::opening_command. The fetching
 * commands check their arguments first, then move the call's responder into a FetchThreads they
 * share, along with a lambda that owns its copies of the sites and arguments. From then on the
 * runner answers, with the fetch's outcome or a fixed text.
 */
#include "main/steam/steam_commands.hpp"

#include <memory>
#include <utility>

#include "host/bridge.hpp"
#include "main/steam/fetch_threads.hpp"
#include "main/steam/steam_fetch.hpp"
#include "main/steam/steam_open.hpp"

namespace morvast_app::steam {
namespace {

using host::async_command;
using host::Command;
using Threads = std::shared_ptr<FetchThreads>;

Command open_store_command(const SteamSites& sites) {
  // The sites are captured by value, since the command goes on being used after the reference
  // passed in here may be gone.
  return host::opening_command([sites](const bridge::Call& call) -> Result<std::string> {
    const auto app_id = bridge::arg_u32(call, "appId");
    if (!app_id) return app_id.error();
    return store_page_url(sites, app_id.value());
  });
}

Command open_profile_command(const SteamSites& sites) {
  return host::opening_command([sites](const bridge::Call& call) -> Result<std::string> {
    const auto path = bridge::arg_text(call, "path");
    if (!path) return path.error();
    return profile_page_url(sites, path.value());
  });
}

// The opener's own message is dropped: the page hears only that the client is not there.
Command steam_chat_command() {
  return host::opening_command(
      [](const bridge::Call& call) -> Result<std::string> {
        const auto id = bridge::arg_text(call, "id");
        if (!id) return id.error();
        return chat_link(id.value());
      },
      std::string(kUnavailable));
}

Command steam_privacy_command(const SteamSites& sites) {
  return host::opening_command(
      [sites](const bridge::Call&) -> Result<std::string> { return privacy_settings_url(sites); });
}

Command game_preview_command(const SteamSites& sites, const Threads& threads) {
  return async_command([sites, threads](host::App&, bridge::Call call) {
    const auto app_id = bridge::arg_u32(call, "appId");
    if (!app_id) return call.respond(app_id.error());
    const auto english = bridge::arg_bool(call, "english");
    if (!english) return call.respond(english.error());
    // Argument errors are answered above because the responder is moved away here; after this,
    // only the runner can answer the call.
    threads->run(
        std::move(call.respond),
        [sites, app_id = app_id.value(), english = english.value()](const auto& cancelled) {
          // The flag belongs to the runner, whose destructor waits for its threads, so the pointer
          // stays valid for the whole fetch. The lambda must not capture `threads`: a running
          // fetch would then keep its own runner alive, and the destructor that cancels it would
          // not run.
          return game_preview(sites, app_id, english, {kPreviewTimeout, &cancelled});
        },
        {.no_thread = kHttpError, .thrown = kBadResponse});
  });
}

Command steam_collection_command(const SteamSites& sites, const Threads& threads) {
  return async_command([sites, threads](host::App&, bridge::Call call) {
    const auto sale = bridge::arg_bool(call, "sale");
    if (!sale) return call.respond(sale.error());
    threads->run(std::move(call.respond),
                 [sites, sale = sale.value()](const auto& cancelled) {
                   return steam_collection(sites, sale, {kCollectionTimeout, &cancelled});
                 },
                 {.no_thread = kHttpError, .thrown = kBadResponse});
  });
}

// Serves two commands that differ only in the page they ask for: `friends` is false for
// steam_activity and true for steam_friends.
Command profile_fetch_command(const SteamSites& sites, const Threads& threads, bool friends) {
  return async_command([sites, threads, friends](host::App&, bridge::Call call) {
    // Only the argument's presence and type matter at this point; steam_profile_fetch checks the
    // path's form on the thread, before it sends a request. Not const, so that the text can be
    // moved into the fetch.
    auto path = bridge::arg_text(call, "path");
    if (!path) return call.respond(path.error());
    threads->run(std::move(call.respond),
                 [sites, friends, path = std::move(path).value()](const auto& cancelled) {
                   return steam_profile_fetch(sites, path, friends, {kProfileTimeout, &cancelled});
                 },
                 {.no_thread = kHttpError, .thrown = kBadResponse});
  });
}

}  // namespace

Result<void> register_commands(host::Dispatcher& dispatcher) {
  return register_commands(dispatcher, SteamSites::configured());
}

Result<void> register_commands(host::Dispatcher& dispatcher, SteamSites sites) {
  // Shared by the fetching commands; the last of them to go cancels and joins what still runs.
  const auto threads = std::make_shared<FetchThreads>();
  std::pair<const char*, Command> commands[] = {
      {"open_store", open_store_command(sites)},
      {"open_profile", open_profile_command(sites)},
      {"steam_chat", steam_chat_command()},
      {"steam_privacy", steam_privacy_command(sites)},
      {"game_preview", game_preview_command(sites, threads)},
      {"steam_collection", steam_collection_command(sites, threads)},
      {"steam_activity", profile_fetch_command(sites, threads, false)},
      {"steam_friends", profile_fetch_command(sites, threads, true)},
  };
  for (auto& [name, command] : commands) {
    // The first command that cannot be added ends the registration with its error, and those added
    // before it are not taken back here.
    if (auto added = dispatcher.add(name, std::move(command)); !added) return added;
  }
  return {};
}

}  // namespace morvast_app::steam
