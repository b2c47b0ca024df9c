#include "main/steam/steam_open.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_host.hpp"

namespace morvast_app::steam {
namespace {

using fakes::RecordingOpener;

const SteamSites kSites{
    .store = {.host = "store.steampowered.com", .port = std::nullopt},
    .community = {.host = "steamcommunity.com", .port = std::nullopt},
    .ca_file = {},
};

TEST(SteamOpenTest, OpensTheAddressesItBuilds) {
  RecordingOpener opener;
  ASSERT_TRUE(open_store(opener, kSites, 570));
  ASSERT_TRUE(open_store(opener, kSites, 0));
  ASSERT_TRUE(open_store(opener, kSites, 4294967295u));
  ASSERT_TRUE(open_profile(opener, kSites, "profiles/76561197960287930"));
  ASSERT_TRUE(open_profile(opener, kSites, "id/Some_Name-1"));
  ASSERT_TRUE(steam_chat(opener, "76561197960287930"));
  ASSERT_TRUE(steam_privacy(opener, kSites));
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{
                                 "https://store.steampowered.com/app/570/",
                                 "https://store.steampowered.com/app/0/",
                                 "https://store.steampowered.com/app/4294967295/",
                                 "https://steamcommunity.com/profiles/76561197960287930/",
                                 "https://steamcommunity.com/id/Some_Name-1/",
                                 "steam://friends/message/76561197960287930",
                                 "https://steamcommunity.com/my/edit/settings/",
                             }));
}

TEST(SteamOpenTest, SucceedsWithNull) {
  RecordingOpener opener;
  const CommandResult result = steam_privacy(opener, kSites);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result.value().is_null());
}

TEST(SteamOpenTest, UsesTheSitesItIsGiven) {
  RecordingOpener opener;
  const SteamSites local{.store = {.host = "127.0.0.1", .port = 4443},
                         .community = {.host = "localhost", .port = 4444},
                         .ca_file = {}};
  ASSERT_TRUE(open_store(opener, local, 10));
  ASSERT_TRUE(steam_privacy(opener, local));
  EXPECT_EQ(opener.opened(),
            (std::vector<std::string>{"https://127.0.0.1:4443/app/10/",
                                      "https://localhost:4444/my/edit/settings/"}));
}

class RejectedProfileTest : public testing::TestWithParam<std::string> {};

TEST_P(RejectedProfileTest, OpensNothing) {
  RecordingOpener opener;
  const CommandResult result = open_profile(opener, kSites, GetParam());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Invalid Steam profile");
  EXPECT_TRUE(opener.opened().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedProfileTest,
                         testing::Values("/profiles/76561197960287930",
                                         "https://steamcommunity.com/id/lera", "id/lera/", "id/l",
                                         "id/lera/../../login", ""));

class RejectedSteamIdTest : public testing::TestWithParam<std::string> {};

TEST_P(RejectedSteamIdTest, OpensNothing) {
  RecordingOpener opener;
  const CommandResult result = steam_chat(opener, GetParam());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Invalid SteamID");
  EXPECT_TRUE(opener.opened().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedSteamIdTest,
                         testing::Values("7656119796028793", "765611979602879301",
                                         " 76561197960287930", "76561197960287930 ",
                                         "profiles/76561197960287930", "7656119796028793a",
                                         "７6561197960287930", ""));

TEST(SteamOpenTest, PassesTheOpenersMessageThrough) {
  RecordingOpener opener;
  opener.fail_with("no handler for https");
  const CommandResult results[] = {open_store(opener, kSites, 570),
                                   open_profile(opener, kSites, "id/lera"),
                                   steam_privacy(opener, kSites)};
  for (const auto& result : results) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "no handler for https");
  }
}

TEST(SteamOpenTest, ChatFailsWithItsOwnTextWhateverTheOpenerSays) {
  for (const char* message : {"no handler for steam", ""}) {
    RecordingOpener opener;
    opener.fail_with(message);
    const CommandResult result = steam_chat(opener, "76561197960287930");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Steam unavailable");
    EXPECT_EQ(opener.opened().size(), 1u);
  }
}

}  // namespace
}  // namespace morvast_app::steam
