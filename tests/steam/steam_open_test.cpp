#include "main/steam/steam_open.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvast_app::steam {
namespace {

const SteamSites kSites{
    .store = {.host = "store.steampowered.com", .port = std::nullopt},
    .community = {.host = "steamcommunity.com", .port = std::nullopt},
    .ca_file = {},
};

TEST(SteamOpenTest, BuildsTheAddresses) {
  EXPECT_EQ(store_page_url(kSites, 570), "https://store.steampowered.com/app/570/");
  EXPECT_EQ(store_page_url(kSites, 0), "https://store.steampowered.com/app/0/");
  EXPECT_EQ(store_page_url(kSites, 4294967295u), "https://store.steampowered.com/app/4294967295/");
  EXPECT_EQ(profile_page_url(kSites, "profiles/76561197960287930").value(),
            "https://steamcommunity.com/profiles/76561197960287930/");
  EXPECT_EQ(profile_page_url(kSites, "id/Some_Name-1").value(),
            "https://steamcommunity.com/id/Some_Name-1/");
  EXPECT_EQ(chat_link("76561197960287930").value(), "steam://friends/message/76561197960287930");
  EXPECT_EQ(privacy_settings_url(kSites), "https://steamcommunity.com/my/edit/settings/");
}

TEST(SteamOpenTest, UsesTheSitesItIsGiven) {
  const SteamSites local{.store = {.host = "127.0.0.1", .port = 4443},
                         .community = {.host = "localhost", .port = 4444},
                         .ca_file = {}};
  EXPECT_EQ(store_page_url(local, 10), "https://127.0.0.1:4443/app/10/");
  EXPECT_EQ(privacy_settings_url(local), "https://localhost:4444/my/edit/settings/");
}

class RejectedProfileTest : public testing::TestWithParam<std::string> {};

TEST_P(RejectedProfileTest, HasNoAddress) {
  const Result<std::string> url = profile_page_url(kSites, GetParam());
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "Invalid Steam profile");
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedProfileTest,
                         testing::Values("/profiles/76561197960287930",
                                         "https://steamcommunity.com/id/lera", "id/lera/", "id/l",
                                         "id/lera/../../login", ""));

class RejectedSteamIdTest : public testing::TestWithParam<std::string> {};

TEST_P(RejectedSteamIdTest, HasNoLink) {
  const Result<std::string> link = chat_link(GetParam());
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error(), "Invalid SteamID");
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedSteamIdTest,
                         testing::Values("7656119796028793", "765611979602879301",
                                         " 76561197960287930", "76561197960287930 ",
                                         "profiles/76561197960287930", "7656119796028793a",
                                         "７6561197960287930", ""));

}  // namespace
}  // namespace morvast_app::steam
