/*
 * Drives ScheduleWriter over temporary files and checks the exact CSV bytes it writes and the
 * codes it records in a shared ErrorState. Every row comes out as counter, quoted date, game
 * number, quoted visitor, quoted home, then ",2,0\r\n", with quotes inside fields kept as they
 * are. Open, WriteRow and Close are called in that order, and the tests also check what happens
 * when Open fails, is repeated or is skipped. Some tests pair the writer with a GameLogReader that
 * holds the same path open. The POSIX-only tests use a named pipe, /proc/self/fd and /dev/full to
 * force write and close failures.
 */
#include "core/schedule_writer.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#endif

#include <filesystem>
#include <set>
#include <optional>
#include <string>

#include "core/game_log_reader.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace std::string_literals;
using namespace velmarro::test_support;

// Sets only the five fields the tests vary; any other ScheduleRow field keeps its default.
ScheduleRow Row(std::int16_t counter, std::string date, long double number, std::string visitor,
                std::string home) {
  ScheduleRow row;
  row.game_counter = counter;
  row.date = std::move(date);
  row.game_number = number;
  row.visiting_team = std::move(visitor);
  row.home_team = std::move(home);
  return row;
}

// No buffer (each piece at once), buffers smaller than a piece, and one
// larger than the whole schedule write the same bytes.
class ScheduleWriterBuffers : public ::testing::TestWithParam<std::size_t> {};

// The rows cover the int16 minimum, a fractional number, a quote, an empty field, a comma and a CR
// LF inside quotes, and a 300-byte team longer than the 1- and 7-byte buffers, so pieces must be
// split across flushes without changing the output.
TEST_P(ScheduleWriterBuffers, WriteTheLinesByteForByte) {
  TempDir dir;
  const std::string path = dir.Path("2023.csv");
  const std::string long_team(300, 'T');
  ErrorState errors;
  ScheduleWriter writer(errors, GetParam());
  ASSERT_EQ(writer.Open(path), 0);
  writer.WriteRow(Row(1, "04/01/2023", 0, "NYA", "SFN"));
  writer.WriteRow(Row(-32768, "07/04/2005", 1.5L, "A\"B", ""));
  writer.WriteRow(Row(0, "", -2, "a,b", "c\r\nd"));
  writer.WriteRow(Row(2, "04/02/2023", 1, long_team, "H"));
  writer.Close();
  EXPECT_EQ(ReadFile(path),
            "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n"
            "-32768,\"07/04/2005\",1.5,\"A\"B\",\"\",2,0\r\n"
            "0,\"\",-2,\"a,b\",\"c\r\nd\",2,0\r\n"
            "2,\"04/02/2023\",1,\"" + long_team + "\",\"H\",2,0\r\n");
  EXPECT_EQ(errors.LastCode(), 0);
}

// 0 means no buffer, 1 and 7 are smaller than most pieces, and 64 KiB holds the whole schedule.
INSTANTIATE_TEST_SUITE_P(Sizes, ScheduleWriterBuffers,
                         ::testing::Values(0u, 1u, 7u, 64u * 1024u));

TEST(ScheduleWriter, ExampleLinesHaveTheirByteCounts) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  writer.WriteRow(Row(1, "04/01/2023", 0, "NYA", "SFN"));
  writer.Close();
  // 1 + , + "04/01/2023" (12) + , + 0 + , + "NYA" (5) + , + "SFN" (5) + ",2,0" (4) + CR LF gives
  // 34; reopening then empties the file, so the second row alone gives 38, not 72.
  EXPECT_EQ(ReadFile(path).size(), 34u);
  writer.Open(path);
  writer.WriteRow(Row(-32768, "07/04/2005", 1.5L, "A\"B", ""));
  writer.Close();
  EXPECT_EQ(ReadFile(path).size(), 38u);
}

// Fifteen digits are written whole; a sixteenth is rounded away, and the
// number is then written with an exponent.
TEST(ScheduleWriter, GameNumberKeepsFifteenSignificantDigits) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  ASSERT_EQ(writer.Open(path), 0);
  // 999999999999999 has fifteen digits and is written whole; 1234567890123456 rounds to
  // 1.23456789012346E+15, and sixteen nines round up to 1E+16.
  writer.WriteRow(Row(1, "d", 999999999999999.0L, "v", "h"));
  writer.WriteRow(Row(2, "d", 1234567890123456.0L, "v", "h"));
  writer.WriteRow(Row(3, "d", 9999999999999999.0L, "v", "h"));
  writer.Close();
  EXPECT_EQ(ReadFile(path),
            "1,\"d\",999999999999999,\"v\",\"h\",2,0\r\n"
            "2,\"d\",1.23456789012346E+15,\"v\",\"h\",2,0\r\n"
            "3,\"d\",1E+16,\"v\",\"h\",2,0\r\n");
  EXPECT_EQ(errors.LastCode(), 0);
}

