// Every file call runs with the error mode 0x8001 and a cleared last error,
// and the previous error mode comes back afterwards. Most calls are judged
// by the last error they leave, whatever they return; CreateFileA by its
// handle and GetFileType by its value. The system calls are replaced here by
// versions that do the real work and then leave a chosen last error.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/game_log_reader.h"
#include "core/platform/file_layer.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;
using platform::FileHandle;
using platform::FileStatus;
using platform::kNoFile;

constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
constexpr UINT kModeBeforeTheCall = SEM_NOGPFAULTERRORBOX;
constexpr DWORD kStaleLastError = ERROR_INVALID_DATA;

// What the replaced call saw when it was entered.
struct Seen {
  bool called = false;
  UINT error_mode = 0;
  DWORD last_error = 0;
};
// Global because the replacements are plain WINAPI functions with no context of their own; SetUp
// resets it before each parameterised test.
Seen seen;
// Set by CallLeaving, or directly by a reader test, before the patch goes in; every replacement
// leaves it after the real call returns.
DWORD error_to_leave = 0;

// Runs on entry, before the real call, so it records the error mode and last error the wrapper set
// up, not what the real function changed.
void Observe() {
  seen.called = true;
  seen.error_mode = GetErrorMode();
  seen.last_error = GetLastError();
}

// The real result passes through unchanged, but its last error is overwritten. A call that
// succeeded can then carry ERROR_NOT_READY, and one that left ERROR_ALREADY_EXISTS can be cleared
// to 0.
template <typename Result>
Result LeavingTheChosenError(Result result) {
  SetLastError(error_to_leave);
  return result;
}

// Looked up by name in kernel32.dll's exports and stored once at static initialisation, so the
// replacements can still reach the real functions while a patch redirects callers.
template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

const auto kRealCreateFileA = Real<decltype(&::CreateFileA)>("CreateFileA");
const auto kRealGetFileType = Real<decltype(&::GetFileType)>("GetFileType");
const auto kRealSetFilePointer = Real<decltype(&::SetFilePointer)>("SetFilePointer");
const auto kRealReadFile = Real<decltype(&::ReadFile)>("ReadFile");
const auto kRealWriteFile = Real<decltype(&::WriteFile)>("WriteFile");
const auto kRealSetEndOfFile = Real<decltype(&::SetEndOfFile)>("SetEndOfFile");
const auto kRealCloseHandle = Real<decltype(&::CloseHandle)>("CloseHandle");

// Each replacement below has the same shape: observe, do the real work, then leave error_to_leave
// as the last error.
HANDLE WINAPI ReplacedCreateFileA(LPCSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                  DWORD attributes, HANDLE template_file) {
  Observe();
  return LeavingTheChosenError(
      kRealCreateFileA(path, access, share, security, disposition, attributes, template_file));
}

DWORD WINAPI ReplacedGetFileType(HANDLE file) {
  Observe();
  return LeavingTheChosenError(kRealGetFileType(file));
}

DWORD WINAPI ReplacedSetFilePointer(HANDLE file, LONG low, PLONG high, DWORD method) {
  Observe();
  return LeavingTheChosenError(kRealSetFilePointer(file, low, high, method));
}

BOOL WINAPI ReplacedReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                             LPOVERLAPPED overlapped) {
  Observe();
  return LeavingTheChosenError(kRealReadFile(file, buffer, size, read, overlapped));
}

BOOL WINAPI ReplacedWriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                              LPOVERLAPPED overlapped) {
  Observe();
  return LeavingTheChosenError(kRealWriteFile(file, bytes, size, written, overlapped));
}

BOOL WINAPI ReplacedSetEndOfFile(HANDLE file) {
  Observe();
  return LeavingTheChosenError(kRealSetEndOfFile(file));
}

BOOL WINAPI ReplacedCloseHandle(HANDLE file) {
  Observe();
  return LeavingTheChosenError(kRealCloseHandle(file));
}

// A game log held for reading, a schedule held for writing, and a third file
// free to be opened.
struct OpenFiles {
  // Opened in SetUp and closed in TearDown unless a call set the handle to kNoFile after closing
  // it itself.
  std::string free_path;
  FileHandle reading = kNoFile;
  FileHandle writing = kNoFile;
};

using FileCall = std::function<FileStatus(OpenFiles&)>;

// name becomes the test-name suffix; function is the imported name handed to ImportPatch;
// replacement is the address put in its place; call runs the platform call under test.
struct WrappedCall {
  const char* name;
  const char* function;
  void* replacement;
  FileCall call;
};

// Lets gtest print a parameter by its short name instead of dumping its bytes.
void PrintTo(const WrappedCall& call, std::ostream* out) { *out << call.name; }

