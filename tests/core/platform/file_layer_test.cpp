// What the file layer promises on every system, tried on the one the tests
// run on.

#include "core/platform/file_layer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/windows_error_codes.h"
#include "tests/support/test_files.h"

namespace velmarro::platform {
namespace {

using namespace velmarro::test_support;

// Readers share a file with each other, never with a writer; one that
// holds it alone (the desktop program) shares it with no one.
TEST(FileLayer, ReadersShareAFileOnlyWithReaders) {
  TempDir dir;
  WriteFile(dir.Path("GL.TXT"), "x");
  const std::string name = dir.Path("GL.TXT");
  FileHandle first = kNoFile;
  FileHandle second = kNoFile;
  FileHandle other = kNoFile;
  ASSERT_TRUE(OpenForReading(name, &first, ReadSharing::kWithReaders).ok);
  ASSERT_TRUE(OpenForReading(name, &second, ReadSharing::kWithReaders).ok);
  EXPECT_EQ(OpenForReading(name, &other, ReadSharing::kAlone).error, 32u);
  EXPECT_EQ(OpenForWriting(name, &other).error, 32u);
  Close(first);
  Close(second);

  ASSERT_TRUE(OpenForReading(name, &first, ReadSharing::kAlone).ok);
  EXPECT_EQ(OpenForReading(name, &other, ReadSharing::kWithReaders).error, 32u);
  Close(first);
  ASSERT_TRUE(OpenForWriting(name, &first).ok);
  EXPECT_EQ(OpenForReading(name, &other, ReadSharing::kWithReaders).error, 32u);
  Close(first);
}

// A folder is made with the folders above it; one in its way is not valid.
TEST(FileLayer, FoldersAreMadeWithTheFoldersAboveThem) {
  TempDir dir;
  EXPECT_TRUE(MakeFolders(dir.Path("a/b/c")).ok);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("a/b/c")));
  EXPECT_TRUE(MakeFolders(dir.Path("a/b")).ok);
  WriteFile(dir.Path("file"), "x");
  for (const char* name : {"file", "file/below"}) {
    const FileStatus status = MakeFolders(dir.Path(name));
    EXPECT_FALSE(status.ok) << name;
    EXPECT_EQ(velmarro::CodeOfWindowsError(status.error), 75) << name;
  }
}

}  // namespace
}  // namespace velmarro::platform
