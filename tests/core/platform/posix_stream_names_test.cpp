#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/platform/file_layer.h"
#include "core/platform/posix_support.h"
#include "core/windows_error_codes.h"
#include "tests/support/stand_in_stream.h"
#include "tests/support/test_files.h"

namespace velmarro::platform {
namespace {

using namespace velmarro::test_support;

// Every spelling of a descriptor, by itself or through links; nothing else.
TEST(PosixStreamNames, EachNameOfADescriptorIsKnownAndNothingElse) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  ASSERT_EQ(::symlink("/dev/stdout", dir.Path("out.csv").c_str()), 0);
  ASSERT_EQ(::symlink("out.csv", dir.Path("chain.csv").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self/fd/9", dir.Path("nine.csv").c_str()), 0);
  ASSERT_EQ(::symlink("GL.TXT", dir.Path("file.TXT").c_str()), 0);
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/3";
  struct Case {
    std::string name;
    std::optional<int> fd;
  };
  const Case cases[] = {
      {"/dev/stdin", 0},
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/5", 5},
      {"/dev//fd/./7", 7},
      {"/proc/self/fd/4", 4},
      {"/proc/thread-self/fd/6", 6},
      {own, 3},
      {dir.Path("out.csv"), 1},
      {dir.Path("chain.csv"), 1},
      {dir.Path("nine.csv"), 9},
      {"/dev/fd/x", std::nullopt},
      {"/dev/fd/-1", std::nullopt},
      {"/dev/fd/99999999999", std::nullopt},
      {"/dev/null", std::nullopt},
      {"/dev/stdout/x", std::nullopt},
      {"fd/3", std::nullopt},
      {"3", std::nullopt},
      {dir.Path("GL.TXT"), std::nullopt},
      {dir.Path("file.TXT"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DescriptorNamed(c.name), c.fd) << c.name;
    EXPECT_EQ(NamesStream(c.name), c.fd.has_value()) << c.name;
  }
  // "-" is a stream by direction, no descriptor by itself.
  EXPECT_TRUE(NamesStream("-"));
  EXPECT_EQ(DescriptorNamed("-"), std::nullopt);
}

// A descriptor the program opened itself is close-on-exec and was not
// given to it: its name stands for a closed stream, never for that file.
TEST(PosixStreamNames, ADescriptorTheProgramOpenedItselfIsClosedToNames) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "abc");
  FileHandle own = kNoFile;
  ASSERT_TRUE(OpenForReading(dir.Path("GL.TXT"), &own).ok);
  const std::string name = "/dev/fd/" + std::to_string(own);
  FileHandle copy = kNoFile;
  const FileStatus status = OpenForReading(name, &copy);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(velmarro::CodeOfWindowsError(status.error), 52);
  EXPECT_EQ(IdentifyFile(name).identity, (FileIdentity{0, 0, name}));
  Close(own);

  // One it was given (here: made so, as a shell would) is used.
  const int given = ::open(dir.Path("GL.TXT").c_str(), O_RDONLY);
  ASSERT_GE(given, 0);
  const std::string given_name = "/dev/fd/" + std::to_string(given);
  ASSERT_TRUE(OpenForReading(given_name, &copy).ok);
  EXPECT_NE(copy, given);
  EXPECT_EQ(IdentifyFile(given_name), IdentifyFile(dir.Path("GL.TXT")));
  EXPECT_EQ(IdentifyReadOnce(given_name), IdentifyFile(dir.Path("GL.TXT")).identity);
  EXPECT_EQ(IdentifyReadOnce(dir.Path("GL.TXT")), std::nullopt);
  Close(copy);
  ::close(given);
}

// A pipe behind a name is that pipe alone: never a disk file, the same for
// every name of its descriptor, and read once.
TEST(PosixStreamNames, APipeBehindANameIsThatDescriptorAlone) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    StandInStream stand_in(STDIN_FILENO, ends[0]);
    EXPECT_EQ(IdentifyFile("/dev/stdin"), IdentifyFile("/proc/self/fd/0"));
    EXPECT_EQ(IdentifyFile("/dev/stdin").identity, (FileIdentity{0, 0, "/dev/fd/0"}));
    ASSERT_TRUE(IdentifyReadOnce("/dev/stdin").has_value());
    EXPECT_EQ(IdentifyReadOnce("/dev/stdin"), IdentifyReadOnce("-"));
    EXPECT_EQ(IdentifyReadOnce("/dev/stdin")->name, "");
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace velmarro::platform
