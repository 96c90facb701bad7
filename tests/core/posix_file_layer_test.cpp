/*
 * Exercises the POSIX side of the platform file layer through its free functions OpenForReading,
 * OpenForWriting, ReadAt, IsDiskFile and Close. Opened descriptors must carry close-on-exec, a
 * file already open for writing must refuse a reader with error 32, a pipe must read sequentially
 * to a zero count, and a bad descriptor must fail.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/platform/file_layer.h"
#include "tests/core/test_files.h"

namespace velmarro::platform {
namespace {

using velmarro::testing::TempDir;
using velmarro::testing::WriteFile;

TEST(PosixFileLayer, DescriptorsAreNotInherited) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  FileHandle reading = kNoFile;
  FileHandle writing = kNoFile;
  ASSERT_TRUE(OpenForReading(dir.Path("GL.TXT"), &reading).ok);
  ASSERT_TRUE(OpenForWriting(dir.Path("s.csv"), &writing).ok);
  // F_GETFD returns the descriptor flags; FD_CLOEXEC set means the descriptor is closed across
  // exec, so child processes do not inherit it.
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
  // The first handle is still open for writing, so this open must fail and leave second at
  // kNoFile.
  FileStatus status = OpenForReading(dir.Path("GL.TXT"), &second);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, 32u);
  EXPECT_EQ(second, kNoFile);
  Close(first);
}

TEST(PosixFileLayer, PipeIsReadInOrder) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Closing the write end makes a read past the six bytes report end of data instead of blocking.
  ASSERT_EQ(::write(ends[1], "abcdef", 6), 6);
  ::close(ends[1]);
  char buffer[4];
  std::uint32_t count = 0;
  // A 4-byte buffer takes "abcd"; offset 4 then gets only "ef", and offset 6 is past the end, so
  // count is 0 with ok still true.
  ASSERT_TRUE(ReadAt(ends[0], 0, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(std::string(buffer, count), "abcd");
  ASSERT_TRUE(ReadAt(ends[0], 4, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(std::string(buffer, count), "ef");
  ASSERT_TRUE(ReadAt(ends[0], 6, buffer, sizeof buffer, &count).ok);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(IsDiskFile(ends[0]));
  ::close(ends[0]);
}

TEST(PosixFileLayer, ClosedDescriptorGivesAnError) {
  char buffer[4];
  // Count starts at 7 so the check below shows that a failed ReadAt resets it to 0; descriptor 1
  // << 20 (1048576) is expected not to be open.
  std::uint32_t count = 7;
  FileStatus status = ReadAt(1 << 20, 0, buffer, sizeof buffer, &count);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace velmarro::platform