TEST(ScheduleWriter, OpeningEmptiesAnExistingFileInPlace) {
  TempDir dir;
  const std::string path = dir.Path("old.csv");
  WriteFile(path, std::string(5000, 'x'));
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  // The 5000 bytes are gone right after Open, before any row or Close.
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  writer.Close();
  EXPECT_EQ(ReadFile(path), "1,\"d\",1,\"v\",\"h\",2,0\r\n");
  EXPECT_EQ(errors.LastCode(), 0);
}

TEST(ScheduleWriter, ClosedWriterWritesNothingAndGives52) {
  ErrorState errors;
  ScheduleWriter writer(errors);
  // The writer was never opened, so the row is dropped and 52 is recorded both as the last code
  // and as the schedule's failure; Close afterwards leaves 52 in place.
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  EXPECT_EQ(errors.LastCode(), 52);
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 52);
  writer.Close();
  EXPECT_EQ(errors.LastCode(), 52);
}

TEST(ScheduleWriter, SecondOpenGives55AndKeepsTheFileAndItsContent) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  // The repeated Open records 55 but keeps the first handle, so row 2 follows row 1 in the same
  // file.
  writer.Open(path);
  EXPECT_EQ(errors.LastCode(), 55);
  writer.WriteRow(Row(2, "d", 1, "v", "h"));
  writer.Close();
  EXPECT_EQ(ReadFile(path), "1,\"d\",1,\"v\",\"h\",2,0\r\n2,\"d\",1,\"v\",\"h\",2,0\r\n");
}

TEST(ScheduleWriter, OpenFailuresGive64Or76Or70AndTouchNoFile) {
  TempDir dir;
  struct Case {
    std::string path;
    int code;
  };
  // The s suffix makes the literal a std::string, so the embedded NUL and ".txt" stay in the path
  // instead of ending it.
  const std::vector<Case> cases = {
      {"", 64},
      {dir.Path("*.csv"), 64},
      {dir.Path("s?.csv"), 64},
      {dir.Path("s.csv") + "\0.txt"s, 64},
      {dir.Path("missing-folder/s.csv"), 76},
      {dir.Path(""), 70},  // the folder itself
  };
  for (const Case& c : cases) {
    ErrorState errors;
    ScheduleWriter writer(errors);
    writer.Open(c.path);
    EXPECT_FALSE(writer.IsOpen()) << c.path;
    EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), c.code) << c.path;
    writer.WriteRow(Row(1, "d", 1, "v", "h"));
  }
  // No case may leave a file behind, not even the failed opens followed by WriteRow.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
}

TEST(ScheduleWriter, OpenGameLogCannotBecomeTheSchedule) {
  TempDir dir;
  const std::string path = dir.Path("GL2019.TXT");
  const std::string game_log = "\"20190320\",\"0\",\"Wed\",\"SEA\"\r\n";
  WriteFile(path, game_log);
  ErrorState errors;
  // The reader holds the game log open, so the writer's Open on the same path must fail with 70
  // without emptying it, and the reader can still read its first field afterwards.
  GameLogReader reader(errors);
  ScheduleWriter writer(errors);
  ASSERT_EQ(reader.Open(path), 0);
  writer.Open(path);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 70);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  writer.Close();
  EXPECT_EQ(reader.ReadField(), "20190320");
  reader.Close();
  EXPECT_EQ(ReadFile(path), game_log);
}

// A schedule another program holds (locked, or open without sharing) gives
// 70 and stays as it was, written in place or replaced whole.
TEST(ScheduleWriter, ALockedScheduleGives70AndIsLeftAsItWas) {
  // The GameLogReader serves only to hold the schedule open; the writer is built with buffer size
  // 0 and each placement in turn.
  for (SchedulePlacement placement :
       {SchedulePlacement::kInPlace, SchedulePlacement::kReplaceWhole}) {
    TempDir dir;
    const std::string path = dir.Path("s.csv");
    WriteFile(path, "keep me\r\n");
    ErrorState errors;
    GameLogReader holder(errors);
    ASSERT_EQ(holder.Open(path), 0);
    ScheduleWriter writer(errors, 0, placement);
    writer.Open(path);
    EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 70);
    holder.Close();
    EXPECT_EQ(ReadFile(path), "keep me\r\n");
  }
}

