// The Win32 layer against real windows and processes: helper programs stand in for games and
// other programs, windows of this process for the main and the overlay window.
#include "platform/win32/win32_window_system.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "overlay/game_detection.hpp"
#include "overlay/overlay_window.hpp"

namespace morvast_app::platform {
namespace {

using namespace std::chrono_literals;
using overlay::Placement;

constexpr auto kWaitLimit = 10s;
const Placement kScreenPlacement{0, 0, 1024};  // the test display is 1280 by 1024

std::filesystem::path own_folder() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return std::filesystem::path(path).parent_path();
}

// Handles the messages of this thread's windows while waiting: other programs that change the
// foreground send them messages and wait for the answers.
bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!done()) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

void pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  (void)pump_until([&] { return std::chrono::steady_clock::now() >= until; });
}

// A helper program with one window of the given class, in front.
class Helper {
 public:
  Helper(const std::filesystem::path& program, const std::wstring& class_name)
      : class_name_(class_name) {
    std::wstring command = L"\"" + program.wstring() + L"\" " + class_name;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process_);
    if (!started_) return;
    CloseHandle(process_.hThread);
    (void)pump_until([&] {
      window_ = FindWindowW(class_name_.c_str(), nullptr);
      return window_ && GetForegroundWindow() == window_;
    });
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() {
    if (!started_) return;
    end();
    CloseHandle(process_.hProcess);
  }

  // Started, its window found and in front.
  bool ready() const { return started_ && window_ && GetForegroundWindow() == window_; }
  HWND window() const { return window_; }
  std::uint32_t pid() const { return process_.dwProcessId; }
  void end() {
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 5000);
  }

 private:
  std::wstring class_name_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HWND window_ = nullptr;
};

LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// A window of this process; destroyed with its class at the end of the test.
class OwnWindow {
 public:
  OwnWindow(const std::wstring& class_name, DWORD style, DWORD ex_style, RECT rect)
      : class_name_(class_name) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = plain_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = class_name_.c_str();
    RegisterClassExW(&type);
    window_ = CreateWindowExW(ex_style, class_name_.c_str(), L"own", style, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              type.hInstance, nullptr);
  }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  ~OwnWindow() {
    if (window_) DestroyWindow(window_);
    UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  }
  HWND get() const { return window_; }
  WindowId id() const { return win32::to_window_id(window_); }

 private:
  std::wstring class_name_;
  HWND window_ = nullptr;
};

class Win32Layer : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_window_system();
    ASSERT_TRUE(opened.ok());
    windows = std::move(opened).value();
    ASSERT_TRUE(main.get());
    ShowWindow(main.get(), SW_SHOWNORMAL);
    pump_for(50ms);
  }

  std::unique_ptr<WindowSystem> windows;
  OwnWindow main{L"MorvastTestMain", WS_OVERLAPPEDWINDOW, 0, {300, 300, 700, 600}};
  const std::filesystem::path game_named = own_folder() / "valheim.exe";
  const std::filesystem::path plain_named = own_folder() / "sketchpad.exe";
};

// What the shell reports for full screen is not what the test sets up; rows that need it are
// covered over the fake.
bool shell_reports_fullscreen(WindowSystem& windows) { return windows.is_fullscreen(0); }

