#include "main/steam/steam_profile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_rows.hpp"

namespace morvast_app::steam {
namespace {

struct PathCase {
  std::string path;
  bool accepted;
};

void PrintTo(const PathCase& row, std::ostream* out) {
  table_rows::print_row(out, "", {{"path", row.path}, {"accepted", row.accepted}});
}

class ProfilePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(ProfilePathTest, FollowsTheTwoForms) {
  EXPECT_EQ(is_steam_profile_path(GetParam().path), GetParam().accepted) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfilePathTest,
    testing::Values(PathCase{"id/ab", true}, PathCase{"id/a", false}, PathCase{"id/", false},
                    PathCase{"id/" + std::string(64, 'x'), true},
                    PathCase{"id/" + std::string(65, 'x'), false}, PathCase{"id/Some_Name-1", true},
                    PathCase{"id/76561197960287930", true}, PathCase{"id/some.name", false},
                    PathCase{"id/some name", false}, PathCase{"ID/name", false},
                    PathCase{"Id/name", false}, PathCase{"id/name/", false},
                    PathCase{"id/na/me", false}, PathCase{"id/n\xc3\xa4me", false},
                    PathCase{std::string("id/na\0me", 8), false},
                    PathCase{"profiles/76561197960287930", true},
                    PathCase{"profiles/7656119796028793", false},
                    PathCase{"profiles/765611979602879301", false},
                    PathCase{"profiles/7656119796028793a", false},
                    PathCase{"profiles/76561197960287930/", false},
                    PathCase{"Profiles/76561197960287930", false}, PathCase{"/id/name", false},
                    PathCase{"idname", false}, PathCase{"", false}, PathCase{"profiles", false},
                    PathCase{"/", false}, PathCase{"https://steamcommunity.com/id/name", false},
                    PathCase{"id/name?x=1", false}));

const SteamSite kCommunity{.host = "steamcommunity.com", .port = std::nullopt};
constexpr const char* kStart = "https://steamcommunity.com/profiles/76561197960287930/?l=english";

struct RedirectCase {
  std::string location;
  std::size_t requested;  // URLs requested so far in the chain
  RedirectDecision expected;
};

void PrintTo(const RedirectCase& row, std::ostream* out) {
  table_rows::print_row(
      out, "",
      {{"location", row.location},
       {"requested", row.requested},
       {"expected", row.expected == RedirectDecision::follow ? "follow" : "stop"}});
}

class RedirectPolicyTest : public testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectPolicyTest, KeepsTheChainOnCommunityProfiles) {
  const auto& param = GetParam();
  const auto target = resolve_url(kStart, param.location);
  ASSERT_TRUE(target.has_value()) << param.location;
  const std::vector<std::string> requested(param.requested, kStart);
  EXPECT_EQ(steam_redirect_policy(RedirectAttempt{*target, requested}, kCommunity), param.expected)
      << param.location << " after " << param.requested;
}

constexpr auto follow = RedirectDecision::follow;
constexpr auto stop = RedirectDecision::stop;

INSTANTIATE_TEST_SUITE_P(
    Table, RedirectPolicyTest,
    testing::Values(RedirectCase{"https://steamcommunity.com/profiles/76561197960287930/friends/",
                                 1, follow},
                    RedirectCase{"https://steamcommunity.com/id/lera", 1, follow},
                    RedirectCase{"https://steamcommunity.com/id/lera/", 1, follow},
                    RedirectCase{"https://steamcommunity.com/id/lera/?l=english#top", 1, follow},
                    RedirectCase{"https://steamcommunity.com/id/lera/friends/friends", 1, follow},
                    RedirectCase{"https://steamcommunity.com//id/lera//", 1, follow},
                    RedirectCase{"/id/lera/", 1, follow},
                    RedirectCase{"https://STEAMCOMMUNITY.COM/id/lera/", 1, follow},
                    RedirectCase{"HTTPS://steamcommunity.com/id/lera/", 1, follow},
                    RedirectCase{"https://steamcommunity.com:443/id/lera/", 1, follow},
                    RedirectCase{"https://steamcommunity.com/id/lera/", 3, follow},
                    RedirectCase{"https://steamcommunity.com/id/lera/", 4, stop},
                    RedirectCase{"http://steamcommunity.com/id/lera/", 1, stop},
                    RedirectCase{"https://store.steampowered.com/id/lera/", 1, stop},
                    RedirectCase{"https://m.steamcommunity.com/id/lera/", 1, stop},
                    RedirectCase{"https://steamcommunity.com.evil.example/id/lera/", 1, stop},
                    RedirectCase{"//evil.example/id/lera/", 1, stop},
                    RedirectCase{"https://steamcommunity.com:8443/id/lera/", 1, stop},
                    RedirectCase{"https://lera@steamcommunity.com/id/lera/", 1, stop},
                    RedirectCase{"https://lera:secret@steamcommunity.com/id/lera/", 1, stop},
                    RedirectCase{"https://:secret@steamcommunity.com/id/lera/", 1, stop},
                    RedirectCase{"https://steamcommunity.com/login/home/?goto=id%2Flera", 1, stop},
                    RedirectCase{"https://steamcommunity.com/search/users/#text=lera", 1, stop},
                    RedirectCase{"https://steamcommunity.com/id/lera/games/", 1, stop},
                    RedirectCase{"https://steamcommunity.com/id/l/", 1, stop},
                    RedirectCase{"https://steamcommunity.com/id/%6Cera/", 1, stop},
                    RedirectCase{"https://steamcommunity.com/", 1, stop},
                    RedirectCase{"steam://friends/message/76561197960287930", 1, stop}));

TEST(RedirectPolicyTest, FollowsAnExplicitPortOnlyWhenItIsTheSitesOwn) {
  const SteamSite local{.host = "127.0.0.1", .port = 40443};
  const std::vector<std::string> requested{"https://127.0.0.1:40443/id/lera/"};
  const auto own = resolve_url(requested[0], "https://127.0.0.1:40443/id/max/");
  const auto other = resolve_url(requested[0], "https://127.0.0.1:40444/id/max/");
  const auto none = resolve_url(requested[0], "https://127.0.0.1/id/max/");
  ASSERT_TRUE(own && other && none);
  EXPECT_EQ(steam_redirect_policy({*own, requested}, local), follow);
  EXPECT_EQ(steam_redirect_policy({*other, requested}, local), stop);
  EXPECT_EQ(steam_redirect_policy({*none, requested}, local), stop);
}

TEST(ResolveUrlTest, NormalisesWhatTheRedirectDecisionReads) {
  const auto target = resolve_url(kStart, "HTTPS://Steam.Example:443/a/../id/x/?q=1#frag");
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->url, "https://steam.example/id/x/?q=1");
  EXPECT_EQ(target->scheme, "https");
  EXPECT_EQ(target->host, "steam.example");
  EXPECT_FALSE(target->port.has_value());
  EXPECT_FALSE(target->user.has_value());
  EXPECT_FALSE(target->password.has_value());
  EXPECT_EQ(target->path, "/id/x/");

  const auto relative = resolve_url(kStart, "../../id/y");
  ASSERT_TRUE(relative.has_value());
  EXPECT_EQ(relative->url, "https://steamcommunity.com/id/y");

  const auto with_port = resolve_url(kStart, "https://steamcommunity.com:8443/id/y");
  ASSERT_TRUE(with_port.has_value());
  EXPECT_EQ(with_port->port, "8443");
}

TEST(ResolveUrlTest, RefusesWhatDoesNotParse) {
  EXPECT_FALSE(resolve_url(kStart, "https://steamcommunity.com:99999/id/y").has_value());
  EXPECT_FALSE(resolve_url(kStart, "https://exa mple.com/").has_value());
  EXPECT_FALSE(resolve_url("not a url", "/id/y").has_value());
  EXPECT_FALSE(resolve_url(kStart, std::string("/id/lera\0/../../login", 21)).has_value());
}

}  // namespace
}  // namespace morvast_app::steam
