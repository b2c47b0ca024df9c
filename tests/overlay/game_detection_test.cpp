/*
 * Checks how a game in front is recognised and which monitor the overlay then belongs to. One
 * table of window situations runs through `game_window_check` against a fake window system; the
 * tests below it take apart what that decision rests on: lower-casing of UTF-8 text, matching of
 * program paths, and the choice of monitor. The check decides in steps, and rows marked
 * `process_untouched` also prove that an earlier step settled the matter without a look at the
 * process. Most rows state only what differs from a default, so changing a default changes the
 * meaning of many rows.
 */
#include "overlay/game_detection.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "platform/fake/fake_window_system.hpp"
#include "support/table_rows.hpp"

namespace morvast_app::overlay {
namespace {

using platform::FakeWindow;
using platform::FakeWindowSystem;
using platform::Rect;

constexpr platform::WindowId kMain = 1;
constexpr platform::WindowId kFront = 2;
constexpr std::uint32_t kOwnPid = 100;
constexpr std::uint32_t kOtherPid = 200;

const Rect kPrimary{0, 0, 1920, 1080};
// Monitors left of or above the primary have negative coordinates. Here the width is 1280 and the
// height 1024; the one above is 2560 by 1440.
const Rect kLeftOfPrimary{-1280, 0, 0, 1024};
const Rect kAbovePrimary{0, -1440, 2560, 0};
const Rect kOnPrimary{100, 100, 900, 700};
const Rect kOnLeft{-1000, 200, -200, 800};
const Rect kOnAbove{300, -1000, 1300, -300};

// By default an ordinary browser window that no rule takes for a game, so a row passes only
// through the field it changes.
struct Front {
  Rect rect = kOnPrimary;
  std::optional<std::string> class_name = "Navigator";
  std::optional<std::uint32_t> pid = kOtherPid;
  std::optional<std::string> path = "/usr/lib/firefox/firefox";
  bool fullscreen = false;
};

// Defaults describe a visible main window on the primary monitor, nothing in front and no
// placement expected.
struct Case {
  const char* name;
  bool main_minimized = false;
  bool main_visible = true;
  Rect main_rect = kOnPrimary;
  std::optional<Front> front;
  bool front_is_main = false;
  std::optional<Placement> expected;
  // A window that passes on its class or full screen must never have its process looked at.
  bool process_untouched = false;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing row, so it
// has to stay in the namespace of `Case`.
void PrintTo(const Case& row, std::ostream* out) {
  const std::string front = row.front_is_main ? "the main window"
                            : row.front       ? row.front->class_name.value_or("(no class)") + " " +
                                              row.front->path.value_or("(no path)")
                                        : "nothing";
  const std::string expected = row.expected ? std::to_string(row.expected->left) + "," +
                                                  std::to_string(row.expected->top) + " height " +
                                                  std::to_string(row.expected->height)
                                            : "none";
  table_rows::print_row(out, row.name, {{"in front", front}, {"placement", expected}});
}

// Left, top and height of the whole monitor, not of the window. For the upper one the height is 0
// - (-1440) = 1440.
const Placement kPrimaryPlacement{0, 0, 1080};
const Placement kLeftPlacement{-1280, 0, 1024};
const Placement kAbovePlacement{0, -1440, 1440};

// The default class is none of the game classes, so rows built this way are decided by the path
// unless they name another class.
Front program(std::string path, std::string class_name = "Main") {
  Front f;
  f.class_name = std::move(class_name);
  f.path = std::move(path);
  return f;
}

Front on(Front f, Rect rect) {
  f.rect = rect;
  return f;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  // With the main window away, whatever is in front counts: this same browser would give no
  // placement if the main window were visible.
  c.push_back({.name = "main minimised, browser in front",
               .main_minimized = true,
               .front = Front{},
               .expected = kPrimaryPlacement});
  // The monitor follows the window in front, although the main window lies on the primary.
  c.push_back({.name = "main minimised, browser in front on the left monitor",
               .main_minimized = true,
               .front = on(Front{}, kOnLeft),
               .expected = kLeftPlacement});
  c.push_back({.name = "main hidden, nothing in front",
               .main_visible = false,
               .expected = kPrimaryPlacement});
  // With nothing in front, the monitor is the one the main window lies on, even though that window
  // is hidden.
  c.push_back({.name = "main hidden on the upper monitor, nothing in front",
               .main_visible = false,
               .main_rect = kOnAbove,
               .expected = kAbovePlacement});
  // The minimised state outweighs the rule that the main window in front means no placement.
  c.push_back({.name = "main minimised and itself in front",
               .main_minimized = true,
               .front_is_main = true,
               .expected = kPrimaryPlacement});
  c.push_back({.name = "main in front", .front_is_main = true, .expected = std::nullopt});
  c.push_back({.name = "desktop in front, no foreground window", .expected = std::nullopt});
  c.push_back({.name = "desktop window in front",
               .front = program("/usr/bin/pcmanfm", "Pcmanfm"),
               .expected = std::nullopt});
  // Both the folder and the file name would pass, so only the comparison of process ids can turn
  // this window down.
  c.push_back({.name = "another window of this process, even from a store folder",
               .front =
                   [] {
                     Front f = program("/home/u/.steam/steamapps/common/x/cs2.exe");
                     f.pid = kOwnPid;
                     return f;
                   }(),
               .expected = std::nullopt});
  // The path never reaches the fake here, because it is registered by process id and there is
  // none.
  c.push_back({.name = "window without an owning process",
               .front =
                   [] {
                     Front f = program("/opt/game/cs2.exe");
                     f.pid = std::nullopt;
                     return f;
                   }(),
               .expected = std::nullopt});
  // The fake does know a path for id 0, and a game's at that, so the refusal must come from the id
  // itself.
  c.push_back({.name = "window whose process id is 0",
               .front =
                   [] {
                     Front f = program("/opt/game/cs2.exe");
                     f.pid = 0;
                     return f;
                   }(),
               .expected = std::nullopt});
  c.push_back({.name = "process whose program path cannot be read",
               .front =
                   [] {
                     Front f;
                     f.path = std::nullopt;
                     return f;
                   }(),
               .expected = std::nullopt});
  c.push_back(
      {.name = "steam library folder",
       .front = program("/home/u/.local/share/Steam/steamapps/common/Portal 2/portal2_linux"),
       .expected = kPrimaryPlacement});
  c.push_back({.name = "steam library folder in other letter case",
               .front = program("/mnt/Games/SteamLibrary/SteamApps/COMMON/Hades/Hades"),
               .expected = kPrimaryPlacement});
  c.push_back({.name = "epic games folder",
               .front = program("/home/u/Games/Epic Games/Fortnite/run"),
               .expected = kPrimaryPlacement});
  c.push_back({.name = "gog games folder",
               .front = program("/opt/GOG Games/Witcher/witcher"),
               .expected = kPrimaryPlacement});
  c.push_back({.name = "xbox games folder",
               .front = program("/data/XboxGames/Halo/halo"),
               .expected = kPrimaryPlacement});
  // The folder names must stand as whole components between separators; a folder that merely
  // contains both words does not count.
  c.push_back({.name = "store folder name without its separators",
               .front = program("/opt/steamapps-common/tool"),
               .expected = std::nullopt});
  c.push_back({.name = "CS2.EXE in an unrelated folder",
               .front = program("/opt/Unrelated/CS2.EXE"),
               .expected = kPrimaryPlacement});
  c.push_back({.name = "known name with spaces",
               .front = program("/srv/x/Stardew Valley.exe"),
               .expected = kPrimaryPlacement});
  // The whole last component has to equal a known name; starting with one is not enough.
  c.push_back({.name = "cs2.exe.bak",
               .front = program("/opt/Unrelated/cs2.exe.bak"),
               .expected = std::nullopt});
  c.push_back({.name = "known name only as a folder",
               .front = program("/opt/cs2.exe/launcher"),
               .expected = std::nullopt});
  // The path is that of no game and goes unread: the class alone decides, before any query about
  // the process.
  c.push_back({.name = "Valve001 class",
               .front = program("/usr/bin/anything", "Valve001"),
               .expected = kPrimaryPlacement,
               .process_untouched = true});
  c.push_back({.name = "UnrealWindow class",
               .front = program("/usr/bin/anything", "UnrealWindow"),
               .expected = kPrimaryPlacement,
               .process_untouched = true});
  c.push_back({.name = "UnityWndClass class",
               .front = program("/usr/bin/anything", "UnityWndClass"),
               .expected = kPrimaryPlacement,
               .process_untouched = true});
  c.push_back({.name = "SDL_app class on the left monitor",
               .front = on(program("/usr/bin/anything", "SDL_app"), kOnLeft),
               .expected = kLeftPlacement,
               .process_untouched = true});
  c.push_back({.name = "game class on the upper monitor",
               .front = on(program("/usr/bin/anything", "Valve001"), kOnAbove),
               .expected = kAbovePlacement,
               .process_untouched = true});
  // Class names are compared with their letter case, unlike paths, so this class is not
  // recognised.
  c.push_back({.name = "lower-case unitywndclass alone",
               .front = program("/usr/bin/anything", "unitywndclass"),
               .expected = std::nullopt});
  // An unknown class does not end the check; the path is still looked at and passes here.
  c.push_back({.name = "lower-case unitywndclass in a store folder",
               .front = program("/games/steamapps/common/x/x.x86_64", "unitywndclass"),
               .expected = kPrimaryPlacement});
  c.push_back({.name = "full screen, any program",
               .front =
                   [] {
                     Front f = program("/usr/bin/mpv", "mpv");
                     f.fullscreen = true;
                     return f;
                   }(),
               .expected = kPrimaryPlacement,
               .process_untouched = true});
  // A missing class must not stop the check before full screen has been considered.
  c.push_back({.name = "full screen without a class",
               .front =
                   [] {
                     Front f = program("/usr/bin/mpv");
                     f.class_name = std::nullopt;
                     f.fullscreen = true;
                     return f;
                   }(),
               .expected = kPrimaryPlacement,
               .process_untouched = true});
  // The window covers 1000 × 600 = 600,000 units of the left monitor and 200 × 600 = 120,000 of
  // the primary, so the left one wins.
  c.push_back({.name = "window straddling two monitors belongs to the larger share",
               .front = on(program("/opt/x/terraria.exe"), Rect{-1000, 100, 200, 700}),
               .expected = kLeftPlacement});
  return c;
}

class GameWindowCheck : public ::testing::TestWithParam<Case> {};

TEST_P(GameWindowCheck, Decides) {
  const Case& c = GetParam();
  FakeWindowSystem windows;
  windows.set_own_pid(kOwnPid);
  windows.set_monitors({kPrimary, kLeftOfPrimary, kAbovePrimary});
  windows.set_window(kMain, FakeWindow{.rect = c.main_rect,
                                       .class_name = "morvast",
                                       .pid = kOwnPid,
                                       .minimized = c.main_minimized,
                                       .visible = c.main_visible});
  // Gives this process a harmless path. The row with another window of this process replaces it
  // further down, since both use the same id.
  windows.set_process_path(kOwnPid, "/usr/bin/morvast");
  if (c.front_is_main) windows.set_foreground(kMain);
  if (c.front) {
    windows.set_window(kFront, FakeWindow{.rect = c.front->rect,
                                          .class_name = c.front->class_name,
                                          .pid = c.front->pid,
                                          .fullscreen = c.front->fullscreen});
    // A row with an id but no path leaves the fake without an entry for it, which is how an
    // unreadable program path is played.
    if (c.front->pid && c.front->path) windows.set_process_path(*c.front->pid, *c.front->path);
    windows.set_foreground(kFront);
  }

  EXPECT_EQ(game_window_check(windows, kMain), c.expected);
  if (c.process_untouched) {
    EXPECT_EQ(windows.image_path_queries(), 0);
  }
  // The check only looks; placing the overlay is left to its caller.
  EXPECT_TRUE(windows.placements().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, GameWindowCheck, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.name)) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. The cast matters because `isalnum` is undefined for negative
                             // values. Two row names that differ only in punctuation would collide
                             // here, and GoogleTest requires unique names.
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

TEST(GameWindowCheck, NoMonitorMeansNoGame) {
  FakeWindowSystem windows;
  // Minimised, so a placement would be due if there were a monitor to put it on.
  windows.set_window(kMain, FakeWindow{.rect = kOnPrimary, .minimized = true});
  EXPECT_EQ(game_window_check(windows, kMain), std::nullopt);
}

TEST(GameWindowCheck, UnknownMainWindowCountsAsAway) {
  // A main window the window system no longer knows is neither minimised nor visible.
  FakeWindowSystem windows;
  windows.set_monitors({kPrimary});
  windows.set_window(kFront, FakeWindow{.rect = kOnPrimary, .class_name = "Navigator"});
  windows.set_foreground(kFront);
  // A browser in front gives a placement only when the main window counts as away, so this result
  // proves that it does.
  EXPECT_EQ(game_window_check(windows, kMain), kPrimaryPlacement);
}

TEST(LowerCase, FullUnicodeWithReplacement) {
  struct Row {
    std::string in;
    std::string out;
  };
  // Output may differ in length from input: U+0130 takes two bytes and becomes an i with a
  // combining dot, three bytes. Broken input turns into U+FFFD instead of failing. A cut-off
  // sequence of two bytes yields one replacement, an encoded surrogate one for each of its three
  // bytes. The capital sigma becomes CF 82 at the end of a word and CF 83 elsewhere.
  const std::vector<Row> rows = {
      {"C:/Games/CS2.EXE", "c:/games/cs2.exe"},
      {"\xC3\x84\xC3\x96\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC"},                  // ÄÖÜ
      {"\xD0\x98\xD0\x93\xD0\xA0\xD0\x90", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0"},  // ИГРА
      {"\xC4\xB0", "i\xCC\x87"},                 // İ to i + dot above
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},  // ΟΣ: final sigma
      {"\xCE\xA3\xCE\x9F", "\xCF\x83\xCE\xBF"},  // ΣΟ
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                                     // invalid byte
      {"x\xE2\x82", "x\xEF\xBF\xBD"},                            // cut-off sequence
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xE2\x84\xAA", "k"},                                     // Kelvin sign
  };
  for (const Row& row : rows) EXPECT_EQ(lower_case_utf8(row.in), row.out) << row.in;
}

TEST(LowerCase, FinalSigmaSkipsCaseIgnorable) {
  struct Row {
    const char* name;
    std::string in;
    std::string out;
  };
  // Sigma takes its final form when a letter comes before it and none after, looking past
  // characters such as an apostrophe or a combining accent. Alone or after a digit it has no
  // letter before it and stays CF 83; a digit or backslash after it does not count as a letter.
  // Some literals are split because a hex escape would swallow a following 1, or the b in the
  // table above, as one more digit.
  const std::vector<Row> rows = {
      {"alone", "\xCE\xA3", "\xCF\x83"},
      {"after an apostrophe after a letter", "\xCE\x91'\xCE\xA3", "\xCE\xB1'\xCF\x82"},
      {"before an apostrophe and a letter", "\xCE\x91\xCE\xA3'\xCE\x92",
       "\xCE\xB1\xCF\x83'\xCE\xB2"},
      {"before an apostrophe at the end", "\xCE\x91\xCE\xA3'", "\xCE\xB1\xCF\x82'"},
      {"after a digit", "1\xCE\xA3", "1\xCF\x83"},
      {"before a digit",
       "\xCE\x91\xCE\xA3"
       "1",
       "\xCE\xB1\xCF\x82"
       "1"},
      {"after a combining mark on a letter", "\xCE\x91\xCC\x81\xCE\xA3",
       "\xCE\xB1\xCC\x81\xCF\x82"},
      {"in a path", "\\\xCE\x9F\xCE\xA3\\", "\\\xCE\xBF\xCF\x82\\"},
  };
  for (const Row& row : rows) EXPECT_EQ(lower_case_utf8(row.in), row.out) << row.name;
}

TEST(LowerCase, TableEdges) {
  // One code point each, chosen at the edges of the mapping's runs and outside the first plane.
  struct Row {
    const char* name;
    char32_t in;
    char32_t out;
  };
  // The distance between capital and small is not constant: 32 for A, 34 for Adlam, 40 for
  // Deseret, and downwards for U+0178, which becomes U+00FF. U+00D7 lies among the Latin-1
  // capitals yet must stay. U+012E is the last pair before U+0130, whose mapping to two code
  // points the first table covers.
  const std::vector<Row> rows = {
      {"A", U'A', U'a'},
      {"Z", U'Z', U'z'},
      {"after Z", U'[', U'['},
      {"multiplication sign inside Latin-1 capitals", 0x00D7, 0x00D7},
      {"capital thorn", 0x00DE, 0x00FE},
      {"Latin Extended-A pair", 0x0100, 0x0101},
      {"Latin Extended-A small stays", 0x0101, 0x0101},
      {"last pair of a run", 0x012E, 0x012F},
      {"Y with diaeresis", 0x0178, 0x00FF},
      {"Greek capital omega", 0x03A9, 0x03C9},
      {"Cyrillic capital io", 0x0401, 0x0451},
      {"Georgian Mtavruli", 0x1C90, 0x10D0},
      {"Cherokee", 0x13A0, 0xAB70},
      {"Roman numeral one", 0x2160, 0x2170},
      {"circled A", 0x24B6, 0x24D0},
      {"fullwidth A", 0xFF21, 0xFF41},
      {"Deseret", 0x10400, 0x10428},
      {"Adlam", 0x1E900, 0x1E922},
      {"highest scalar", 0x10FFFF, 0x10FFFF},
  };
  for (const Row& row : rows) {
    std::string in;
    std::string out;
    // Both sides go through the same encoder, so rows can name code points and still exercise
    // sequences of one to four bytes.
    text::append_utf8(row.in, in);
    text::append_utf8(row.out, out);
    EXPECT_EQ(lower_case_utf8(in), out) << row.name;
  }
}

TEST(GameProgram, LastComponentOrWholePath) {
  // Without a separator the whole path is taken as the last component.
  EXPECT_TRUE(is_game_program("cs2.exe"));
  EXPECT_TRUE(is_game_program("/opt/x/RUSTCLIENT.EXE"));
  // The trailing space belongs to the name, which is not trimmed and so no longer matches.
  EXPECT_FALSE(is_game_program("/opt/x/rustclient.exe "));
  // A path ending in a separator has an empty last component, which is no known name.
  EXPECT_FALSE(is_game_program("/opt/x/"));
}

TEST(GameProgram, SeparatorsOfEachSystem) {
  struct Row {
    const char* name;
    std::string path;
    PathStyle style;
    bool game;
  };
  // The style is passed in, so both kinds of path are tested whatever system runs the tests.
  // Windows style accepts either slash, even mixed within one path; POSIX style splits at the
  // forward slash only, so the last component of /opt/x/a\cs2.exe is a\cs2.exe and does not match.
  // A store folder needs a separator after it as well, which is why a path that ends in it fails.
  const std::vector<Row> rows = {
      {"steam library", "C:\\Program Files (x86)\\Steam\\steamapps\\common\\Portal 2\\portal2.exe",
       PathStyle::windows, true},
      {"steam library in other letter case",
       "D:\\SteamLibrary\\SteamApps\\COMMON\\Hades\\Hades.exe", PathStyle::windows, true},
      {"epic games", "C:\\Program Files\\Epic Games\\Fortnite\\FortniteClient.exe",
       PathStyle::windows, true},
      {"gog games", "C:\\GOG Games\\Witcher\\witcher.exe", PathStyle::windows, true},
      {"xbox games", "E:\\XboxGames\\Halo\\Content\\halo.exe", PathStyle::windows, true},
      {"store folder without its separators", "C:\\steamapps-common\\tool.exe", PathStyle::windows,
       false},
      {"store folder as the last component", "C:\\Steam\\steamapps\\common", PathStyle::windows,
       false},
      {"CS2.EXE in an unrelated folder", "C:\\Tools\\CS2.EXE", PathStyle::windows, true},
      {"cs2.exe.bak", "C:\\Tools\\cs2.exe.bak", PathStyle::windows, false},
      {"known name only as a folder", "C:\\cs2.exe\\launcher.exe", PathStyle::windows, false},
      {"known name with a prefix", "C:\\Tools\\notvalheim.exe", PathStyle::windows, false},
      {"extended-length path", "\\\\?\\C:\\Games\\Valheim.exe", PathStyle::windows, true},
      {"mixed separators in a store folder", "C:\\Games/steamapps\\common/Portal\\portal.exe",
       PathStyle::windows, true},
      {"forward slash before the file name", "C:\\Tools\\x/valheim.exe", PathStyle::windows, true},
      {"forward slash before a name that merely ends like one", "C:\\Tools/x\\my valheim.exe",
       PathStyle::windows, false},
      {"backslash is a character of a POSIX name", "/opt/x/a\\cs2.exe", PathStyle::posix, false},
      {"backslash store folder is no folder on POSIX", "/games\\steamapps\\common\\x",
       PathStyle::posix, false},
      {"POSIX store folder", "/games/steamapps/common/x/x.x86_64", PathStyle::posix, true},
      {"POSIX path read on Windows", "/games/steamapps/common/x/x.exe", PathStyle::windows, true},
  };
  for (const Row& row : rows) EXPECT_EQ(is_game_program(row.path, row.style), row.game) << row.name;
}

TEST(NearestMonitor, PicksLargestOverlapThenClosest) {
  const std::vector<Rect> monitors = {kPrimary, kLeftOfPrimary, kAbovePrimary};
  struct Row {
    Rect window;
    std::optional<Rect> expected;
  };
  // Overlap decides first: the third window has 1000 × 10 units on the primary against 100 × 10 on
  // the left. Without overlap, distance decides. The window at 2000 is 80 from the primary and 500
  // from the upper monitor. The one at 3000 is 1080 from the primary, but about 451 from the upper
  // monitor's corner at (2560, 0), being 440 across and 100 down. The empty window overlaps
  // nothing by area, yet its distance to the primary is zero.
  const std::vector<Row> rows = {
      {kOnPrimary, kPrimary},
      {kOnLeft, kLeftOfPrimary},
      {Rect{-100, 10, 1000, 20}, kPrimary},            // mostly on the primary
      {Rect{2000, 500, 2100, 600}, kPrimary},          // just right of the primary
      {Rect{3000, 100, 3100, 200}, kAbovePrimary},     // nearer the wide upper monitor's corner
      {Rect{-3000, 100, -2900, 200}, kLeftOfPrimary},  // off to the left
      {Rect{100, -3000, 200, -2900}, kAbovePrimary},   // far above
      {Rect{50, 50, 50, 50}, kPrimary},                // empty window inside the primary
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::nearest_monitor(row.window, monitors), row.expected)
        << row.window.left << "," << row.window.top;
  }
  // No monitors is a valid input with an empty answer, on which the check with no monitor
  // configured relies.
  EXPECT_EQ(platform::nearest_monitor(kOnPrimary, {}), std::nullopt);
}

}  // namespace
}  // namespace morvast_app::overlay
