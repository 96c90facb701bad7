#include "core/game_log_reader.h"

#include <new>
#include <utility>

#include "core/refused_path.h"
#include "core/windows_error_codes.h"

namespace velmarro {
namespace {

constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEndOfData = 0x1A;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kQuote = 0x22;
constexpr std::uint8_t kComma = 0x2C;


// Collects a field's bytes in a 256-byte scratch area and appends it to the
// text only when it fills or the field ends: no allocation per byte and no
// limit on a field's length.
class FieldText {
 public:
  explicit FieldText(std::string& text) : text_(text) {}
  void Add(std::uint8_t byte) {
    if (used_ == sizeof scratch_) Flush();
    scratch_[used_++] = static_cast<char>(byte);
  }
  void Flush() {
    text_.append(scratch_, used_);
    used_ = 0;
  }

 private:
  std::string& text_;
  char scratch_[256];
  std::size_t used_ = 0;
};

}  // namespace

GameLogReader::~GameLogReader() {
  if (IsOpen()) platform::Close(file_);
}

int GameLogReader::Open(std::string_view path) {
  if (IsRefusedPath(path)) return Fail(kCodeBadFileName);
  if (IsOpen()) return Fail(kCodeAlreadyOpen);
  try {
    platform::FileHandle file = platform::kNoFile;
    platform::FileStatus status = platform::OpenForReading(std::string(path), &file);
    if (!status.ok) return Fail(CodeOfWindowsError(status.error));
    std::uint32_t count = 0;
    status = platform::ReadAt(file, 0, block_.data(), kReadBlockSize, &count);
    if (!status.ok) {
      platform::Close(file);
      return Fail(CodeOfWindowsError(status.error));
    }
    file_ = file;
    valid_ = count;
    block_offset_ = 0;
    index_ = 0;
    return 0;
  } catch (const std::bad_alloc&) {
    return Fail(kCodeOutOfMemory);
  }
}

GameLogReader::Peek GameLogReader::PeekByte(std::uint8_t* byte) {
  if (index_ == valid_) {
    // The next block starts at the first unread byte. After a failed fetch
    // the block stays empty, so the next look fetches from the same offset.
    block_offset_ += index_;
    index_ = 0;
    valid_ = 0;
    std::uint32_t count = 0;
    platform::FileStatus status =
        platform::ReadAt(file_, block_offset_, block_.data(), kReadBlockSize, &count);
    if (!status.ok) {
      Fail(CodeOfWindowsError(status.error));
      return Peek::kFailed;
    }
    valid_ = count;
    if (count == 0) return Peek::kEnd;
  }
  *byte = block_[index_];
  return Peek::kByte;
}

bool GameLogReader::AtEnd() {
  if (!IsOpen()) {
    Fail(kCodeFileNotFound);
    return true;
  }
  std::uint8_t byte = 0;
  return PeekByte(&byte) != Peek::kByte || byte == kEndOfData;
}

std::string GameLogReader::ReadField() { return ReadNextField(Mode::kRecordField).text; }

GameLogReader::Field GameLogReader::ReadNextField(Mode mode) {
  if (!IsOpen()) {
    Fail(kCodeNotOpen);
    return {};
  }
  std::uint8_t byte = 0;
  Peek peek;
  while ((peek = PeekByte(&byte)) == Peek::kByte && byte == kBlank) Consume();
  if (peek == Peek::kFailed) return {};
  // The blanks stay consumed, so a caller asking AtEnd next sees the end.
  if (peek == Peek::kEnd || byte == kEndOfData) {
    Fail(kCodeInputEnded);
    return {};
  }
  try {
    if (byte == kQuote) {
      Consume();
      return ReadQuotedField(mode);
    }
    return ReadUnquotedField(mode);
  } catch (const std::bad_alloc&) {
    Fail(kCodeOutOfMemory);
    return {};
  }
}

GameLogReader::Field GameLogReader::ReadQuotedField(Mode mode) {
  Field field;
  FieldText text(field.text);
  for (;;) {
    std::uint8_t byte = 0;
    Peek peek = PeekByte(&byte);
    if (peek == Peek::kFailed) return {};
    if (peek == Peek::kEnd) {
      text.Flush();
      return field;
    }
    Consume();
    if (byte == kQuote) break;
    text.Add(byte);
  }
  text.Flush();
  switch (ScanDelimiter(mode)) {
    case Delimiter::kFailed: return {};
    case Delimiter::kLineEnds: field.ends_line = true; break;
    case Delimiter::kFieldEnds: break;
  }
  return field;
}

// After a closing quote: passes over line feeds, blanks and tabs up to the
// comma or CR that ends the field. Any other byte begins the next field; when
// a line feed was passed over on the way, that next field is on a new line.
GameLogReader::Delimiter GameLogReader::ScanDelimiter(Mode mode) {
  bool passed_line_feed = false;
  for (;;) {
    std::uint8_t byte = 0;
    Peek peek = PeekByte(&byte);
    if (peek == Peek::kFailed) return Delimiter::kFailed;
    if (peek == Peek::kEnd) break;
    if (byte == kLineFeed) {
      Consume();
      if (mode == Mode::kDroppedField) return Delimiter::kLineEnds;
      passed_line_feed = true;
    } else if (byte == kBlank || byte == kTab) {
      Consume();
    } else if (byte == kComma) {
      Consume();
      return Delimiter::kFieldEnds;
    } else if (byte == kCarriageReturn) {
      Consume();
      return ConsumeLineFeedAfterCarriageReturn() ? Delimiter::kLineEnds : Delimiter::kFailed;
    } else {
      break;
    }
  }
  return passed_line_feed ? Delimiter::kLineEnds : Delimiter::kFieldEnds;
}

bool GameLogReader::ConsumeLineFeedAfterCarriageReturn() {
  std::uint8_t byte = 0;
  Peek peek = PeekByte(&byte);
  if (peek == Peek::kByte && byte == kLineFeed) Consume();
  return peek != Peek::kFailed;
}

GameLogReader::Field GameLogReader::ReadUnquotedField(Mode mode) {
  Field field;
  FieldText text(field.text);
  for (;;) {
    std::uint8_t byte = 0;
    Peek peek = PeekByte(&byte);
    if (peek == Peek::kFailed) return {};
    if (peek == Peek::kEnd || byte == kEndOfData) break;
    Consume();
    if (byte == kComma) break;
    if (byte == kCarriageReturn) {
      if (!ConsumeLineFeedAfterCarriageReturn()) return {};
      field.ends_line = true;
      break;
    }
    if (byte == kLineFeed) {
      // Inside a record's fields a line feed is dropped and the field runs
      // on; in the rest of a long line being dropped it ends the line.
      if (mode == Mode::kDroppedField) {
        field.ends_line = true;
        break;
      }
      continue;
    }
    if (byte == kTab) continue;
    text.Add(byte);
  }
  text.Flush();
  return field;
}

GameLogRecord GameLogReader::ReadRecord() {
  GameLogRecord record;
  for (std::string& text : record) {
    Field field = ReadNextField(Mode::kRecordField);
    text = std::move(field.text);
    // A short line: its record's remaining fields stay empty.
    if (field.ends_line) return record;
  }
  DropRestOfLine();
  return record;
}

// The fields of a line beyond the 160th (a current game log has 161) are read
// and dropped, so that the next record starts on the next line.
void GameLogReader::DropRestOfLine() {
  for (;;) {
    std::uint8_t byte = 0;
    if (PeekByte(&byte) != Peek::kByte || byte == kEndOfData) return;
    if (ReadNextField(Mode::kDroppedField).ends_line) return;
  }
}

void GameLogReader::Close() {
  if (!IsOpen()) return;
  platform::FileStatus status = platform::Close(file_);
  file_ = platform::kNoFile;
  valid_ = 0;
  index_ = 0;
  block_offset_ = 0;
  if (!status.ok) Fail(CodeOfWindowsError(status.error));
}

}  // namespace velmarro
