/*
 * Decides whether some installed desktop entry can open steam: links, first from texts in memory
 * and then from real folders. The in-memory table passes lists and entries straight to
 * has_application_for. The folder table plants files under a temporary root, points the XDG
 * variables at it, runs has_scheme_handler on a thread without root's file rights, and removes the
 * root before it checks the answer. A last test measures that oversized files are not loaded into
 * memory.
 */
#include "host/desktop/scheme_handlers.hpp"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/table_rows.hpp"

namespace morvast_app::host::desktop {
namespace {

// The full type that has_application_for expects; has_scheme_handler is given the bare scheme
// "steam" instead.
constexpr const char* kSteamType = "x-scheme-handler/steam";

// The types go in exactly as given, so each row decides on its own semicolons and letter case.
std::string entry_text(const std::string& mime_types, bool hidden = false) {
  return "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=stand-in %u\nMimeType=" +
         mime_types + "\n" + (hidden ? "Hidden=true\n" : "");
}

struct HandlerCase {
  const char* name;
  std::vector<std::string> lists;  // most important first
  // Earlier entries win: when two share an id, the first shadows the second, even if only the
  // second declares the type.
  std::vector<DesktopEntry> entries;
  bool expected;
};

void PrintTo(const HandlerCase& row, std::ostream* out) {
  table_rows::print_row(
      out, row.name,
      {{"lists", row.lists.size()}, {"entries", row.entries.size()}, {"expected", row.expected}});
}

std::vector<HandlerCase> cases() {
  const DesktopEntry steam{"steam.desktop", entry_text("x-scheme-handler/steam;")};
  const DesktopEntry browser{"browser.desktop",
                             entry_text("x-scheme-handler/https;x-scheme-handler/http;")};
  const DesktopEntry bare{"bare.desktop", entry_text("")};
  // An association counts only if its entry is installed, so a default naming gone.desktop gives
  // nothing, while "gone.desktop ; bare.desktop ;" still finds the second id despite the spaces.
  // Lists go from most to least important: a removal in the first beats an addition in the second,
  // and a removal also cancels the type an entry declares itself. A byte order mark is skipped
  // only at the very start; after a note line it spoils the group header behind it, and the entry
  // no longer counts.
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
      {"types_compare_without_case",
       {},
       {{"steam.desktop", entry_text("x-scheme-handler/Steam;")}},
       true},
      {"a_default_under_a_type_in_another_case",
       {"[Default Applications]\nX-Scheme-Handler/STEAM=bare.desktop\n"},
       {bare},
       true},
      {"a_removal_under_a_type_in_another_case",
       {"[Removed Associations]\nx-scheme-handler/STEAM=steam.desktop\n"},
       {steam},
       false},
      {"a_byte_order_mark_before_the_entry_group",
       {},
       {{"steam.desktop", "\xEF\xBB\xBF" + entry_text("x-scheme-handler/steam;")}},
       true},
      {"a_byte_order_mark_before_a_list_group",
       {"\xEF\xBB\xBF[Default Applications]\nx-scheme-handler/steam=bare.desktop\n"},
       {bare},
       true},
      {"a_byte_order_mark_later_in_the_text_is_text",
       {},
       {{"steam.desktop", "# note\n\xEF\xBB\xBF" + entry_text("x-scheme-handler/steam;")}},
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

namespace fs = std::filesystem;

// One file or folder of a row's data folders, under a root that the XDG variables name:
// data/ (XDG_DATA_HOME), system/ (XDG_DATA_DIRS), config/ (XDG_CONFIG_HOME).
struct Planted {
  std::string path;  // ending in "/": a folder
  std::string text;
  fs::perms mode = fs::perms::none;  // none: the default
  std::uintmax_t size = 0;           // more than the text: grown to this, sparse
};

struct FolderCase {
  const char* name;
  std::vector<Planted> planted;
  bool expected;
};

void PrintTo(const FolderCase& row, std::ostream* out) {
  table_rows::print_row(out, row.name,
                        {{"planted", row.planted.size()}, {"expected", row.expected}});
}

fs::path plant(const std::string& what, const std::vector<Planted>& planted) {
  const fs::path root =
      fs::temp_directory_path() / ("morvast-xdg-" + what + "-" + std::to_string(getpid()));
  // Clears what an interrupted run with the same process id may have left, which could otherwise
  // change the answer.
  fs::remove_all(root);
  for (const std::string folder : {"data/applications", "system/applications", "config"}) {
    fs::create_directories(root / folder);
  }
  for (const Planted& item : planted) {
    const fs::path path = root / item.path;
    if (item.path.ends_with('/')) {
      fs::create_directories(path);
    } else {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << item.text;
      // Growing the file adds zero bytes without writing them, so a 256 MiB file takes almost no
      // disk space or time.
      if (item.size > item.text.size()) fs::resize_file(path, item.size);
    }
    // Comes last, because a file has to be written and grown before its mode shuts the owner out.
    // For the same reason, anything planted inside a closed folder would have to stand before that
    // folder in the list.
    if (item.mode != fs::perms::none) fs::permissions(path, item.mode);
  }
  return root;
}

// Gives the owner all rights back before deleting, since a closed folder can be neither listed nor
// emptied. The walk opens each folder while it stands on it, before increment() steps inside.
// Errors are ignored so that cleaning up does not throw and hide the test's own result.
void unplant(const fs::path& root) {
  std::error_code ignored;
  for (auto walk = fs::recursive_directory_iterator(root, ignored);
       walk != fs::recursive_directory_iterator(); walk.increment(ignored)) {
    fs::permissions(walk->path(), fs::perms::owner_all, ignored);
  }
  fs::permissions(root, fs::perms::owner_all, ignored);
  fs::remove_all(root, ignored);
}

// Sets all the variables so that the machine's real folders stay out of the answer. The etc folder
// is never planted, but it has to be named: left unset, XDG_CONFIG_DIRS would mean /etc/xdg.
Environment xdg_environment(const fs::path& root) {
  return Environment{{"HOME=" + root.string(), "XDG_DATA_HOME=" + (root / "data").string(),
                      "XDG_DATA_DIRS=" + (root / "system").string(),
                      "XDG_CONFIG_HOME=" + (root / "config").string(),
                      "XDG_CONFIG_DIRS=" + (root / "etc").string()}};
}

// Runs `lookup` on a thread that file permissions hold for even when the tests run as root (the
// capabilities that override them are per thread on Linux).
template <class Lookup>
auto as_a_plain_user(Lookup lookup) {
  // A new thread takes the reduced rights with it when it ends, so the test's own thread keeps its
  // rights for cleaning up. get() waits for the result, which keeps the reference to `lookup`
  // valid throughout.
  return std::async(std::launch::async,
                    [&lookup] {
                      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                      // Version 3 of the interface spreads 64 capabilities over two 32-bit words,
                      // so the kernel reads and writes two elements.
                      __user_cap_data_struct data[2]{};
                      if (syscall(SYS_capget, &header, data) == 0) {
                        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
                          // Picks the word, then the bit in it: CAP_DAC_READ_SEARCH is 2, so it
                          // clears bit 2 of word 0. Only the effective set changes, which is the
                          // one the kernel checks on file access.
                          data[capability / 32].effective &= ~(1u << (capability % 32));
                        }
                        syscall(SYS_capset, &header, data);
                      }
                      return lookup();
                    })
      .get();
}

constexpr std::uintmax_t k256MiB = 256ull << 20;

std::vector<FolderCase> folder_cases() {
  const std::string steam = entry_text("x-scheme-handler/steam;");
  const std::string bare = entry_text("");
  // Cannot be plain none, because Planted takes that to mean "leave the default mode". The read
  // bit for others makes the value differ while the owner, whose own bits are what count, still
  // gets nothing.
  const fs::perms closed = fs::perms::none | fs::perms::others_read;  // not the owner's
  std::vector<Planted> around_unreadable;
  // The closed folders' names lie on both sides of "n", the readable one, so a search that gave up
  // at the first closed folder would probably miss the entry.
  for (const char* folder : {"a/", "b/", "c/", "m/", "x/", "y/", "z/"}) {
    around_unreadable.push_back({std::string("data/applications/") + folder, "", closed});
  }
  around_unreadable.push_back({"data/applications/n/steam.desktop", steam});
  around_unreadable.push_back({"data/applications/steam.desktop", steam});
  // An unreadable entry must not shadow a readable one with the same id in a later folder. For
  // size, kMaxKeyFileBytes itself is still accepted: that row's file is its text followed by zero
  // bytes up to exactly the limit, and the text must still be found.
  return {
      {"an_entry_in_the_users_folder", {{"data/applications/steam.desktop", steam}}, true},
      {"an_entry_in_the_systems_folder", {{"system/applications/steam.desktop", steam}}, true},
      {"an_entry_in_a_vendor_sub_folder",
       {{"system/applications/vendor/kde/steam.desktop", steam}},
       true},
      {"no_entry_takes_the_type", {{"data/applications/bare.desktop", bare}}, false},
      {"unreadable_sub_folders_beside_the_entry", around_unreadable, true},
      {"an_unreadable_entry_is_skipped_and_shadows_nothing",
       {{"data/applications/steam.desktop", bare, closed},
        {"system/applications/steam.desktop", steam}},
       true},
      {"a_default_in_the_users_list",
       {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/steam=bare.desktop\n"},
        {"system/applications/bare.desktop", bare}},
       true},
      {"a_type_in_another_case_and_a_byte_order_mark",
       {{"data/applications/steam.desktop",
         "\xEF\xBB\xBF" + entry_text("X-Scheme-Handler/Steam;")}},
       true},
      {"an_entry_larger_than_a_real_one_is_skipped_unread",
       {{"data/applications/steam.desktop", steam, fs::perms::none, k256MiB}},
       false},
      {"an_entry_at_the_size_limit_is_read",
       {{"data/applications/steam.desktop", steam, fs::perms::none, kMaxKeyFileBytes}},
       true},
      {"an_association_list_larger_than_a_real_one_is_skipped_unread",
       {{"config/mimeapps.list", "[Default Applications]\nx-scheme-handler/steam=bare.desktop\n",
         fs::perms::none, k256MiB},
        {"system/applications/bare.desktop", bare}},
       false},
  };
}

class SchemeHandlerFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SchemeHandlerFolders, AreReadAsTheRulesSay) {
  const FolderCase& c = GetParam();
  // The row's name becomes part of the root's path, so rows of one run do not share folders.
  const fs::path root = plant(c.name, c.planted);
  const Environment environment = xdg_environment(root);
  const bool found = as_a_plain_user([&] { return has_scheme_handler("steam", environment); });
  // Runs before the check and back on the test's thread, so the planted tree is removed whether or
  // not the answer is right.
  unplant(root);
  EXPECT_EQ(found, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SchemeHandlerFolders, ::testing::ValuesIn(folder_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// On Linux ru_maxrss is in KiB and is a high-water mark for the whole process. It does not fall
// when memory is freed, so a difference of two readings shows only growth beyond the earlier peak.
long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A planted 256 MiB entry and list are skipped by their size: the lookup reads neither.
TEST(SchemeHandlerFolders, HugeFilesCostNoMemory) {
  const fs::path root =
      plant("huge", {{"data/applications/huge.desktop", entry_text("x-scheme-handler/steam;"),
                      fs::perms::none, k256MiB},
                     {"config/mimeapps.list", "[Default Applications]\n", fs::perms::none, k256MiB},
                     {"system/applications/steam.desktop", entry_text("x-scheme-handler/steam;")}});
  const Environment environment = xdg_environment(root);
  // Read after planting, so that memory used to set up the files is not charged to the lookup.
  const long before = peak_resident_kib();
  const auto started = std::chrono::steady_clock::now();
  const bool found = has_scheme_handler("steam", environment);
  const auto took = std::chrono::steady_clock::now() - started;
  const long grown = peak_resident_kib() - before;
  unplant(root);
  EXPECT_TRUE(found);
  // The limit is 8192 KiB, or 8 MiB. Loading either large file whole would need 262144 KiB and go
  // far past it.
  EXPECT_LT(grown, 8 * 1024) << "peak resident memory grew by " << grown << " KiB";
  std::printf("lookup past two 256 MiB files: %.2f ms, peak memory +%ld KiB\n",
              std::chrono::duration<double, std::milli>(took).count(), grown);
}

}  // namespace
}  // namespace morvast_app::host::desktop