// Replaced whole: the new rows take the schedule's place at Close only when
// neither file failed; otherwise the schedule is as it was, and nothing else
// is left beside it.
TEST(ScheduleWriter, AScheduleReplacedWholeChangesOnlyWhenNothingFailed) {
  struct Case {
    std::optional<RunFile> failed;
    std::string schedule;
  };
  const std::string row = "1,\"d\",1,\"v\",\"h\",2,0\r\n";
  for (const Case& c : {Case{std::nullopt, row}, Case{RunFile::kGameLog, "earlier\r\n"},
                        Case{RunFile::kSchedule, "earlier\r\n"}}) {
    TempDir dir;
    const std::string path = dir.Path("s.csv");
    WriteFile(path, "earlier\r\n");
    ErrorState errors;
    // Buffer size 64 with whole replacement; a 72 recorded against either file before Close must
    // keep the old content.
    ScheduleWriter writer(errors, 64, SchedulePlacement::kReplaceWhole);
    ASSERT_EQ(writer.Open(path), 0);
    EXPECT_TRUE(writer.ReplacesWhole());
    writer.WriteRow(Row(1, "d", 1, "v", "h"));
    if (c.failed) errors.Record(*c.failed, 72);
    // Until Close the schedule still holds its earlier content even though a row has been written.
    EXPECT_EQ(ReadFile(path), "earlier\r\n");
    writer.Close();
    EXPECT_EQ(ReadFile(path), c.schedule);
    // Only s.csv remains, so no other file written along the way is left in the folder.
    EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});
  }
}

#if !defined(_WIN32)
// A pipe whose reader goes away while a long piece is on its way has taken
// only part of it: a short write to something that is not a disk file.
TEST_P(ScheduleWriterBuffers, PipeThatTakesPartOfAPieceRecordsAShortWriteAs57) {
  TempDir dir;
  const std::string path = dir.Path("pipe");
  // Opening a FIFO for writing blocks until a reader opens it, which the thread below does.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Ignoring SIGPIPE makes a write with no reader fail with an error instead of ending the test
  // process; the old handler is restored after join.
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  std::thread reader([&path] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    // Waits until the pipe is full, so the writer is in the middle of the
    // piece, then goes away without reading.
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    int queued = 0;
    // Polls FIONREAD every millisecond, for at most 10000 tries, until the queued bytes reach the
    // pipe's capacity.
    for (int tries = 0; tries < 10000 && queued < capacity; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::ioctl(fd, FIONREAD, &queued);
    }
    ::close(fd);
  });
  ErrorState errors;
  ScheduleWriter writer(errors, GetParam());
  ASSERT_EQ(writer.Open(path), 0);
  // The 1 << 20 (1048576) byte visitor is larger than the pipe's capacity, so the reader leaves
  // while this piece is still being written.
  writer.WriteRow(Row(1, "d", 1, std::string(1 << 20, 'v'), "h"));
  writer.Close();
  reader.join();
  std::signal(SIGPIPE, old_handler);
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 57);
}

// Closing the descriptor behind the writer's back makes its own close fail.
TEST_P(ScheduleWriterBuffers, CloseThatFailsIsRecorded) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  ErrorState errors;
  ScheduleWriter writer(errors, GetParam());
  ASSERT_EQ(writer.Open(path), 0);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  bool closed_behind = false;
  // Each entry in /proc/self/fd is a link named by a descriptor number; the one pointing at the
  // schedule is the writer's, and std::stoi turns its name back into that number.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code overload returns an empty path for an unreadable entry instead of throwing.
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      closed_behind = ::close(std::stoi(entry.path().filename().string())) == 0;
      break;
    }
  }
  ASSERT_TRUE(closed_behind);
  writer.Close();
  EXPECT_FALSE(writer.IsOpen());
  // Any recorded code is accepted here; the writer must still report itself closed.
  EXPECT_TRUE(errors.FailureOf(RunFile::kSchedule).has_value());
}

TEST(ScheduleWriter, DeviceThatRefusesWritesReportsEachPieceAs61) {
  ErrorState errors;
  ScheduleWriter writer(errors);
  // /dev/full opens normally but every write to it fails, so Open succeeds and the row already
  // records 61 before Close.
  writer.Open("/dev/full");
  ASSERT_TRUE(writer.IsOpen());
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 61);
  writer.Close();
  EXPECT_FALSE(writer.IsOpen());
}
#endif

}  // namespace
}  // namespace velmarro
