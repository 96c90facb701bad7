#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/posix_support.h"
#include "core/windows_error_codes.h"
#include "tests/support/stand_in_stream.h"
#include "tests/support/test_files.h"

namespace velmarro::platform {
namespace {

using namespace velmarro::test_support;

TEST(PosixFileLayer, DescriptorsAreNotInherited) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  FileHandle reading = kNoFile;
  FileHandle writing = kNoFile;
  ASSERT_TRUE(OpenForReading(dir.Path("GL.TXT"), &reading).ok);
  ASSERT_TRUE(OpenForWriting(dir.Path("s.csv"), &writing).ok);
  EXPECT_TRUE(::fcntl(static_cast<int>(reading), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(::fcntl(static_cast<int>(writing), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(Close(reading).ok);
  EXPECT_TRUE(Close(writing).ok);
}

TEST(PosixFileLayer, LockedFileGivesSharingViolation) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  FileHandle first = kNoFile;
  FileHandle second = kNoFile;
  ASSERT_TRUE(OpenForWriting(dir.Path("GL.TXT"), &first).ok);
  FileStatus status = OpenForReading(dir.Path("GL.TXT"), &second);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, 32u);
  EXPECT_EQ(second, kNoFile);
  Close(first);
}

// Each system error, by the Windows error it stands for, gives its code: one
// row for every errno the file layer maps (posix_support.cpp), and one for
// the rest.
TEST(PosixFileLayer, EachSystemErrorGivesItsCode) {
  struct Case {
    const char* name;
    int error;
    int code;
    const char* path = "";
  };
  const Case cases[] = {
      {"ENOENT in a folder that is there gives 53", ENOENT, 53, "/tmp/no-such-file"},
      {"ENOENT in a missing folder gives 76", ENOENT, 76, "/no/such/folder/file"},
      {"ENOTDIR gives 76, a file in the path", ENOTDIR, 76},
      {"EACCES gives 70, access denied", EACCES, 70},
      {"EPERM gives 70, access denied", EPERM, 70},
      {"EISDIR gives 70, a folder", EISDIR, 70},
      {"EROFS gives 70, write protected", EROFS, 70},
      {"ENOMEM gives 7, out of memory", ENOMEM, 7},
      {"EDQUOT gives 61, over the quota", EDQUOT, 61},
      {"ENXIO gives 71, not ready", ENXIO, 71},
      {"ENODEV gives 71, not ready", ENODEV, 71},
      {"EINVAL gives 5, a request refused", EINVAL, 5},
      {"ELOOP, as anything else, gives 75", ELOOP, 75},
      {"EIO gives 72, a device error", EIO, 72},
      {"EBUSY gives 70, in use (a mount point)", EBUSY, 70},
      {"ETXTBSY gives 70, in use (a running program)", ETXTBSY, 70},
      {"EWOULDBLOCK gives 70, locked", EWOULDBLOCK, 70},
      {"EMFILE gives 67, too many files open", EMFILE, 67},
      {"ENFILE gives 67, too many files open in the system", ENFILE, 67},
      {"EBADF gives 52, not open", EBADF, 52},
      {"ENOSPC gives 61, the disk is full", ENOSPC, 61},
      {"EFBIG gives 61, over the file-size limit", EFBIG, 61},
      {"EPIPE gives 77, the pipe was closed", EPIPE, 77},
      {"EEXIST gives 75, a file where a folder goes", EEXIST, 75},
      {"ENAMETOOLONG gives 75", ENAMETOOLONG, 75},
      {"ENOTCONN gives 71, a disk whose driver ended", ENOTCONN, 71},
  };
  for (const Case& c : cases) {
    errno = c.error;
    EXPECT_EQ(velmarro::CodeOfWindowsError(Failed(c.path).error), c.code) << c.name;
  }
}

// A name refused as FAT, exFAT and NTFS refuse it is told as such, whatever
// errno its driver gives; the same errno for a plain name is told as itself.
TEST(PosixFileLayer, ANameTheDiskRefusesIsToldAsSuch) {
  struct Case {
    const char* name;
    int error;
    WindowsError windows_error;
  };
  const Case cases[] = {
      {"a:b.csv", EINVAL, 123},    {"a:b.csv", ENOENT, 123}, {"a?b.csv", EPERM, 123},
      {"a\x01.csv", ENOENT, 123}, {"ab.csv", EINVAL, 123},  {"ab.csv", ENOENT, 2},
      {"ab.csv", EPERM, 5},        {"a:b.csv", ENOSPC, 112},
  };
  for (const Case& c : cases) {
    errno = c.error;
    EXPECT_EQ(FailedNaming(c.name).error, c.windows_error) << c.name << " " << c.error;
  }
}

// Names that differ only in case have one key, in every script; bytes that
// are no UTF-8 are compared as they are.
TEST(PosixFileLayer, NamesThatDifferOnlyInCaseHaveOneKey) {
  EXPECT_EQ(CaseKey("GL2019.csv"), CaseKey("gl2019.CSV"));
  EXPECT_EQ(CaseKey("\xC3\x84rger.csv"), CaseKey("\xC3\xA4RGER.csv"));  // Ärger, ärger
  EXPECT_EQ(CaseKey("\xCE\xA3.csv"), CaseKey("\xCF\x83.csv"));          // Σ, σ
  EXPECT_NE(CaseKey("GL2019.csv"), CaseKey("GL2018.csv"));
  EXPECT_NE(CaseKey("\xE9.csv"), CaseKey("\xC9.csv"));  // Latin-1 é and É
  EXPECT_NE(CaseKey("a\xC3"), CaseKey("a\xC3\xA4"));
}

// On a folder that tells case apart, two spellings are two files, or one
// finds nothing; a hard link under another case is one file.
TEST(PosixFileLayer, TwoSpellingsAreOneFileOnlyWhereTheFileSystemSaysSo) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "upper");
  EXPECT_FALSE(OneFileUnderBothNames(dir.Path("GL.TXT"), dir.Path("gl.txt")));
  WriteFile(dir.Path("gl.txt"), "lower");
  EXPECT_FALSE(OneFileUnderBothNames(dir.Path("GL.TXT"), dir.Path("gl.txt")));
  ASSERT_EQ(::link(dir.Path("GL.TXT").c_str(), dir.Path("Gl.txt").c_str()), 0);
  EXPECT_TRUE(OneFileUnderBothNames(dir.Path("GL.TXT"), dir.Path("Gl.txt")));
}

// Runs writing to the null device or to /dev/full side by side must not
// refuse each other: a device is shared by the whole machine.
TEST(PosixFileLayer, CharacterDevicesAreNeverHeldAlone) {
  for (const char* device : {"/dev/null", "/dev/full"}) {
    FileHandle writing = kNoFile;
    FileHandle also_writing = kNoFile;
    FileHandle reading = kNoFile;
    ASSERT_TRUE(OpenForWriting(device, &writing).ok) << device;
    EXPECT_TRUE(OpenForWriting(device, &also_writing).ok) << device;
    EXPECT_TRUE(OpenForReading(device, &reading).ok) << device;
    for (FileHandle handle : {writing, also_writing, reading}) {
      if (handle != kNoFile) Close(handle);
    }
  }
}

TEST(PosixFileLayer, PipeIsReadInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "abcdef", 6), 6);
  ::close(ends[1]);
  char buffer[4];
  std::uint32_t count = 0;
  ASSERT_TRUE(ReadAt(ends[0], 0, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(std::string(buffer, count), "abcd");
  ASSERT_TRUE(ReadAt(ends[0], 4, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(std::string(buffer, count), "ef");
  ASSERT_TRUE(ReadAt(ends[0], 6, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(IsDiskFile(ends[0]));
  ::close(ends[0]);
}

// A copy of a standard stream takes no lock and gives none back: a lock on
// the open file behind it is its caller's.
TEST(PosixFileLayer, StandardStreamsNeitherTakeNorReleaseLocks) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "abcdef");
  const int file = ::open(dir.Path("GL.TXT").c_str(), O_RDWR);
  ASSERT_GE(file, 0);
  StandInStream stand_in(STDIN_FILENO, file);
  StandInStream stand_out(STDOUT_FILENO, file);
  ::close(file);

  FileHandle input = kNoFile;
  ASSERT_TRUE(OpenForReading(std::string(kStandardStreamName), &input).ok);
  EXPECT_NE(input, STDIN_FILENO);
  char buffer[8];
  std::uint32_t count = 0;
  ASSERT_TRUE(ReadAt(input, 0, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(std::string(buffer, count), "abcdef");
  FileHandle by_name = kNoFile;
  ASSERT_TRUE(OpenForReading(dir.Path("GL.TXT"), &by_name).ok);
  EXPECT_TRUE(Close(by_name).ok);
  EXPECT_TRUE(Close(input).ok);

  // The caller's lock outlives a schedule written through standard output.
  ASSERT_EQ(::flock(STDOUT_FILENO, LOCK_EX | LOCK_NB), 0);
  FileHandle output = kNoFile;
  ASSERT_TRUE(OpenForWriting(std::string(kStandardStreamName), &output).ok);
  EXPECT_TRUE(Close(output).ok);
  EXPECT_EQ(OpenForReading(dir.Path("GL.TXT"), &by_name).error, 32u);
  ::flock(STDOUT_FILENO, LOCK_UN);
}

TEST(PosixFileLayer, StandardOutputToAPipeIsWrittenInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    StandInStream stand_in(STDOUT_FILENO, ends[1]);
    ::close(ends[1]);
    FileHandle output = kNoFile;
    ASSERT_TRUE(OpenForWriting(std::string(kStandardStreamName), &output).ok);
    EXPECT_FALSE(IsDiskFile(output));
    std::uint32_t count = 0;
    ASSERT_TRUE(Write(output, "1,\"x\"\r\n", 7, &count).ok);
    EXPECT_EQ(count, 7u);
    EXPECT_TRUE(Close(output).ok);
  }
  char buffer[16];
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(::read(ends[0], buffer, sizeof buffer))),
            "1,\"x\"\r\n");
  ::close(ends[0]);
}

TEST(PosixFileLayer, ClosedDescriptorGivesAnError) {
  char buffer[4];
  std::uint32_t count = 7;
  FileStatus status = ReadAt(1 << 20, 0, buffer, sizeof buffer, &count);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(count, 0u);
}

TEST(PosixFileLayer, AFileIsKnownByWhatItIsNotByItsName) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  ASSERT_EQ(::symlink("GL.TXT", dir.Path("soft.TXT").c_str()), 0);
  ASSERT_EQ(::link(dir.Path("GL.TXT").c_str(), dir.Path("hard.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("missing.csv", dir.Path("dangling.csv").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0777), 0);
  WriteFile(dir.Path("other.TXT"), "x");

  const Identification game_log = IdentifyFile(dir.Path("GL.TXT"));
  ASSERT_EQ(game_log.kind, Identification::Kind::kFile);
  EXPECT_EQ(game_log.identity.name, "");
  for (const char* name : {"soft.TXT", "hard.TXT", "sub/../GL.TXT", "./GL.TXT"}) {
    EXPECT_EQ(IdentifyFile(dir.Path(name)), game_log) << name;
  }
  EXPECT_NE(IdentifyFile(dir.Path("other.TXT")), game_log);

  // A file not there yet is its folder and its name, however it is reached.
  const Identification missing = IdentifyFile(dir.Path("missing.csv"));
  ASSERT_EQ(missing.kind, Identification::Kind::kFile);
  EXPECT_EQ(missing.identity.name, "missing.csv");
  EXPECT_EQ(IdentifyFile(dir.Path("dangling.csv")), missing);
  EXPECT_EQ(IdentifyFile(dir.Path("sub/../missing.csv")), missing);
  EXPECT_NE(IdentifyFile(dir.Path("sub/missing.csv")), missing);
  EXPECT_EQ(IdentifyFile(dir.Path("no/such/folder.csv")).kind, Identification::Kind::kNoFile);
}

TEST(PosixFileLayer, AStandardStreamIsKnownOnlyWhenADiskFileIsBehindIt) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  const int file = ::open(dir.Path("GL.TXT").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  {
    StandInStream stand_in(STDIN_FILENO, file);
    EXPECT_EQ(IdentifyStandardStream(StandardStream::kInput), IdentifyFile(dir.Path("GL.TXT")));
  }
  ::close(file);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    StandInStream stand_out(STDOUT_FILENO, ends[1]);
    EXPECT_EQ(IdentifyStandardStream(StandardStream::kOutput).kind, Identification::Kind::kNoFile);
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

// Both ways of making the new file: unnamed where the system allows it, and
// named beside the target.
class Replacements : public ::testing::TestWithParam<TemporaryFile> {};

TEST_P(Replacements, TakeTheTargetsPlaceOnlyWhenPutThere) {
  TempDir dir;
  WriteFile(dir.Path("s.csv"), "earlier");
  Replacement replacement;
  ASSERT_TRUE(OpenReplacement(dir.Path("s.csv"), &replacement, GetParam()).ok);
  EXPECT_TRUE(replacement.replaces);
  std::uint32_t count = 0;
  ASSERT_TRUE(Write(replacement.file, "new", 3, &count).ok);
  // Until then the target is as it was, and held against other writers.
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "earlier");
  FileHandle other = kNoFile;
  EXPECT_EQ(OpenForWriting(dir.Path("s.csv"), &other).error, 32u);
  // An unnamed file is nowhere in the folder, so no kill can leave it there.
  EXPECT_EQ(NamesIn(dir.Path("")).size(), GetParam() == TemporaryFile::kNamed ? 2u : 1u);
  ASSERT_TRUE(PutReplacementInPlace(&replacement).ok);
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "new");
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});
  EXPECT_EQ(replacement.file, kNoFile);

  // A discarded one leaves the target and nothing else.
  ASSERT_TRUE(OpenReplacement(dir.Path("s.csv"), &replacement, GetParam()).ok);
  ASSERT_TRUE(Write(replacement.file, "lost", 4, &count).ok);
  DiscardReplacement(&replacement);
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "new");
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});

  // A target not there yet appears only when put in place.
  ASSERT_TRUE(OpenReplacement(dir.Path("fresh.csv"), &replacement, GetParam()).ok);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("fresh.csv")));
  ASSERT_TRUE(PutReplacementInPlace(&replacement).ok);
  EXPECT_EQ(ReadFile(dir.Path("fresh.csv")), "");
}

