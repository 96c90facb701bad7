// The game log and the schedule on Windows itself: files opened without
// sharing, and the system's own error numbers turned into the codes.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/error_state.h"
#include "core/game_log_reader.h"
#include "core/platform/file_layer.h"
#include "core/schedule_writer.h"
#include "core/windows_error_codes.h"
#include "tests/support/stand_in_stream.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

constexpr platform::WindowsError kSharingViolation = ERROR_SHARING_VIOLATION;
const std::string kGameLog = "\"20230401\",\"0\",\"Sat\",\"NYA\"\r\n";

ScheduleRow SomeRow() {
  ScheduleRow row;
  row.game_counter = 1;
  row.date = "04/01/2023";
  row.visiting_team = "NYA";
  row.home_team = "SFN";
  return row;
}

TEST(LockedGameLog, EveryOtherOpenFailsWithASharingViolation70) {
  TempDir dir;
  const std::string path = dir.Path("GL2023.TXT");
  WriteFile(path, kGameLog);
  ErrorState errors;
  GameLogReader reader(errors);
  ASSERT_EQ(reader.Open(path), 0);

  platform::FileHandle other = platform::kNoFile;
  EXPECT_EQ(platform::OpenForReading(path, &other).error, kSharingViolation);
  EXPECT_EQ(other, platform::kNoFile);

  ErrorState second_errors;
  GameLogReader second_reader(second_errors);
  EXPECT_EQ(second_reader.Open(path), 70);
  EXPECT_FALSE(second_reader.IsOpen());

  // The game log chosen as the schedule: refused, and not emptied either.
  ScheduleWriter writer(errors);
  writer.Open(path);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(errors.LastCode(), 70);
  writer.WriteRow(SomeRow());
  writer.Close();

  EXPECT_EQ(reader.ReadField(), "20230401");
  reader.Close();
  EXPECT_EQ(ReadFile(path), kGameLog);
}

TEST(LockedSchedule, EveryOtherOpenFailsWithASharingViolation70) {
  TempDir dir;
  const std::string path = dir.Path("schedule.csv");
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  ASSERT_TRUE(writer.IsOpen());
  writer.WriteRow(SomeRow());

  platform::FileHandle other = platform::kNoFile;
  EXPECT_EQ(platform::OpenForWriting(path, &other).error, kSharingViolation);
  ErrorState reader_errors;
  GameLogReader reader(reader_errors);
  EXPECT_EQ(reader.Open(path), 70);

  writer.Close();
  EXPECT_EQ(errors.LastCode(), 0);
  EXPECT_EQ(ReadFile(path), "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n");
}

TEST(ScheduleWriterOnWindows, EmptiesAnExistingFileInPlace) {
  // Opening an existing file leaves ERROR_ALREADY_EXISTS behind; that is no
  // failure.
  TempDir dir;
  const std::string path = dir.Path("schedule.csv");
  WriteFile(path, std::string(1000, 'x'));
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(path);
  ASSERT_TRUE(writer.IsOpen());
  writer.WriteRow(SomeRow());
  writer.Close();
  EXPECT_EQ(errors.LastCode(), 0);
  EXPECT_EQ(ReadFile(path), "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n");
}

TEST(ScheduleWriterOnWindows, ADeviceIsWrittenWithoutPositioningOrEmptying) {
  // NUL is no disk file: moving to its start or setting its end would fail.
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open("NUL");
  ASSERT_TRUE(writer.IsOpen());
  writer.WriteRow(SomeRow());
  writer.Close();
  EXPECT_EQ(errors.LastCode(), 0);
}

struct MissingCase {
  const char* name;
  const char* relative_path;
  int code;
};