TEST_F(Win32Layer, ForegroundProgramDecidesTheGame) {
  ASSERT_FALSE(shell_reports_fullscreen(*windows));
  const std::filesystem::path store = std::filesystem::temp_directory_path() / "morvast-store" /
                                      "SteamLibrary" / "steamapps" / "common" / "Demo";
  std::filesystem::create_directories(store);
  std::filesystem::copy_file(plain_named, store / "sketchpad.exe",
                             std::filesystem::copy_options::overwrite_existing);

  struct Row {
    const char* name;
    std::filesystem::path program;
    std::wstring class_name;
    std::string class_utf8;
    bool game;
  };
  const std::vector<Row> rows = {
      {"known game file name, ordinary class", game_named, L"SketchpadFrame", "SketchpadFrame",
       true},
      {"ordinary program, game engine class", plain_named, L"UnityWndClass", "UnityWndClass", true},
      {"ordinary program in a store folder", store / "sketchpad.exe", L"SketchpadFrame",
       "SketchpadFrame", true},
      {"ordinary program, ordinary class", plain_named, L"SketchpadFrame", "SketchpadFrame", false},
      {"ordinary program, engine class in other letter case", plain_named, L"unitywndclass",
       "unitywndclass", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Helper helper(row.program, row.class_name);
    ASSERT_TRUE(helper.ready());
    const auto front = windows->foreground_window();
    ASSERT_EQ(front, win32::to_window_id(helper.window()));
    EXPECT_EQ(windows->class_name(*front), row.class_utf8);
    const auto pid = windows->process_id(*front);
    EXPECT_EQ(pid, helper.pid());
    EXPECT_NE(pid, windows->own_process_id());
    const auto path = windows->process_image_path(helper.pid());
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(overlay::lower_case_utf8(std::filesystem::path(*path).filename().string()),
              overlay::lower_case_utf8(row.program.filename().string()));
    EXPECT_EQ(overlay::lower_case_utf8(*path).find("\\steamapps\\common\\") != std::string::npos,
              row.program.string().find("steamapps") != std::string::npos)
        << *path;

    const auto placement = overlay::game_window_check(*windows, main.id());
    if (row.game) {
      EXPECT_EQ(placement, kScreenPlacement);
    } else {
      EXPECT_EQ(placement, std::nullopt);
    }
  }
}

TEST_F(Win32Layer, OwnWindowInFrontIsNoGame) {
  SetForegroundWindow(main.get());
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == main.get(); }));
  EXPECT_EQ(windows->foreground_window(), main.id());
  EXPECT_FALSE(windows->is_minimized(main.id()));
  EXPECT_TRUE(windows->is_visible(main.id()));
  EXPECT_EQ(overlay::game_window_check(*windows, main.id()), std::nullopt);

  // Another window of this process, even of a game class, is ours and no game either.
  const OwnWindow other(L"MorvastTestOther", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                        {50, 50, 250, 250});
  SetForegroundWindow(other.get());
  ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == other.get(); }));
  EXPECT_EQ(windows->process_id(other.id()), windows->own_process_id());
  EXPECT_EQ(overlay::game_window_check(*windows, main.id()), std::nullopt);
}

TEST_F(Win32Layer, MinimisedMainWindowIsAway) {
  const Helper helper(plain_named, L"SketchpadFrame");
  ASSERT_TRUE(helper.ready());
  ASSERT_EQ(overlay::game_window_check(*windows, main.id()), std::nullopt);

  ShowWindow(main.get(), SW_MINIMIZE);
  ASSERT_TRUE(pump_until([&] { return IsIconic(main.get()) != 0; }));
  EXPECT_TRUE(windows->is_minimized(main.id()));
  EXPECT_EQ(overlay::game_window_check(*windows, main.id()), kScreenPlacement);

  ShowWindow(main.get(), SW_RESTORE);
  ShowWindow(main.get(), SW_HIDE);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(main.get()) == 0; }));
  EXPECT_FALSE(windows->is_minimized(main.id()));
  EXPECT_FALSE(windows->is_visible(main.id()));
  EXPECT_EQ(overlay::game_window_check(*windows, main.id()), kScreenPlacement);
}

