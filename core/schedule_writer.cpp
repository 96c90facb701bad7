#include "core/schedule_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "core/number_rules.h"
#include "core/refused_path.h"
#include "core/windows_error_codes.h"

namespace velmarro {

int ScheduleWriter::Fail(platform::FileStatus status) {
  return errors_.Record(RunFile::kSchedule, CodeOfWindowsError(status.error),
                        WordsOfWindowsError(status.error));
}

ScheduleWriter::~ScheduleWriter() {
  if (!IsOpen()) return;
  if (placement_ == SchedulePlacement::kReplaceWhole) {
    platform::DiscardReplacement(&replacement_);
  } else {
    platform::Close(file_);
  }
}

int ScheduleWriter::Open(std::string_view path) {
  if (IsRefusedPath(path)) return Fail(kCodeBadFileName);
  if (IsOpen()) return Fail(kCodeAlreadyOpen);
  platform::FileHandle file = platform::kNoFile;
  bool stream = false;
  try {
    if (buffer_size_ > 0 && !buffer_)
      buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size_);
    const std::string name(path);
    stream = platform::NamesStream(name);
    platform::FileStatus status = placement_ == SchedulePlacement::kReplaceWhole
                                      ? platform::OpenReplacement(name, &replacement_)
                                      : platform::OpenForWriting(name, &file);
    if (!status.ok) return Fail(status);
  } catch (const std::bad_alloc&) {
    platform::DiscardReplacement(&replacement_);
    return Fail(kCodeOutOfMemory);
  }
  if (placement_ == SchedulePlacement::kReplaceWhole) file = replacement_.file;
  const bool disk_file = platform::IsDiskFile(file);
  // A stream (standard output, or a name such as /dev/stdout) is written
  // where it stands: the shell may be appending to a file, so it is neither
  // emptied nor ended. A new file beside the schedule starts empty.
  const bool ends_file = disk_file && !replacement_.replaces && !stream;
  if (ends_file) {
    // Emptied in place, not deleted and made anew.
    platform::FileStatus status = platform::MoveTo(file, 0);
    if (status.ok) status = platform::SetEndOfFile(file);
    if (!status.ok) {
      platform::Close(file);
      return Fail(status);
    }
  }
  file_ = file;
  disk_file_ = disk_file;
  ends_file_ = ends_file;
  buffered_ = 0;
  return 0;
}

bool ScheduleWriter::WritePiece(std::string_view bytes) {
  if (!IsOpen()) {
    Fail(kCodeNotOpen);
    return false;
  }
  if (buffer_size_ == 0) return HandOver(bytes);
  if (bytes.size() > buffer_size_ - buffered_) HandOverBuffer();
  // A piece larger than the whole buffer goes out by itself.
  if (bytes.size() > buffer_size_) return HandOver(bytes);
  std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
  buffered_ += bytes.size();
  return true;
}

void ScheduleWriter::HandOverBuffer() {
  const std::size_t size = buffered_;
  buffered_ = 0;
  if (size > 0) HandOver(std::string_view(buffer_.get(), size));
}

bool ScheduleWriter::HandOver(std::string_view bytes) {
  // One write takes at most 1 GiB; a larger piece (a huge field) goes out in parts.
  constexpr std::size_t kLargestWrite = std::size_t{1} << 30;
  do {
    const auto size = static_cast<std::uint32_t>(std::min(bytes.size(), kLargestWrite));
    std::uint32_t count = 0;
    platform::FileStatus status = platform::Write(file_, bytes.data(), size, &count);
    if (!status.ok) {
      Fail(status);
      return false;
    }
    // The file layer's Write counts what went out before a failure
    // (posix_file_layer.cpp, win32_file_layer.cpp); less than all is a full
    // disk for a disk file, a device's or pipe's refusal otherwise.
    if (count < size) {
      Fail(disk_file_ ? kCodeDiskFull : kCodeShortWriteOther);
      return false;
    }
    bytes.remove_prefix(size);
  } while (!bytes.empty());
  return true;
}

void ScheduleWriter::WriteWholeNumber(std::int16_t value) {
  char digits[8];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  WritePiece(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ScheduleWriter::WriteNumber(long double value) {
  try {
    WritePiece(NumberText(value, kGameNumberDigits));
  } catch (const std::bad_alloc&) {
    Fail(kCodeOutOfMemory);
  }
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
  WriteWholeNumber(kScheduledGameKind);
  WriteSeparator();
  WriteWholeNumber(kResultNotYetPlayed);
  EndRow();
}

void ScheduleWriter::Close() {
  if (!IsOpen()) return;
  HandOverBuffer();
  if (placement_ == SchedulePlacement::kReplaceWhole) return CloseReplacement();
  const platform::FileHandle file = file_;
  file_ = platform::kNoFile;
  // The file ends after what this run wrote.
  platform::FileStatus status =
      ends_file_ ? platform::SetEndOfFile(file) : platform::FileStatus::Success();
  platform::FileStatus closed = platform::Close(file);
  if (status.ok) status = closed;
  if (!status.ok) Fail(status);
}

void ScheduleWriter::CloseReplacement() {
  file_ = platform::kNoFile;
  const bool whole =
      !errors_.FailureOf(RunFile::kGameLog) && !errors_.FailureOf(RunFile::kSchedule);
  if (!whole && replacement_.replaces) {
    platform::DiscardReplacement(&replacement_);
    return;
  }
  platform::FileStatus status = platform::PutReplacementInPlace(&replacement_);
  if (!status.ok) Fail(status);
}

}  // namespace velmarro
