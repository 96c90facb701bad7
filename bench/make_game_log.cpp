// Writes a Retrosheet-shaped game log of a given number of games.
//   velmarro-make-game-log GAMES PATH

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/game_log_shape.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmarro-make-game-log GAMES PATH\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long long games = std::strtoull(argv[1], &end, 10);
  if (*end != '\0') {
    std::fprintf(stderr, "velmarro-make-game-log: not a number of games: %s\n", argv[1]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "velmarro-make-game-log: cannot write %s: %s\n", argv[2],
                 std::strerror(errno));
    return 1;
  }
  std::string lines;
  for (unsigned long long index = 0; index < games; ++index) {
    velmarro::bench::AppendGameLine(index, &lines);
    if (lines.size() >= (1u << 20) || index + 1 == games) {
      if (std::fwrite(lines.data(), 1, lines.size(), file) != lines.size()) break;
      lines.clear();
    }
  }
  if (std::fclose(file) != 0 || !lines.empty()) {
    std::fprintf(stderr, "velmarro-make-game-log: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
