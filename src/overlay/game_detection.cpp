#include "overlay/game_detection.hpp"

#include <locale.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <cwctype>

#include "base/utf8.hpp"

namespace morvast_app::overlay {
namespace {

constexpr std::array<std::string_view, 4> kGameWindowClasses = {"Valve001", "UnrealWindow",
                                                                "UnityWndClass", "SDL_app"};

constexpr std::array<std::string_view, 4> kStoreFolders = {"/steamapps/common/", "/epic games/",
                                                           "/gog games/", "/xboxgames/"};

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

// Decodes one code point at `i`, advancing past it; a malformed sequence yields U+FFFD.
char32_t decode(std::string_view s, std::size_t& i) {
  const text::Utf8Step step = text::decode_utf8(s, i);
  i += step.length;
  return step.code_point.value_or(text::kReplacementCharacter);
}

// The C library's Unicode case table, independent of the process's own locale.
locale_t unicode_ctype() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

bool ends_with_final_sigma_context(std::string_view s, std::size_t after) {
  // A capital sigma ends a word when no letter follows it.
  if (after >= s.size()) return true;
  std::size_t i = after;
  const char32_t next = decode(s, i);
  const locale_t locale = unicode_ctype();
  return !(locale ? iswalpha_l(static_cast<wint_t>(next), locale) : std::iswalpha(next));
}

}  // namespace

bool is_game_window_class(std::string_view class_name) {
  return std::ranges::find(kGameWindowClasses, class_name) != kGameWindowClasses.end();
}

std::string lower_case_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const locale_t locale = unicode_ctype();
  bool after_letter = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = decode(text, i);
    if (cp == 0x0130) {
      // Capital I with dot lower-cases to two code points.
      text::append_utf8(U'i', out);
      text::append_utf8(0x0307, out);
    } else if (cp == 0x03A3) {
      text::append_utf8(after_letter && ends_with_final_sigma_context(text, i) ? 0x03C2 : 0x03C3,
                        out);
    } else if (cp < 0x80) {
      text::append_utf8(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp, out);
    } else {
      text::append_utf8(
          locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale)) : cp, out);
    }
    after_letter = locale ? iswalpha_l(static_cast<wint_t>(cp), locale) != 0
                          : (cp < 0x80 && std::isalpha(static_cast<int>(cp)));
  }
  return out;
}

bool is_game_program(std::string_view image_path) {
  const std::string lower = lower_case_utf8(image_path);
  for (const std::string_view folder : kStoreFolders) {
    if (lower.find(folder) != std::string::npos) return true;
  }
  const std::size_t slash = lower.rfind('/');
  const std::string_view file = slash == std::string::npos
                                    ? std::string_view(lower)
                                    : std::string_view(lower).substr(slash + 1);
  return std::ranges::find(kGameFileNames, file) != kGameFileNames.end();
}

std::optional<Placement> game_window_check(platform::WindowSystem& windows,
                                           platform::WindowId main) {
  const std::optional<platform::WindowId> front = windows.foreground_window();
  const bool away = windows.is_minimized(main) || !windows.is_visible(main);
  if (!away && (!front || *front == main)) return std::nullopt;

  const std::optional<platform::Rect> monitor = windows.monitor_nearest(front.value_or(main));
  if (!monitor) return std::nullopt;
  const auto height = static_cast<std::int64_t>(monitor->bottom) - monitor->top;
  const Placement placement{
      monitor->left, monitor->top,
      static_cast<std::int32_t>(std::clamp<std::int64_t>(height, INT32_MIN, INT32_MAX))};
  if (away) return placement;

  const bool fullscreen = windows.is_fullscreen(*front);
  if (const auto name = windows.class_name(*front); name && is_game_window_class(*name)) {
    return placement;
  }
  if (fullscreen) return placement;

  const std::optional<std::uint32_t> pid = windows.process_id(*front);
  if (!pid || *pid == 0 || *pid == windows.own_process_id()) return std::nullopt;
  const std::optional<std::string> path = windows.process_image_path(*pid);
  if (path && is_game_program(*path)) return placement;
  return std::nullopt;
}

}  // namespace morvast_app::overlay