class MissingGameLog : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingGameLog, GivesTheCodeOfTheSystemsError) {
  TempDir dir;
  ErrorState errors;
  GameLogReader reader(errors);
  EXPECT_EQ(reader.Open(dir.Path(GetParam().relative_path)), GetParam().code);
  EXPECT_FALSE(reader.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingGameLog,
    ::testing::Values(MissingCase{"FileInAnExistingFolder53", "GL1999.TXT", 53},
                      MissingCase{"MissingFolder76", "no-such-folder\\GL1999.TXT", 76}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScheduleWriterOnWindows, AScheduleInAMissingFolderGives76) {
  TempDir dir;
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open(dir.Path("no-such-folder\\schedule.csv"));
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(errors.LastCode(), 76);
}

// A file opened the way a command prompt opens a redirection: shared.
HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition) {
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Writes SomeRow() through a writer opened on "-" while `output` stands in
// for standard output; returns the run's last code.
int WriteSomeRowToStandardOutput(HANDLE output) {
  StandInStream stand_in(STD_OUTPUT_HANDLE, output);
  ErrorState errors;
  ScheduleWriter writer(errors);
  writer.Open("-");
  writer.WriteRow(SomeRow());
  writer.Close();
  return errors.LastCode();
}

TEST(StandardStreamsOnWindows, InputFromAPipeIsReadInOrderToItsEnd) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  // Longer than a block, so that more than one read goes to the pipe.
  const std::string line = "\"20230401\",\"0\",\"Sat\",\"" + std::string(200, 'N') + "\"\r\n";
  DWORD written = 0;
  ASSERT_TRUE(
      ::WriteFile(write_end, line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
  CloseHandle(write_end);
  {
    StandInStream stand_in(STD_INPUT_HANDLE, read_end);
    ErrorState errors;
    GameLogReader reader(errors);
    ASSERT_EQ(reader.Open("-"), 0);
    EXPECT_EQ(reader.ReadField(), "20230401");
    EXPECT_EQ(reader.ReadField(), "0");
    EXPECT_EQ(reader.ReadField(), "Sat");
    EXPECT_EQ(reader.ReadField(), std::string(200, 'N'));
    // The pipe closed by its writer is the end of the input, not a failure.
    EXPECT_TRUE(reader.AtEnd());
    reader.Close();
    EXPECT_EQ(errors.LastCode(), 0);
  }
  CloseHandle(read_end);
}

TEST(StandardStreamsOnWindows, OutputToAPipeGetsTheRowsByteForByte) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  EXPECT_EQ(WriteSomeRowToStandardOutput(write_end), 0);
  CloseHandle(write_end);
  char bytes[128];
  DWORD count = 0;
  ASSERT_TRUE(::ReadFile(read_end, bytes, sizeof bytes, &count, nullptr));
  EXPECT_EQ(std::string(bytes, count), "1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n");
  CloseHandle(read_end);
}

TEST(StandardStreamsOnWindows, OutputToAFileIsWrittenWhereItStands) {
  TempDir dir;
  const std::string path = dir.Path("all.csv");
  WriteFile(path, "kept\r\n");
  HANDLE file = OpenShared(path, GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetFilePointer(file, 0, nullptr, FILE_END);
  EXPECT_EQ(WriteSomeRowToStandardOutput(file), 0);
  CloseHandle(file);
  EXPECT_EQ(ReadFile(path), "kept\r\n1,\"04/01/2023\",0,\"NYA\",\"SFN\",2,0\r\n");
}

TEST(StandardStreamsOnWindows, AGameLogBehindStandardInputCannotBecomeTheSchedule) {
  TempDir dir;
  const std::string path = dir.Path("GL2023.TXT");
  WriteFile(path, kGameLog);
  HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StandInStream stand_in(STD_INPUT_HANDLE, file);
    ErrorState errors;
    GameLogReader reader(errors);
    ASSERT_EQ(reader.Open("-"), 0);
    ScheduleWriter writer(errors);
    writer.Open(path);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(errors.LastCode(), 70);
    EXPECT_EQ(reader.ReadField(), "20230401");
    reader.Close();
  }
  CloseHandle(file);
  EXPECT_EQ(ReadFile(path), kGameLog);
}

TEST(LongPaths, AreNeverCutToAShorterName) {
  // A path longer than 255 bytes whose first 255 bytes name an existing file
  // must not reach that file.
  TempDir dir;
  const std::string folder = dir.Path("");
  const std::string short_path = folder + std::string(255 - folder.size(), 'g');
  ASSERT_EQ(short_path.size(), 255u);
  WriteFile(short_path, kGameLog);
  const std::string long_path = short_path + "-longer.txt";

  ErrorState errors;
  GameLogReader reader(errors);
  EXPECT_NE(reader.Open(long_path), 0);
  EXPECT_FALSE(reader.IsOpen());

  ScheduleWriter writer(errors);
  writer.Open(long_path);
  writer.Close();
  EXPECT_EQ(ReadFile(short_path), kGameLog);
}

TEST(FileIdentityOnWindows, AFileIsKnownByWhatItIsNotByItsName) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  WriteFile(dir.Path("other.TXT"), kGameLog);
  ASSERT_TRUE(CreateHardLinkA(dir.Path("hard.TXT").c_str(), dir.Path("GL.TXT").c_str(), nullptr));
  const platform::Identification game_log = platform::IdentifyFile(dir.Path("GL.TXT"));
  ASSERT_EQ(game_log.kind, platform::Identification::Kind::kFile);
  EXPECT_EQ(platform::IdentifyFile(dir.Path("hard.TXT")), game_log);
  EXPECT_EQ(platform::IdentifyFile(dir.Path("gl.txt")), game_log);
  EXPECT_NE(platform::IdentifyFile(dir.Path("other.TXT")), game_log);
  // Held without sharing, it is still known.
  ErrorState errors;
  GameLogReader reader(errors);
  ASSERT_EQ(reader.Open(dir.Path("GL.TXT")), 0);
  EXPECT_EQ(platform::IdentifyFile(dir.Path("GL.TXT")), game_log);
  reader.Close();
  // Names not there yet differ only as their upper case does.
  const platform::Identification missing = platform::IdentifyFile(dir.Path("new.csv"));
  ASSERT_EQ(missing.kind, platform::Identification::Kind::kFile);
  EXPECT_EQ(platform::IdentifyFile(dir.Path("NEW.CSV")), missing);
  EXPECT_NE(platform::IdentifyFile(dir.Path("new2.csv")), missing);
  // A device is written in place and is no file of a run.
  EXPECT_EQ(platform::IdentifyFile("NUL").kind, platform::Identification::Kind::kNoFile);
  // A name whose folder is not there leads to no file at all.
  EXPECT_EQ(platform::IdentifyFile(dir.Path("no\\such\\folder.csv")).kind,
            platform::Identification::Kind::kNoFile);
}

TEST(ReplacementOnWindows, TakesTheTargetsPlaceOnlyWhenPutThere) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  WriteFile(path, "earlier");
  platform::Replacement replacement;
  ASSERT_TRUE(platform::OpenReplacement(path, &replacement).ok);
  EXPECT_TRUE(replacement.replaces);
  std::uint32_t count = 0;
  ASSERT_TRUE(platform::Write(replacement.file, "new", 3, &count).ok);
  EXPECT_EQ(ReadFile(path), "earlier");
  ASSERT_TRUE(platform::PutReplacementInPlace(&replacement).ok);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(NamesIn(dir.Path("")).size(), 1u);

