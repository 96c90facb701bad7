#include "core/schedule_writer.h"

#include <charconv>
#include <new>

#include "core/number_rules.h"
#include "core/refused_path.h"
#include "core/windows_error_codes.h"

namespace velmarro {
namespace {

constexpr int kNumberDigits = 15;


}  // namespace

ScheduleWriter::~ScheduleWriter() {
  if (IsOpen()) platform::Close(file_);
}

void ScheduleWriter::Open(std::string_view path) {
  if (IsRefusedPath(path)) {
    Fail(kCodeBadFileName);
    return;
  }
  if (IsOpen()) {
    Fail(kCodeAlreadyOpen);
    return;
  }
  platform::FileHandle file = platform::kNoFile;
  try {
    platform::FileStatus status = platform::OpenForWriting(std::string(path), &file);
    if (!status.ok) {
      Fail(CodeOfWindowsError(status.error));
      return;
    }
  } catch (const std::bad_alloc&) {
    Fail(kCodeOutOfMemory);
    return;
  }
  // Standard output is written where it stands, as any stream is: the shell
  // may be appending to a file, so it is neither emptied nor ended.
  const bool disk_file =
      platform::IsDiskFile(file) && path != platform::kStandardStreamName;
  if (disk_file) {
    // Emptied in place, not deleted and made anew.
    platform::FileStatus status = platform::MoveToStart(file);
    if (status.ok) status = platform::SetEndOfFile(file);
    if (!status.ok) {
      platform::Close(file);
      Fail(CodeOfWindowsError(status.error));
      return;
    }
  }
  file_ = file;
  disk_file_ = disk_file;
}

bool ScheduleWriter::WritePiece(std::string_view bytes) {
  if (!IsOpen()) {
    Fail(kCodeNotOpen);
    return false;
  }
  std::uint32_t count = 0;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  platform::FileStatus status = platform::Write(file_, bytes.data(), size, &count);
  if (!status.ok) {
    Fail(CodeOfWindowsError(status.error));
    return false;
  }
  if (count < size) {
    Fail(disk_file_ ? kCodeDiskFull : kCodeShortWriteOther);
    return false;
  }
  return true;
}

void ScheduleWriter::WriteWholeNumber(std::int16_t value) {
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  WritePiece(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ScheduleWriter::WriteNumber(long double value) {
  WritePiece(NumberText(value, kNumberDigits));
}

void ScheduleWriter::WriteText(std::string_view text) {
  // A failed piece ends the item; a quote inside the text goes out as it is.
  if (!WritePiece("\"")) return;
  if (!text.empty() && !WritePiece(text)) return;
  WritePiece("\"");
}

void ScheduleWriter::WriteSeparator() { WritePiece(","); }

void ScheduleWriter::EndRow() { WritePiece("\r\n"); }

void ScheduleWriter::WriteRow(const ScheduleRow& row) {
  WriteWholeNumber(row.game_counter);
  WriteSeparator();
  WriteText(row.date);
  WriteSeparator();
  WriteNumber(row.game_number);
  WriteSeparator();
  WriteText(row.visiting_team);
  WriteSeparator();
  WriteText(row.home_team);
  WriteSeparator();
  WriteWholeNumber(row.value6);
  WriteSeparator();
  WriteWholeNumber(row.value7);
  EndRow();
}

void ScheduleWriter::Close() {
  if (!IsOpen()) return;
  const platform::FileHandle file = file_;
  file_ = platform::kNoFile;
  // The file ends after what this run wrote.
  platform::FileStatus status =
      disk_file_ ? platform::SetEndOfFile(file) : platform::FileStatus::Success();
  platform::FileStatus closed = platform::Close(file);
  if (status.ok) status = closed;
  if (!status.ok) Fail(CodeOfWindowsError(status.error));
}

}  // namespace velmarro
