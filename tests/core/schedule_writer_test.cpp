#include "core/schedule_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_log_reader.h"
#include "tests/core/test_files.h"

namespace velmarro {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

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

TEST(ScheduleWriter, WritesTheLinesByteForByte) {
  TempDir dir;
  const std::string path = dir.Path("2023.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  writer.WriteRow(Row(1, "04/01/2023", 0, "NYA", "SFN"));
  writer.WriteRow(Row(-32768, "07/04/2005", 1.5L, "A\"B", ""));
  writer.WriteRow(Row(0, "", -2, "a,b", "c\r\nd"));
  writer.Close();
  EXPECT_EQ(ReadFile(path),
            "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n"
            "-32768,\"07/04/2005\",1.5,\"A\"B\",\"\",2,0\r\n"
            "0,\"\",-2,\"a,b\",\"c\r\nd\",2,0\r\n");
  EXPECT_EQ(errors.LastCode(), 0);
}

TEST(ScheduleWriter, ExampleLinesHaveTheirByteCounts) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  writer.WriteRow(Row(1, "04/01/2023", 0, "NYA", "SFN"));
  writer.Close();
  EXPECT_EQ(ReadFile(path).size(), 34u);
  writer.Open(path);
  writer.WriteRow(Row(-32768, "07/04/2005", 1.5L, "A\"B", ""));
  writer.Close();
  EXPECT_EQ(ReadFile(path).size(), 38u);
}

TEST(ScheduleWriter, OpeningEmptiesAnExistingFileInPlace) {
  TempDir dir;
  const std::string path = dir.Path("old.csv");
  WriteFile(path, std::string(5000, 'x'));
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  writer.Close();
  EXPECT_EQ(ReadFile(path), "1,\"d\",1,\"v\",\"h\",2,0\r\n");
  EXPECT_EQ(errors.LastCode(), 0);
}

TEST(ScheduleWriter, ClosedWriterWritesNothing) {
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  EXPECT_EQ(errors.LastCode(), kCodeNotOpen);
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), kCodeNotOpen);
  writer.Close();
  EXPECT_EQ(errors.LastCode(), kCodeNotOpen);
}

TEST(ScheduleWriter, SecondOpenKeepsTheFileAndItsContent) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  writer.Open(path);
  EXPECT_EQ(errors.LastCode(), kCodeAlreadyOpen);
  writer.WriteRow(Row(2, "d", 1, "v", "h"));
  writer.Close();
  EXPECT_EQ(ReadFile(path), "1,\"d\",1,\"v\",\"h\",2,0\r\n2,\"d\",1,\"v\",\"h\",2,0\r\n");
}

TEST(ScheduleWriter, OpenFailuresTouchNoFile) {
  TempDir dir;
  struct Case {
    std::string path;
    int code;
  };
  const std::vector<Case> cases = {
      {"", kCodeBadFileName},
      {dir.Path("*.csv"), kCodeBadFileName},
      {dir.Path("s?.csv"), kCodeBadFileName},
      {dir.Path("s.csv") + "\0.txt"s, kCodeBadFileName},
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
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("")));
}

TEST(ScheduleWriter, OpenGameLogCannotBecomeTheSchedule) {
  TempDir dir;
  const std::string path = dir.Path("GL2019.TXT");
  const std::string game_log = "\"20190320\",\"0\",\"Wed\",\"SEA\"\r\n";
  WriteFile(path, game_log);
  ErrorState errors;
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

TEST(ScheduleWriter, HeldScheduleIsLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  WriteFile(path, "keep me\r\n");
  ErrorState errors;
  GameLogReader holder(errors);
  ASSERT_EQ(holder.Open(path), 0);
  ScheduleWriter writer(errors);
  writer.Open(path);
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), 70);
  holder.Close();
  EXPECT_EQ(ReadFile(path), "keep me\r\n");
}

#if !defined(_WIN32)
TEST(ScheduleWriter, DeviceThatRefusesWritesReportsEachPiece) {
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open("/dev/full");
  ASSERT_TRUE(writer.IsOpen());
  writer.WriteRow(Row(1, "d", 1, "v", "h"));
  EXPECT_EQ(errors.FailureOf(RunFile::kSchedule), kCodeDiskFull);
  writer.Close();
  EXPECT_FALSE(writer.IsOpen());
}
#endif

}  // namespace
}  // namespace velmarro
