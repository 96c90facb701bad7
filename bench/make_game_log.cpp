// Writes a Retrosheet-shaped game log of a given number of games, from the
// first game on or, for a later season, from game FIRST on (counted from 0).
//   velmarro-make-game-log GAMES PATH [FIRST]

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "bench/game_log_shape.h"

namespace {

// Rejects an empty text, trailing characters and values out of range, since strtoull sets ERANGE
// for them.
std::optional<unsigned long long> CountOf(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: velmarro-make-game-log GAMES PATH [FIRST]\n");
    return 2;
  }
  const std::optional<unsigned long long> games = CountOf(argv[1]);
  // FIRST defaults to 0 when it is not given.
  const std::optional<unsigned long long> first = argc == 4 ? CountOf(argv[3]) : 0ull;
  if (!games || !first) {
    std::fprintf(stderr, "velmarro-make-game-log: not a number of games: %s\n",
                 games ? argv[3] : argv[1]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "velmarro-make-game-log: cannot write %s: %s\n", argv[2],
                 std::strerror(errno));
    return 1;
  }
  std::string lines;
  const unsigned long long end = *first + *games;
  for (unsigned long long index = *first; index < end; ++index) {
    velmarro::bench::AppendGameLine(index, &lines);
    // Lines are flushed every 1 MiB and after the last game, which bounds memory. With 0 games the
    // loop never runs and the file is left empty.
    if (lines.size() >= (1u << 20) || index + 1 == end) {
      if (std::fwrite(lines.data(), 1, lines.size(), file) != lines.size()) break;
      lines.clear();
    }
  }
  // A short fwrite breaks out of the loop with lines still full, so leftover text marks a failed
  // write even when fclose succeeds.
  if (std::fclose(file) != 0 || !lines.empty()) {
    std::fprintf(stderr, "velmarro-make-game-log: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
