#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/platform/file_layer.h"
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

// Puts `fd` in place of one of the process's standard streams for a while.
class StandInStream {
 public:
  StandInStream(int stream, int fd) : stream_(stream), saved_(::dup(stream)) {
    ::dup2(fd, stream_);
  }
  ~StandInStream() {
    ::dup2(saved_, stream_);
    ::close(saved_);
  }
  StandInStream(const StandInStream&) = delete;
  StandInStream& operator=(const StandInStream&) = delete;

 private:
  int stream_;
  int saved_;
};

TEST(PosixFileLayer, StandardInputIsACopyHeldWhileOpen) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "abcdef");
  const int file = ::open(dir.Path("GL.TXT").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  StandInStream stand_in(STDIN_FILENO, file);
  ::close(file);

  FileHandle input = kNoFile;
  ASSERT_TRUE(OpenForReading(std::string(kStandardStreamName), &input).ok);
  EXPECT_NE(input, STDIN_FILENO);
  char buffer[8];
  std::uint32_t count = 0;
  ASSERT_TRUE(ReadAt(input, 0, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(std::string(buffer, count), "abcdef");
  // Held as a file opened by name is, so it cannot become the schedule.
  FileHandle by_name = kNoFile;
  EXPECT_EQ(OpenForWriting(dir.Path("GL.TXT"), &by_name).error, 32u);

  EXPECT_TRUE(Close(input).ok);
  // Released, though the stream itself stays open.
  EXPECT_NE(::fcntl(STDIN_FILENO, F_GETFD), -1);
  ASSERT_TRUE(OpenForWriting(dir.Path("GL.TXT"), &by_name).ok);
  Close(by_name);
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

}  // namespace
}  // namespace velmarro::platform