  ASSERT_TRUE(platform::OpenReplacement(path, &replacement).ok);
  ASSERT_TRUE(platform::Write(replacement.file, "lost", 4, &count).ok);
  platform::DiscardReplacement(&replacement);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(NamesIn(dir.Path("")).size(), 1u);
}

// Replaced with the attributes it had. (Its symbolic links are followed in
// tests/e2e/wine_desktop.sh: wine makes them only from the Linux side.)
TEST(ReplacementOnWindows, KeepsTheAttributesOfTheScheduleReplaced) {
  TempDir dir;
  const std::string path = dir.Path("kept.csv");
  WriteFile(path, "earlier");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                   FILE_ATTRIBUTE_ARCHIVE));
  platform::Replacement replacement;
  ASSERT_TRUE(platform::OpenReplacement(path, &replacement).ok);
  std::uint32_t count = 0;
  ASSERT_TRUE(platform::Write(replacement.file, "new", 3, &count).ok);
  ASSERT_TRUE(platform::PutReplacementInPlace(&replacement).ok);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"kept.csv"});
}

// Writes `bytes` through a replacement of `path` and puts it in place.
platform::FileStatus Replace(const std::string& path, const std::string& bytes) {
  platform::Replacement replacement;
  platform::FileStatus status = platform::OpenReplacement(path, &replacement);
  if (!status.ok) return status;
  std::uint32_t count = 0;
  status = platform::Write(replacement.file, bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                           &count);
  if (!status.ok) {
    platform::DiscardReplacement(&replacement);
    return status;
  }
  return platform::PutReplacementInPlace(&replacement);
}

