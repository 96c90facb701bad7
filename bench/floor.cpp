// The system-call floor of the desktop program's conversion: the calls it
// makes for a game log of the benchmark's shape, and nothing else. It opens
// and locks the game log the same way, makes the schedule's new file beside
// it and puts it in place with the file layer's own calls, reads the game
// log in 128-byte blocks at absolute offsets, and writes each row's pieces
// with the same sizes, spreading the rows evenly over the reads. It parses
// nothing; the rows' piece sizes come from the shape the game log was made
// with.
//   velmarro-floor GAMELOG SCHEDULE GAMES

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/game_log_shape.h"
#include "core/platform/file_layer.h"

namespace {

int Fail(const char* what, const char* path) {
  std::fprintf(stderr, "velmarro-floor: %s %s: %s\n", what, path, std::strerror(errno));
  return 1;
}

int OpenLocked(const char* path, int flags) {
  int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  struct stat info{};
  if (::fstat(fd, &info) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velmarro-floor GAMELOG SCHEDULE GAMES\n");
    return 2;
  }
  const char* game_log_path = argv[1];
  const char* schedule_path = argv[2];
  const std::uint64_t games = std::strtoull(argv[3], nullptr, 10);

  const int game_log = OpenLocked(game_log_path, O_RDONLY);
  if (game_log < 0) return Fail("cannot read", game_log_path);
  velmarro::platform::NamesStream(schedule_path);
  velmarro::platform::Replacement replacement;
  if (!velmarro::platform::OpenReplacement(schedule_path, &replacement).ok) {
    return Fail("cannot write", schedule_path);
  }
  const int schedule = static_cast<int>(replacement.file);
  // What the schedule writer asks of the new file.
  velmarro::platform::IsDiskFile(replacement.file);
  struct stat info{};
  if (::fstat(game_log, &info) != 0) return Fail("cannot read", game_log_path);
  const auto size = static_cast<std::uint64_t>(info.st_size);

  char block[128];
  static const char kRowBytes[64] = {};
  std::uint64_t offset = 0;
  for (std::uint64_t game = 0; game < games; ++game) {
    const std::uint64_t line_end = (game + 1) * size / games;
    while (offset < line_end) {
      ssize_t got = ::pread(game_log, block, sizeof block, static_cast<off_t>(offset));
      if (got <= 0) return Fail("cannot read", game_log_path);
      offset += static_cast<std::uint64_t>(got);
    }
    std::uint32_t pieces[20];
    const int count = velmarro::bench::RowPieceSizes(game, pieces);
    for (int piece = 0; piece < count; ++piece) {
      if (::write(schedule, kRowBytes, pieces[piece]) < 0) {
        return Fail("cannot write", schedule_path);
      }
    }
  }
  // The read that finds the end of the file.
  if (::pread(game_log, block, sizeof block, static_cast<off_t>(offset)) != 0) {
    return Fail("did not reach the end of", game_log_path);
  }
  ::close(game_log);
  if (!velmarro::platform::PutReplacementInPlace(&replacement).ok) {
    return Fail("cannot put in place", schedule_path);
  }
  return 0;
}
