/*
 * Decides whether the overlay belongs on screen and on which monitor, from what the window system
 * says about the window in front. game_window_check runs the whole decision: it settles the cases
 * that need no look at the program first, then tries the window's class, its full-screen state and
 * last its program's path. That path goes through is_game_program, which lower-cases it and puts
 * its separators in one form before comparing. Nothing is kept between calls.
 */
#include "overlay/game_detection.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/utf8.hpp"
#include "overlay/unicode_case.hpp"

namespace morvast_app::overlay {
namespace {

constexpr std::array<std::string_view, 4> kGameWindowClasses = {"Valve001", "UnrealWindow",
                                                                "UnityWndClass", "SDL_app"};

// The install folders of the game stores with "/" for every separator: under its path style a
// Windows path's \steamapps\common\ reads /steamapps/common/.
constexpr std::array<std::string_view, 4> kStoreFolders = {"/steamapps/common/", "/epic games/",
                                                           "/gog games/", "/xboxgames/"};

// Entries must be lower case, as is_game_program compares them with a lower-cased file name; the
// whole name has to match.
constexpr std::array<std::string_view, 13> kGameFileNames = {"cs2.exe",
                                                             "dota2.exe",
                                                             "repo.exe",
                                                             "lethal company.exe",
                                                             "valheim.exe",
                                                             "terraria.exe",
                                                             "raft.exe",
                                                             "rustclient.exe",
                                                             "phasmophobia.exe",
                                                             "stardew valley.exe",
                                                             "minecraft.windows.exe",
                                                             "valorant-win64-shipping.exe",
                                                             "league of legends.exe"};

// Decodes the whole text; each malformed sequence becomes one U+FFFD.
std::vector<char32_t> decode_all(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // The loop ends only if each step covers at least one byte, malformed input included.
    const text::Utf8Step step = text::decode_utf8(s, i);
    i += step.length;
    out.push_back(step.code_point.value_or(text::kReplacementCharacter));
  }
  return out;
}

// A capital sigma at `at` is final when a cased letter comes before it and none after it,
// case-ignorable code points (apostrophes, combining marks, ...) skipped on both sides.
bool is_final_sigma(const std::vector<char32_t>& text, std::size_t at) {
  using unicode::CaseClass;
  // `before` stays one past the code point under test, so the walk stops at 0 without wrapping.
  std::size_t before = at;
  while (before > 0 && unicode::case_class(text[before - 1]) == CaseClass::ignorable) --before;
  // A sigma with no cased letter before it is not final, so a lone capital sigma becomes U+03C3.
  if (before == 0 || unicode::case_class(text[before - 1]) != CaseClass::cased) return false;
  std::size_t after = at + 1;
  while (after < text.size() && unicode::case_class(text[after]) == CaseClass::ignorable) ++after;
  return after == text.size() || unicode::case_class(text[after]) != CaseClass::cased;
}

// Puts every separator of the style as "/", so that one spelling of the folder rules serves both
// systems; on POSIX a backslash stays an ordinary character of a name.
std::string with_canonical_separators(std::string path, PathStyle style) {
  // Replacing single bytes works on UTF-8, where a backslash byte never occurs inside a longer
  // sequence.
  if (style == PathStyle::windows) std::ranges::replace(path, '\\', '/');
  return path;
}

}  // namespace

bool is_game_window_class(std::string_view class_name) {
  return std::ranges::find(kGameWindowClasses, class_name) != kGameWindowClasses.end();
}

std::string lower_case_utf8(std::string_view text) {
  const std::vector<char32_t> code_points = decode_all(text);
  std::string out;
  // A first guess at the size, not a bound: U+0130 takes two bytes and its lower-case form three.
  out.reserve(text.size());
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const char32_t cp = code_points[i];
    if (cp == 0x0130) {
      // Capital I with dot lower-cases to two code points.
      text::append_utf8(U'i', out);
      text::append_utf8(0x0307, out);
    } else if (cp == 0x03A3) {
      // In ΣΟΦΟΣ the last sigma follows a cased letter and ends the text, so it becomes U+03C2;
      // the first has no letter before it and becomes U+03C3.
      text::append_utf8(is_final_sigma(code_points, i) ? 0x03C2 : 0x03C3, out);
    } else {
      text::append_utf8(unicode::simple_lower(cp), out);
    }
  }
  return out;
}

bool is_game_program(std::string_view image_path, PathStyle style) {
  const std::string path = with_canonical_separators(lower_case_utf8(image_path), style);
  // The slashes at both ends make an entry match whole folder names at any depth: d:/epic
  // games/x.exe matches, d:/my epic games/x.exe does not.
  for (const std::string_view folder : kStoreFolders) {
    if (path.find(folder) != std::string::npos) return true;
  }
  const std::size_t slash = path.rfind('/');
  // Without a separator the whole path is the file name. Under the POSIX style C:\Games\cs2.exe
  // has none, so it is compared whole and does not match.
  const std::string_view file = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  return std::ranges::find(kGameFileNames, file) != kGameFileNames.end();
}

std::optional<Placement> game_window_check(platform::WindowSystem& windows,
                                           platform::WindowId main) {
  const std::optional<platform::WindowId> front = windows.foreground_window();
  const bool away = windows.is_minimized(main) || !windows.is_visible(main);
  // With the main window on screen, an unknown foreground window or the main window itself means
  // no game.
  if (!away && (!front || *front == main)) return std::nullopt;

  // The front window can be missing here only when the main window is away; the main window's own
  // monitor is used then.
  const std::optional<platform::Rect> monitor = windows.monitor_nearest(front.value_or(main));
  if (!monitor) return std::nullopt;
  // Subtracted in 64 bits: a top of -2000000000 and a bottom of 2000000000 are 4000000000 apart,
  // which the clamp turns into 2147483647.
  const auto height = static_cast<std::int64_t>(monitor->bottom) - monitor->top;
  const Placement placement{
      monitor->left, monitor->top,
      static_cast<std::int32_t>(std::clamp<std::int64_t>(height, INT32_MIN, INT32_MAX))};
  if (away) return placement;

  // `front` has a value from here on, since a missing one has returned above, either as no game or
  // as away.
  const bool fullscreen = windows.is_fullscreen(*front);
  // A class name that cannot be read falls through to the remaining tests.
  if (const auto name = windows.class_name(*front); name && is_game_window_class(*name)) {
    return placement;
  }
  if (fullscreen) return placement;

  const std::optional<std::uint32_t> pid = windows.process_id(*front);
  // Another window of this same process does not count as a game by its path, wherever the program
  // is installed.
  if (!pid || *pid == 0 || *pid == windows.own_process_id()) return std::nullopt;
  const std::optional<std::string> path = windows.process_image_path(*pid);
  if (path && is_game_program(*path)) return placement;
  return std::nullopt;
}

}  // namespace morvast_app::overlay