class SystemCallWrapping : public ::testing::TestWithParam<WrappedCall> {
 protected:
  void SetUp() override {
    // 300 bytes, so the 128-byte read at offset 130 (ending at 258) lies wholly inside the file.
    WriteFile(dir_.Path("GL2023.TXT"), std::string(300, 'a'));
    files_.free_path = dir_.Path("free.txt");
    WriteFile(files_.free_path, "free");
    ASSERT_TRUE(platform::OpenForReading(dir_.Path("GL2023.TXT"), &files_.reading).ok);
    ASSERT_TRUE(platform::OpenForWriting(dir_.Path("schedule.csv"), &files_.writing).ok);
    // Saved here so TearDown can put it back; kModeBeforeTheCall shares no bit with
    // kQuietErrorMode, so a wrapper that kept or failed to restore either mode shows up in
    // CallLeaving.
    mode_of_the_test_ = SetErrorMode(kModeBeforeTheCall);
    seen = Seen{};
  }

  void TearDown() override {
    SetErrorMode(mode_of_the_test_);
    // The Closing case has already closed the reading handle and set it to kNoFile; closing it
    // again would act on a handle that is no longer valid.
    if (files_.reading != kNoFile) platform::Close(files_.reading);
    if (files_.writing != kNoFile) platform::Close(files_.writing);
  }

  // Makes the call with the system function replaced, then checks the
  // wrapping the replacement saw and what the caller found afterwards.
  FileStatus CallLeaving(DWORD error) {
    error_to_leave = error;
    // A nonzero error before the call, so the replacement seeing 0 on entry proves the wrapper
    // cleared it rather than inheriting it.
    SetLastError(kStaleLastError);
    FileStatus status;
    {
      // The patch covers only the call, so the checks below and TearDown's closes reach the real
      // system functions.
      ImportPatch patch(GetParam().function, GetParam().replacement);
      status = GetParam().call(files_);
    }
    EXPECT_TRUE(seen.called) << GetParam().function << " was not called";
    EXPECT_EQ(seen.error_mode, kQuietErrorMode);
    EXPECT_EQ(seen.last_error, 0u);
    // Checked once the call has returned: the wrapper must have restored the mode it found.
    EXPECT_EQ(GetErrorMode(), kModeBeforeTheCall);
    return status;
  }

  TempDir dir_;
  OpenFiles files_;
  UINT mode_of_the_test_ = 0;
};

// The nonzero offset makes ReadAt position the file before reading, so one helper serves both the
// positioning case and the reading case.
FileStatus ReadFirstBlock(OpenFiles& files) {
  char block[128];
  std::uint32_t count = 0;
  return platform::ReadAt(files.reading, 130, block, sizeof block, &count);
}

FileStatus WriteSomething(OpenFiles& files) {
  std::uint32_t count = 0;
  return platform::Write(files.writing, "1,", 2, &count);
}

// The status is that of the open; any handle obtained is closed at once so nothing stays held
// after the case.
FileStatus OpenFreeFileFor(bool writing, OpenFiles& files) {
  FileHandle handle = kNoFile;
  FileStatus status = writing ? platform::OpenForWriting(files.free_path, &handle)
                              : platform::OpenForReading(files.free_path, &handle);
  if (handle != kNoFile) platform::Close(handle);
  return status;
}

class JudgedByLastError : public SystemCallWrapping {};

TEST_P(JudgedByLastError, FailsWhenALastErrorIsLeftThoughTheCallSucceeded) {
  // The system call succeeded, yet the status must fail and carry exactly the error that was left.
  const FileStatus status = CallLeaving(ERROR_NOT_READY);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, static_cast<DWORD>(ERROR_NOT_READY));
}

