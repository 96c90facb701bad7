// On Windows a standard stream redirected onto a game log is that game log,
// however the program is told of it, and one the system will not identify
// is never written over: the built program in child processes given the
// handles a command prompt gives for <, >> and <>, and the command itself
// with a handle that cannot be asked.

#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_command.h"
#include "tests/support/stand_in_stream.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kGameLog =
    JoinLine(RetrosheetFields({"20190320", "0", "SEA", "OAK", "9", "7"})) +
    JoinLine(RetrosheetFields({"20190321", "0", "SEA", "OAK", "5", "5"}));
const std::string kSchedule = "1,\"03/20/2019\",0,\"SEA\",\"OAK\",2,0\r\n";

// A file opened as a command prompt opens a redirection: shared, and
// inherited by the program it starts.
HANDLE OpenRedirection(const std::string& path, DWORD access) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &security, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (access & FILE_APPEND_DATA) SetFilePointer(file, 0, nullptr, FILE_END);
  return file;
}

// Runs velmarro-convert.exe with `arguments`, standard input and output
// on the handles given and standard error on the null device; returns its
// exit code.
DWORD RunProgram(const std::string& arguments, HANDLE input, HANDLE output) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
  const HANDLE null_device = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &security,
                                         OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = null_device;
  std::string command = "\"" VELMARRO_CONVERT_PROGRAM "\" " + arguments;
  PROCESS_INFORMATION process{};
  DWORD code = 0xFFFFFFFF;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(null_device);
  return code;
}

TEST(JobPlanOnWindows, AGameLogBehindARedirectionIsNeverWritten) {
  TempDir dir;
  const std::string game_log = dir.Path("GL.TXT");
  WriteFile(game_log, kGameLog);
  const std::string quoted = "\"" + game_log + "\"";
  struct Case {
    const char* redirection;
    std::string arguments;
    DWORD input_access;
    DWORD output_access;  // 0: standard output is the input's own handle
  };
  const std::vector<Case> cases = {
      {"- GL.TXT < GL.TXT", "- " + quoted, GENERIC_READ, GENERIC_WRITE},
      {"GL.TXT - >> GL.TXT", quoted + " -", GENERIC_READ, FILE_APPEND_DATA},
      {"- - <> GL.TXT >&0", "- -", GENERIC_READ | GENERIC_WRITE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    const HANDLE input = OpenRedirection(game_log, c.input_access);
    ASSERT_NE(input, INVALID_HANDLE_VALUE);
    const HANDLE output =
        c.output_access == 0 ? input : OpenRedirection(game_log, c.output_access);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunProgram(c.arguments, input, output), 1u);
    if (output != input) CloseHandle(output);
    CloseHandle(input);
    EXPECT_EQ(ReadFile(game_log), kGameLog);
  }
  // A schedule elsewhere is written from the same redirection.
  const HANDLE input = OpenRedirection(game_log, GENERIC_READ);
  EXPECT_EQ(RunProgram("- \"" + dir.Path("other.csv") + "\"", input, nullptr), 0u);
  CloseHandle(input);
  EXPECT_EQ(ReadFile(dir.Path("other.csv")), kSchedule);
}

// A handle no system call will answer about.
const HANDLE kUnknownHandle = reinterpret_cast<HANDLE>(0x7ff0);

TEST(JobPlanOnWindows, WhatCannotBeToldApartFromAGameLogIsNotWritten) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), kGameLog);
  WriteFile(dir.Path("old.csv"), "earlier");
  std::ostringstream out;
  std::ostringstream err;
  {
    StandInStream stand_in(STD_INPUT_HANDLE, kUnknownHandle);
    EXPECT_EQ(RunConvertCommand({"-", dir.Path("old.csv")}, out, err), kExitSomeFailed);
  }
  {
    StandInStream stand_in(STD_OUTPUT_HANDLE, kUnknownHandle);
    EXPECT_EQ(RunConvertCommand({dir.Path("GL.TXT"), "-"}, out, err), kExitSomeFailed);
  }
  EXPECT_EQ(err.str(),
            "velmarro-convert: will not write " + dir.Path("old.csv") +
                ": the system cannot tell which file standard input is, so it could be this "
                "one\n"
                "velmarro-convert: will not write standard output: the system cannot tell which "
                "file it is, so it could be one of the game logs\n");
  EXPECT_EQ(ReadFile(dir.Path("old.csv")), "earlier");
  EXPECT_EQ(ReadFile(dir.Path("GL.TXT")), kGameLog);
}

}  // namespace
}  // namespace velmarro
