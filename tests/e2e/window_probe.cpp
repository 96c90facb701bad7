// window_probe TITLE
//
// Prints where the top-level window of that caption is and what it shows, as
// the system itself sees it:
//   window LEFT TOP RIGHT BOTTOM
//   client WIDTH HEIGHT LEFT TOP        (LEFT TOP: the client origin on screen)
//   style STYLE EXTENDED_STYLE          (hexadecimal)
//   child CLASS ID SHOWN LEFT TOP RIGHT BOTTOM TEXT
//                                       (one line per child; SHOWN is visible or hidden)
// Exit status 1 when no such window exists.

#include <windows.h>

#include <cstdio>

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
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_probe TITLE\n");
    return 2;
  }
  HWND window = FindWindowA(nullptr, argv[1]);
  if (window == nullptr) return 1;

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
