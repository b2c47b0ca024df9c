#pragma once
// Whether a game (or nothing of ours) is in front, and on which monitor the overlay belongs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_system.hpp"

namespace morvast_app::overlay {

// The monitor's full rectangle reduced to what placing the overlay needs.
struct Placement {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t height = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

// Window classes of common game engines, compared exactly.
bool is_game_window_class(std::string_view class_name);

// How a system separates the folders of a path: Windows takes "\\" and "/", POSIX only "/".
enum class PathStyle { windows, posix };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::posix;
#endif

// A program in a game store's install folder, or one of the known game executables. The path
// is lower-cased first.
bool is_game_program(std::string_view image_path, PathStyle style = kNativePathStyle);

// Full Unicode lower-casing of UTF-8 text; invalid sequences become U+FFFD.
std::string lower_case_utf8(std::string_view text);

// The placement when the main window is away or a game is in front, otherwise none. Every
// failure of the window system counts as no game.
std::optional<Placement> game_window_check(platform::WindowSystem& windows,
                                           platform::WindowId main);

}  // namespace morvast_app::overlay
