// A stand-in for a game or any other program: shows one window of the class named on its command
// line, brings it to the front and runs until the window is closed or a minute has passed.
#include <windows.h>

namespace {

constexpr UINT_PTR kLifetimeTimer = 1;
constexpr UINT kLifetimeMs = 60'000;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  type.lpszClassName = argv[1];
  if (!RegisterClassExW(&type)) return 3;
  const HWND window = CreateWindowExW(0, argv[1], L"helper", WS_POPUP | WS_VISIBLE, 0, 0, 900, 900,
                                      nullptr, nullptr, type.hInstance, nullptr);
  if (!window) return 4;
  SetForegroundWindow(window);
  SetTimer(window, kLifetimeTimer, kLifetimeMs, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