TEST_F(Win32Layer, OverlayPlacedTopmostWithoutFocusThenHidden) {
  // Built as the host builds the overlay window: hidden, no frame, no taskbar button, no focus.
  const OwnWindow overlay_window(L"MorvastTestOverlay", WS_POPUP,
                                 WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, {0, 0, 100, 640});
  ASSERT_TRUE(overlay_window.get());
  const Helper helper(game_named, L"SketchpadFrame");
  ASSERT_TRUE(helper.ready());

  const auto placement = overlay::game_window_check(*windows, main.id());
  ASSERT_EQ(placement, kScreenPlacement);
  const Geometry geometry = overlay::overlay_geometry(*placement, 1.0);
  ASSERT_EQ(geometry, (Geometry{0, 140, 100, 640}));

  ASSERT_TRUE(windows->keep_topmost(overlay_window.id(), geometry));
  pump_for(100ms);
  RECT placed{};
  ASSERT_TRUE(GetWindowRect(overlay_window.get(), &placed));
  EXPECT_EQ(
      (Geometry{placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top}),
      geometry);
  EXPECT_TRUE(IsWindowVisible(overlay_window.get()));
  EXPECT_TRUE(GetWindowLongPtrW(overlay_window.get(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetForegroundWindow(), helper.window());

  // The overlay takes the pointer until it is made click-through; then the game beneath gets it.
  const POINT inside{50, 400};
  EXPECT_EQ(WindowFromPoint(inside), overlay_window.get());
  ASSERT_TRUE(win32::make_click_through(overlay_window.get()));
  const LONG_PTR ex_style = GetWindowLongPtrW(overlay_window.get(), GWL_EXSTYLE);
  EXPECT_EQ(ex_style & (WS_EX_LAYERED | WS_EX_TRANSPARENT), WS_EX_LAYERED | WS_EX_TRANSPARENT);
  // Layered now, it must still be drawn, fully opaque.
  BYTE alpha = 0;
  DWORD layering = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(overlay_window.get(), nullptr, &alpha, &layering));
  EXPECT_EQ(alpha, 255);
  EXPECT_TRUE(layering & LWA_ALPHA);
  EXPECT_EQ(WindowFromPoint(inside), helper.window());

  // A second placement at the same spot changes nothing and still takes no focus.
  ASSERT_TRUE(windows->keep_topmost(overlay_window.id(), geometry));
  EXPECT_EQ(GetForegroundWindow(), helper.window());

  ASSERT_TRUE(win32::hide_window(overlay_window.get()));
  pump_for(100ms);
  EXPECT_FALSE(IsWindowVisible(overlay_window.get()));
  EXPECT_EQ(GetForegroundWindow(), helper.window());
  RECT hidden{};
  ASSERT_TRUE(GetWindowRect(overlay_window.get(), &hidden));
  EXPECT_EQ(hidden.left, placed.left);
  EXPECT_EQ(hidden.top, placed.top);
}

// Ends the foreground program right after it was read, as a game that quits mid-check would.
class VanishingForeground final : public WindowSystem {
 public:
  VanishingForeground(WindowSystem& real, Helper& helper) : real_(real), helper_(helper) {}
  std::optional<WindowId> foreground_window() override {
    const auto front = real_.foreground_window();
    helper_.end();
    return front;
  }
  bool is_minimized(WindowId w) override { return real_.is_minimized(w); }
  bool is_visible(WindowId w) override { return real_.is_visible(w); }
  std::optional<Rect> monitor_nearest(WindowId w) override { return real_.monitor_nearest(w); }
  bool is_fullscreen(WindowId w) override { return real_.is_fullscreen(w); }
  std::optional<std::string> class_name(WindowId w) override { return real_.class_name(w); }
  std::optional<std::uint32_t> process_id(WindowId w) override { return real_.process_id(w); }
  std::uint32_t own_process_id() override { return real_.own_process_id(); }
  std::optional<std::string> process_image_path(std::uint32_t pid) override {
    return real_.process_image_path(pid);
  }
  bool keep_topmost(WindowId w, const Geometry& g) override { return real_.keep_topmost(w, g); }

 private:
  WindowSystem& real_;
  Helper& helper_;
};

TEST_F(Win32Layer, WindowGoneBetweenCallsIsNoGameAndTheNextPassGoesOn) {
  {
    Helper quitting(game_named, L"SketchpadFrame");
    ASSERT_TRUE(quitting.ready());
    const WindowId gone = win32::to_window_id(quitting.window());
    VanishingForeground vanishing(*windows, quitting);
    EXPECT_EQ(overlay::game_window_check(vanishing, main.id()), std::nullopt);
    EXPECT_FALSE(IsWindow(quitting.window()));
    EXPECT_EQ(windows->class_name(gone), std::nullopt);
    EXPECT_EQ(windows->process_id(gone), std::nullopt);
    EXPECT_FALSE(windows->is_visible(gone));
    EXPECT_FALSE(windows->is_minimized(gone));
  }
  const Helper next(game_named, L"SketchpadFrame");
  ASSERT_TRUE(next.ready());
  EXPECT_EQ(overlay::game_window_check(*windows, main.id()), kScreenPlacement);
}

TEST_F(Win32Layer, ProcessThatCannotBeOpenedHasNoPath) {
  std::uint32_t ended_pid = 0;
  {
    Helper ended(plain_named, L"SketchpadFrame");
    ASSERT_TRUE(ended.ready());
    ended_pid = ended.pid();
  }
  // The system lets go of an ended process once every handle to it is closed.
  ASSERT_TRUE(pump_until([&] {
    const HANDLE still = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, ended_pid);
    if (still) CloseHandle(still);
    return !still;
  }));
  struct Row {
    const char* name;
    std::uint32_t pid;
  };
  const std::vector<Row> rows = {
      {"process id 0", 0},
      {"a process that has ended", ended_pid},
      {"a process id no process ever had", 0xFFFFFFF0u},
  };
  for (const Row& row : rows)
    EXPECT_EQ(windows->process_image_path(row.pid), std::nullopt) << row.name;
  // The next question is answered as usual.
  EXPECT_TRUE(windows->process_image_path(windows->own_process_id()).has_value());
}