TEST_P(JudgedByLastError, SucceedsWithoutALastErrorWhateverCameBefore) {
  // kStaleLastError was set before the call; success here shows it did not leak into the result.
  EXPECT_TRUE(CallLeaving(0).ok);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, JudgedByLastError,
    ::testing::Values(
        WrappedCall{"PositioningForARead", "SetFilePointer",
                    reinterpret_cast<void*>(ReplacedSetFilePointer), ReadFirstBlock},
        WrappedCall{"PositioningAtTheStart", "SetFilePointer",
                    reinterpret_cast<void*>(ReplacedSetFilePointer),
                    [](OpenFiles& files) { return platform::MoveTo(files.writing, 0); }},
        WrappedCall{"Reading", "ReadFile", reinterpret_cast<void*>(ReplacedReadFile),
                    ReadFirstBlock},
        WrappedCall{"Writing", "WriteFile", reinterpret_cast<void*>(ReplacedWriteFile),
                    WriteSomething},
        WrappedCall{"EndingTheFile", "SetEndOfFile",
                    reinterpret_cast<void*>(ReplacedSetEndOfFile),
                    [](OpenFiles& files) { return platform::SetEndOfFile(files.writing); }},
        WrappedCall{"Closing", "CloseHandle", reinterpret_cast<void*>(ReplacedCloseHandle),
                    [](OpenFiles& files) {
                      FileStatus status = platform::Close(files.reading);
                      files.reading = kNoFile;
                      return status;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

class JudgedByResult : public SystemCallWrapping {};

TEST_P(JudgedByResult, SucceedsThoughALastErrorIsLeft) {
  // Opening the existing free file really does leave ERROR_ALREADY_EXISTS, and it must not count
  // as a failure for these calls.
  EXPECT_TRUE(CallLeaving(ERROR_ALREADY_EXISTS).ok);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, JudgedByResult,
    ::testing::Values(
        WrappedCall{"OpeningForReading", "CreateFileA",
                    reinterpret_cast<void*>(ReplacedCreateFileA),
                    [](OpenFiles& files) { return OpenFreeFileFor(false, files); }},
        WrappedCall{"OpeningForWriting", "CreateFileA",
                    reinterpret_cast<void*>(ReplacedCreateFileA),
                    [](OpenFiles& files) { return OpenFreeFileFor(true, files); }},
        WrappedCall{"AskingTheKindOfFile", "GetFileType",
                    reinterpret_cast<void*>(ReplacedGetFileType),
                    [](OpenFiles& files) {
                      // Turns the yes-or-no answer into a status; the writing handle is a disk
                      // file, so a false answer fails the case.
                      return platform::IsDiskFile(files.writing) ? FileStatus::Success()
                                                                 : FileStatus::Failure(0);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemCallWrappingInTheReader, AFirstBlockReadLeavingAnErrorFailsTheOpenAndClosesTheFile) {
  TempDir dir;
  const std::string path = dir.Path("GL2023.TXT");
  WriteFile(path, "\"20230401\",\"0\"\r\n");
  ErrorState errors;
  GameLogReader reader(errors);
  // Set without CallLeaving: ReadFile reads the bytes, then leaves ERROR_NOT_READY.
  error_to_leave = ERROR_NOT_READY;
  {
    ImportPatch patch("ReadFile", reinterpret_cast<void*>(ReplacedReadFile));
    EXPECT_EQ(reader.Open(path), 71);
  }
  EXPECT_FALSE(reader.IsOpen());
  // Closed again: nothing holds the file any more.
  EXPECT_EQ(reader.Open(path), 0);
}

// Reads that fail once, at the read given by its number, and work otherwise.
int reads_before_failure = -1;

BOOL WINAPI ReadFileFailingOnce(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                                LPOVERLAPPED overlapped) {
  // Post-decrement: at 0 this call fails and the counter drops to -1, so later reads never fail.
  // With 1, the second read would be the one to fail.
  if (reads_before_failure-- == 0) {
    *read = 0;
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  return kRealReadFile(file, buffer, size, read, overlapped);
}

TEST(SystemCallWrappingInTheReader, AFetchFailingRightAfterACarriageReturnStillEndsTheLine) {
  TempDir dir;
  const std::string path = dir.Path("GL2023.TXT");
  // The first 4-byte block ends with the CR, so the next read looks for its LF.
  WriteFile(path, "a,b\r\nc,d\r\n");
  ErrorState errors;
  GameLogReader reader(errors, 4);
  // Opened before the failure is armed, so the open's read of the first block (a,b and the CR)
  // succeeds.
  ASSERT_EQ(reader.Open(path), 0);
  // Zero makes the very next ReadFile, the one looking for the LF, the one that fails.
  reads_before_failure = 0;
  std::vector<GameLogRecord> records;
  {
    ImportPatch patch("ReadFile", reinterpret_cast<void*>(ReadFileFailingOnce));
    while (!reader.AtEnd()) records.push_back(reader.ReadRecord());
  }
  ASSERT_EQ(records.size(), 2u);
  // The field whose line end was being read is lost; the next line is whole.
  EXPECT_EQ(records[0][0], "a");
  EXPECT_EQ(records[0][1], "");
  EXPECT_EQ(records[1][0], "c");
  EXPECT_EQ(records[1][1], "d");
  // Reading went on to the end, but the failure is still recorded against the game log.
  EXPECT_EQ(errors.FailureOf(RunFile::kGameLog), 71);
}

}  // namespace
}  // namespace velmarro
