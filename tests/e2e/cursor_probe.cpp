// Prints the name of the cursor the X server shows now (the theme's name, e.g. "size_hor"), or
// "-" for an unnamed one.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) return 1;
  std::printf("%s\n", cursor->name && *cursor->name ? cursor->name : "-");
  XFree(cursor);
  XCloseDisplay(display);
  return 0;
}