TEST_F(Win32Layer, ImagePathLongerThanTheBufferIsNone) {
  const auto own = windows->process_image_path(windows->own_process_id());
  ASSERT_TRUE(own.has_value());
  const std::wstring expected = std::filesystem::u8path(*own).wstring();
  const HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
  ASSERT_TRUE(process);
  struct Row {
    const char* name;
    std::size_t units;
    bool fits;
  };
  const std::vector<Row> rows = {
      {"far too short", 8, false},
      {"no room for the terminating zero", expected.size(), false},
      {"exactly enough", expected.size() + 1, true},
  };
  for (const Row& row : rows) {
    std::vector<wchar_t> buffer(row.units, L'#');
    const auto path = win32::query_image_path(process, buffer);
    if (row.fits) {
      EXPECT_EQ(path, *own) << row.name;
    } else {
      EXPECT_EQ(path, std::nullopt) << row.name;
    }
  }
  CloseHandle(process);
}

TEST_F(Win32Layer, ClassNamesAsTheSystemHasThem) {
  struct Row {
    const char* name;
    std::wstring class_name;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"non-ASCII and outside the first plane", L"Spielfenster\u00FC\U0001F3AE",
       "Spielfenster\xC3\xBC\xF0\x9F\x8E\xAE"},
      {"longer than the buffer: cut to 127 units", std::wstring(200, L'a'), std::string(127, 'a')},
  };
  for (const Row& row : rows) {
    const OwnWindow window(row.class_name, WS_POPUP, 0, {0, 0, 10, 10});
    ASSERT_TRUE(window.get()) << row.name;
    EXPECT_EQ(windows->class_name(window.id()), row.expected) << row.name;
  }
}

TEST(Utf8FromUtf16, ReplacesUnpairedSurrogates) {
  struct Row {
    const char* name;
    std::wstring in;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"ASCII", L"Valve001", "Valve001"},
      {"two-byte and three-byte forms", L"\u00E4\u20AC", "\xC3\xA4\xE2\x82\xAC"},
      {"surrogate pair", L"\xD83C\xDFAE", "\xF0\x9F\x8E\xAE"},
      {"high surrogate at the end", L"a\xD83C", "a\xEF\xBF\xBD"},
      {"low surrogate alone",
       L"\xDFAE"
       L"b",
       "\xEF\xBF\xBD"
       "b"},
      {"high surrogate before a letter",
       L"\xD83C"
       L"c",
       "\xEF\xBF\xBD"
       "c"},
      {"two high surrogates then a low one", L"\xD83C\xD83C\xDFAE", "\xEF\xBF\xBD\xF0\x9F\x8E\xAE"},
      {"empty", L"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(win32::utf8_from_utf16(row.in), row.out) << row.name;
}

}  // namespace
}  // namespace morvast_app::platform