// The new file's name is short and of one length, so a schedule whose name
// leaves little room under the longest path is replaced as often as it is
// written, as a new one and over an existing one alike.
TEST(ReplacementOnWindows, ANameNearTheLongestPathIsReplacedAgainAndAgain) {
  TempDir dir;
  const std::string folder = dir.Path("");
  const std::string path = folder + std::string(MAX_PATH - 10 - folder.size(), 'a') + ".csv";
  for (const char* content : {"first", "second", "third"}) {
    ASSERT_TRUE(Replace(path, content).ok) << content;
    EXPECT_EQ(ReadFile(path), content);
  }
  EXPECT_EQ(NamesIn(folder).size(), 1u);

  platform::Replacement short_one;
  platform::Replacement long_one;
  ASSERT_TRUE(platform::OpenReplacement(dir.Path("s.csv"), &short_one).ok);
  ASSERT_TRUE(platform::OpenReplacement(path, &long_one).ok);
  const std::string short_name = std::filesystem::path(short_one.temporary).filename().string();
  EXPECT_EQ(short_name.size(),
            std::filesystem::path(long_one.temporary).filename().string().size());
  EXPECT_EQ(short_name.size(), std::string(".velmarro-0123456789ABCDEF").size()) << short_name;
  platform::DiscardReplacement(&short_one);
  platform::DiscardReplacement(&long_one);
  EXPECT_EQ(NamesIn(folder).size(), 1u);
}

// The new file goes with its last handle, however the process ends (here:
// its handle closed as the end of a process closes it), until it is put in
// place.
TEST(ReplacementOnWindows, ANewFileGoesWithItsLastHandle) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  WriteFile(path, "earlier");
  platform::Replacement replacement;
  ASSERT_TRUE(platform::OpenReplacement(path, &replacement).ok);
  EXPECT_EQ(NamesIn(dir.Path("")).size(), 2u);
  ASSERT_TRUE(platform::Close(replacement.file).ok);
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});
  EXPECT_EQ(ReadFile(path), "earlier");
}

// As `sed -i` does: the name given gets the new schedule, the file's other
// names keep what it held.
TEST(ReplacementOnWindows, AScheduleWithOtherNamesIsReplacedUnderTheNameGiven) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  WriteFile(path, "earlier");
  ASSERT_TRUE(CreateHardLinkA(dir.Path("other.csv").c_str(), path.c_str(), nullptr));
  ASSERT_TRUE(Replace(path, "new").ok);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ReadFile(dir.Path("other.csv")), "earlier");
  EXPECT_EQ(NamesIn(dir.Path("")), (std::set<std::string>{"other.csv", "s.csv"}));
}