TEST_P(Replacements, RefuseWhatAScheduleWrittenInPlaceWouldRefuse) {
  TempDir dir;
  WriteFile(dir.Path("held.csv"), "held");
  WriteFile(dir.Path("read-only.csv"), "kept");
  ::chmod(dir.Path("read-only.csv").c_str(), 0444);
  ASSERT_EQ(::mkdir(dir.Path("folder.csv").c_str(), 0777), 0);
  FileHandle holder = kNoFile;
  ASSERT_TRUE(OpenForReading(dir.Path("held.csv"), &holder).ok);
  struct Case {
    const char* name;
    WindowsError error;
  };
  const bool root = ::geteuid() == 0;  // root may write a read-only file
  // 267: ERROR_DIRECTORY, a folder where a file was meant.
  for (const Case& c : {Case{"held.csv", 32}, Case{"folder.csv", 267}, Case{"no/such.csv", 3},
                        Case{"read-only.csv", root ? 0u : 5u}}) {
    Replacement replacement;
    const FileStatus status = OpenReplacement(dir.Path(c.name), &replacement, GetParam());
    EXPECT_EQ(status.ok, c.error == 0) << c.name;
    EXPECT_EQ(status.error, c.error) << c.name;
    if (status.ok) DiscardReplacement(&replacement);
  }
  Close(holder);
  EXPECT_EQ(ReadFile(dir.Path("held.csv")), "held");
  EXPECT_EQ(ReadFile(dir.Path("read-only.csv")), "kept");
  EXPECT_EQ(NamesIn(dir.Path("")),
            (std::set<std::string>{"folder.csv", "held.csv", "read-only.csv"}));
}

