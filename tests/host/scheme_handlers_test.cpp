#include "host/desktop/scheme_handlers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvast_app::host::desktop {
namespace {

constexpr const char* kSteamType = "x-scheme-handler/steam";

std::string entry_text(const std::string& mime_types, bool hidden = false) {
  return "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=stand-in %u\nMimeType=" +
         mime_types + "\n" + (hidden ? "Hidden=true\n" : "");
}

struct HandlerCase {
  const char* name;
  std::vector<std::string> lists;  // most important first
  std::vector<DesktopEntry> entries;
  bool expected;
};

std::vector<HandlerCase> cases() {
  const DesktopEntry steam{"steam.desktop", entry_text("x-scheme-handler/steam;")};
  const DesktopEntry browser{"browser.desktop",
                             entry_text("x-scheme-handler/https;x-scheme-handler/http;")};
  const DesktopEntry bare{"bare.desktop", entry_text("")};
  return {
      {"an_entry_that_declares_the_type", {}, {browser, steam}, true},
      {"no_entry_declares_it", {}, {browser, bare}, false},
      {"a_longer_type_is_another_type",
       {},
       {{"x.desktop", entry_text("x-scheme-handler/steamx;x-scheme-handler/stea")}},
       false},
      {"a_hidden_entry_is_not_installed",
       {},
       {{"steam.desktop", entry_text("x-scheme-handler/steam;", true)}},
       false},
      {"the_user_entry_shadows_the_system_one",
       {},
       {{"steam.desktop", entry_text("text/plain;")}, steam},
       false},
      {"a_removal_hides_the_entry_own_type",
       {"[Removed Associations]\nx-scheme-handler/steam=steam.desktop;\n"},
       {steam},
       false},
      {"a_default_for_an_installed_entry",
       {"[Default Applications]\nx-scheme-handler/steam=bare.desktop\n"},
       {bare},
       true},
      {"a_default_for_an_absent_entry",
       {"[Default Applications]\nx-scheme-handler/steam=gone.desktop;\n"},
       {bare},
       false},
      {"an_added_association_in_a_later_list",
       {"[Default Applications]\ntext/plain=bare.desktop\n",
        "[Added Associations]\nx-scheme-handler/steam = gone.desktop ; bare.desktop ;\n"},
       {bare},
       true},
      {"an_earlier_removal_outweighs_a_later_addition",
       {"[Removed Associations]\nx-scheme-handler/steam=bare.desktop\n",
        "[Added Associations]\nx-scheme-handler/steam=bare.desktop\n"},
       {bare},
       false},
      {"the_type_under_another_group_counts_for_nothing",
       {"[Some Other Group]\nx-scheme-handler/steam=bare.desktop\n"},
       {bare, {"other.desktop", "[Desktop Action Open]\nMimeType=x-scheme-handler/steam;\n"}},
       false},
  };
}

class SchemeHandlers : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(SchemeHandlers, FollowTheAssociationRules) {
  const HandlerCase& c = GetParam();
  EXPECT_EQ(has_application_for(kSteamType, c.lists, c.entries), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SchemeHandlers, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvast_app::host::desktop