TEST(ReplacementOnWindows, AReadOnlyScheduleGives70AndStaysAsItWas) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  WriteFile(path, "kept");
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const platform::FileStatus status = Replace(path, "new");
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(CodeOfWindowsError(status.error), 70);
  EXPECT_EQ(ReadFile(path), "kept");
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A schedule another program holds is refused when the replacement is
// opened; once opened it is held until it is replaced, so no other program
// may take it meanwhile, and it is replaced all the same.
TEST(ReplacementOnWindows, ALockedScheduleGives70AndAnOpenedOneIsHeldTillReplaced) {
  TempDir dir;
  const std::string path = dir.Path("s.csv");
  WriteFile(path, "held");
  platform::Replacement replacement;
  {
    ErrorState errors;
    GameLogReader holder(errors);
    ASSERT_EQ(holder.Open(path), 0);
    EXPECT_EQ(platform::OpenReplacement(path, &replacement).error, kSharingViolation);
    holder.Close();
  }
  ASSERT_TRUE(platform::OpenReplacement(path, &replacement).ok);
  std::uint32_t count = 0;
  ASSERT_TRUE(platform::Write(replacement.file, "new", 3, &count).ok);
  // Neither a reader nor a writer gets it, whatever they share.
  for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ},
                            DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    for (const DWORD access : {DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ | GENERIC_WRITE}}) {
      SCOPED_TRACE(std::to_string(share) + " " + std::to_string(access));
      const HANDLE other = CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_EQ(other, INVALID_HANDLE_VALUE);
      if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    }
  }
  ErrorState errors;
  GameLogReader holder(errors);
  EXPECT_EQ(holder.Open(path), 70);
  ASSERT_TRUE(platform::PutReplacementInPlace(&replacement).ok);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});
}

// As a filter reads it: from where the caller left the file, and left
// after what was read.
TEST(StandardStreamsOnWindows, InputFromAFileIsReadFromWhereItStandsAndLeftAfterIt) {
  TempDir dir;
  const std::string path = dir.Path("GL2023.TXT");
  const std::string second = "\"20230402\",\"1\",\"Sun\",\"BOS\"\r\n";
  WriteFile(path, kGameLog + second);
  HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  SetFilePointer(file, static_cast<LONG>(kGameLog.size()), nullptr, FILE_BEGIN);
  {
    StandInStream stand_in(STD_INPUT_HANDLE, file);
    ErrorState errors;
    GameLogReader reader(errors, 3);
    ASSERT_EQ(reader.Open("-"), 0);
    EXPECT_EQ(reader.ReadRecord()[0], "20230402");
    EXPECT_TRUE(reader.AtEnd());
    reader.Close();
    EXPECT_EQ(errors.LastCode(), 0);
  }
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), kGameLog.size() + second.size());
  CloseHandle(file);
}

TEST(StandardStreamsOnWindows, StandardInputIsKnownOnlyWhenADiskFileIsBehindIt) {
  TempDir dir;
  const std::string path = dir.Path("GL2023.TXT");
  WriteFile(path, kGameLog);
  HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  {
    StandInStream stand_in(STD_INPUT_HANDLE, file);
    EXPECT_EQ(platform::IdentifyStandardStream(platform::StandardStream::kInput),
              platform::IdentifyFile(path));
  }
  CloseHandle(file);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  {
    StandInStream stand_in(STD_INPUT_HANDLE, read_end);
    EXPECT_EQ(platform::IdentifyStandardStream(platform::StandardStream::kInput).kind,
              platform::Identification::Kind::kNoFile);
  }
  CloseHandle(read_end);
  CloseHandle(write_end);
  // A handle the system will not answer about is no pipe: it cannot be told.
  {
    StandInStream stand_in(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(0x7ff0));
    EXPECT_EQ(platform::IdentifyStandardStream(platform::StandardStream::kInput).kind,
              platform::Identification::Kind::kCannotTell);
  }
}

}  // namespace
}  // namespace velmarro
