// The two choosers' requests, byte for byte: titles, filters, start folder,
// default extension, flags and placement against the owner.

#include "ui/win32/file_choosers.h"

#include <commdlg.h>

#include <gtest/gtest.h>

#include <string>

namespace velmarro::win32 {
namespace {

using namespace std::string_literals;

// The request is only built and inspected; no chooser is shown.
TEST(FileChooserRequests, OpenFileAsksForAnExistingGameLog) {
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  const FileChooserRequest request = InputFileRequest(owner, 10);
  EXPECT_EQ(request.mode, ChooserMode::kOpen);
  // The owner handle is copied into the request unchanged.
  EXPECT_EQ(request.owner, owner);
  EXPECT_EQ(request.system_major_version, 10u);
  EXPECT_EQ(request.title, "Open File");
  // The s literal keeps the embedded NUL separators. A plain char pointer would end at the first
  // NUL, so only "Text " would be compared.
  EXPECT_EQ(request.filter, "Text \0GL*.txt\0"s);
  EXPECT_EQ(request.folder, "c:\\");
  EXPECT_EQ(request.default_extension, "txt");
  EXPECT_EQ(request.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
  // The chooser is placed 100 pixels right of and below its owner.
  EXPECT_EQ(request.offset_x, 100);
  EXPECT_EQ(request.offset_y, 100);
}

TEST(FileChooserRequests, SaveFileOffersCsvAndText) {
  // A null owner is accepted, and the version number is passed through as given.
  const FileChooserRequest request = OutputFileRequest(nullptr, 4);
  EXPECT_EQ(request.mode, ChooserMode::kSave);
  EXPECT_EQ(request.system_major_version, 4u);
  EXPECT_EQ(request.title, "Save File");
  EXPECT_EQ(request.filter, "Comma Separated Values\0*.csv\0TEXT\0*.txt\0"s);
  EXPECT_EQ(request.folder, "c:\\");
  EXPECT_EQ(request.default_extension, "txt");
  EXPECT_EQ(request.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
}

}  // namespace
}  // namespace velmarro::win32