// A new file that a killed run left in the folder is removed by the first
// replacement there; one that a live run holds (its lock), and files that
// only look alike, are left.
TEST_P(Replacements, RemoveTheNewFilesThatKilledRunsLeft) {
  TempDir dir;
  const std::string left = ".velmarro-0000000100000002";
  const std::string held = ".velmarro-0000000100000003";
  const std::string alike = ".velmarro-notours";
  for (const std::string& name : {left, held, alike, std::string("s.csv")}) {
    WriteFile(dir.Path(name), "x");
  }
  const int holder = ::open(dir.Path(held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  Replacement replacement;
  ASSERT_TRUE(OpenReplacement(dir.Path("s.csv"), &replacement, GetParam()).ok);
  ASSERT_TRUE(PutReplacementInPlace(&replacement).ok);
  ::close(holder);
  EXPECT_EQ(NamesIn(dir.Path("")), (std::set<std::string>{held, alike, "s.csv"}));
}

// Its bits and extended attributes go to the new file before it takes the
// target's place.
TEST_P(Replacements, KeepWhatGuardsTheTarget) {
  TempDir dir;
  WriteFile(dir.Path("s.csv"), "earlier");
  ASSERT_EQ(::chmod(dir.Path("s.csv").c_str(), 0604), 0);
  ASSERT_EQ(::setxattr(dir.Path("s.csv").c_str(), "user.origin", "retrosheet", 10, 0), 0);
  Replacement replacement;
  ASSERT_TRUE(OpenReplacement(dir.Path("s.csv"), &replacement, GetParam()).ok);
  ASSERT_TRUE(PutReplacementInPlace(&replacement).ok);
  char origin[16] = {};
  EXPECT_EQ(::getxattr(dir.Path("s.csv").c_str(), "user.origin", origin, sizeof origin), 10);
  EXPECT_STREQ(origin, "retrosheet");
  struct stat info{};
  ASSERT_EQ(::stat(dir.Path("s.csv").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "");
}

// In a child that takes interrupts as velmarro-convert does, SIGTERM comes
// while a new file beside an existing target and one for a target not there
// yet are open: both are gone, the target is as it was, and the child ends
// by SIGTERM.
TEST_P(Replacements, AnInterruptRemovesTheirNewFilesAndEndsAsTheSignalWould) {
  TempDir dir;
  WriteFile(dir.Path("s.csv"), "earlier");
  const bool named = GetParam() == TemporaryFile::kNamed;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RemoveNewFilesOnInterrupt();
    Replacement existing;
    Replacement fresh;
    std::uint32_t count = 0;
    if (!OpenReplacement(dir.Path("s.csv"), &existing, GetParam()).ok ||
        !OpenReplacement(dir.Path("fresh.csv"), &fresh, GetParam()).ok ||
        !Write(existing.file, "new", 3, &count).ok) {
      ::_exit(1);
    }
    // Named ones are there to be removed; unnamed ones have no name.
    if (NamesIn(dir.Path("")).size() != (named ? 3u : 1u)) ::_exit(2);
    ::kill(::getpid(), SIGTERM);
    for (;;) ::pause();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadFile(dir.Path("s.csv")), "earlier");
  EXPECT_EQ(NamesIn(dir.Path("")), std::set<std::string>{"s.csv"});
}

INSTANTIATE_TEST_SUITE_P(BothKinds, Replacements,
                         ::testing::Values(TemporaryFile::kUnnamedWherePossible,
                                           TemporaryFile::kNamed),
                         [](const auto& info) {
                           return info.param == TemporaryFile::kNamed ? std::string("Named")
                                                                      : std::string("Unnamed");
                         });

TEST(PosixFileLayer, ClosedStandardStreamsAreHeldTheWrongWayRound) {
  // In a child, so that this process keeps its own streams.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(STDIN_FILENO);
    ::close(STDERR_FILENO);
    PrepareStandardStreams();
    char byte = 0;
    const bool input_held =
        ::fcntl(STDIN_FILENO, F_GETFD) >= 0 && ::read(STDIN_FILENO, &byte, 1) < 0;
    const bool error_held =
        ::fcntl(STDERR_FILENO, F_GETFD) >= 0 && ::write(STDERR_FILENO, "x", 1) < 0;
    const int next = ::open("/dev/null", O_RDONLY);
    ::_exit(input_held && error_held && next > STDERR_FILENO ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace velmarro::platform
