// window_probe TITLE
// window_probe TITLE --type ID TEXT
// window_probe --code-page
//
// Prints where the top-level window of that caption is and what it shows, as
// the system itself sees it:
//   window LEFT TOP RIGHT BOTTOM
//   client WIDTH HEIGHT LEFT TOP        (LEFT TOP: the client origin on screen)
//   style STYLE EXTENDED_STYLE          (hexadecimal)
//   child CLASS ID SHOWN LEFT TOP RIGHT BOTTOM TEXT
//                                       (one line per child; SHOWN is visible or hidden)
// Exit status 1 when no such window exists. With --type it puts TEXT into
// the window's child control ID instead, as if typed there (a chooser's name
// field, with names no keyboard of the virtual display types). --code-page
// prints "code page N", the ANSI code page the probe runs with: it carries
// the programs' manifest, so its ANSI calls take and give text as theirs do.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK PrintChild(HWND child, LPARAM /*unused*/) {
  char class_name[64] = {};
  char text[512] = {};
  GetClassNameA(child, class_name, sizeof class_name);
  GetWindowTextA(child, text, sizeof text);
  RECT rect{};
  GetWindowRect(child, &rect);
  std::printf("child %s %d %s %ld %ld %ld %ld %s\n", class_name, GetDlgCtrlID(child),
              IsWindowVisible(child) ? "visible" : "hidden", rect.left, rect.top, rect.right,
              rect.bottom, text);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--code-page") == 0) {
    std::printf("code page %u\n", GetACP());
    return 0;
  }
  const bool type = argc == 5 && std::strcmp(argv[2], "--type") == 0;
  if (argc != 2 && !type) {
    std::fprintf(stderr, "usage: window_probe TITLE [--type ID TEXT] | --code-page\n");
    return 2;
  }
  HWND window = FindWindowA(nullptr, argv[1]);
  if (window == nullptr) return 1;
  if (type) {
    HWND control = GetDlgItem(window, std::atoi(argv[3]));
    return control != nullptr && SetWindowTextA(control, argv[4]) ? 0 : 1;
  }

  RECT rect{};
  RECT client{};
  GetWindowRect(window, &rect);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("window %ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
  std::printf("client %ld %ld %ld %ld\n", client.right, client.bottom, origin.x, origin.y);
  std::printf("style %#lx %#lx\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
              static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)));
  EnumChildWindows(window, PrintChild, 0);
  return 0;
}
