#include "core/game_log_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/line_end_scan.h"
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
constexpr std::array<std::uint8_t, 3> kByteOrderMark = {0xEF, 0xBB, 0xBF};

// Bytes that end or interrupt a run of an unquoted field's text: comma, CR
// and LF, the end-of-data mark, and the TAB that is dropped from it.
constexpr std::array<bool, 256> kStopsUnquotedText = [] {
  std::array<bool, 256> stops{};
  for (std::uint8_t byte : {kComma, kCarriageReturn, kEndOfData, kLineFeed, kTab}) {
    stops[byte] = true;
  }
  return stops;
}();

bool StopsUnquotedText(std::uint8_t byte) { return kStopsUnquotedText[byte]; }

// Collects a field's bytes in a 256-byte scratch area and appends it to the
// text only when it fills or the field ends: no allocation per byte and no
// limit on a field's length. Without a text it collects nothing.
class FieldText {
 public:
  explicit FieldText(std::string* text) : text_(text) {}
  void Add(const std::uint8_t* bytes, std::size_t count) {
    if (text_ == nullptr) return;
    while (count > 0) {
      if (used_ == sizeof scratch_) Flush();
      const std::size_t room = std::min(count, sizeof scratch_ - used_);
      std::memcpy(scratch_ + used_, bytes, room);
      used_ += room;
      bytes += room;
      count -= room;
    }
  }
  void Flush() {
    if (text_ != nullptr) text_->append(scratch_, used_);
    used_ = 0;
  }

 private:
  std::string* text_;
  char scratch_[256];
  std::size_t used_ = 0;
};

// A field that lies whole in [begin, end) and is ended by a comma there:
// quoted with the comma right after its closing quote, or unquoted with
// nothing in it that is dropped or ends it otherwise. `next` is the byte
// after the comma, or null when the field is not of that kind. The fast
// path of the quote rule, whose general form is ReadQuotedField and
// ScanDelimiter: anything else after the closing quote goes there.
struct FieldInBlock {
  const std::uint8_t* text_begin = nullptr;
  const std::uint8_t* text_end = nullptr;
  const std::uint8_t* next = nullptr;
};

FieldInBlock FindFieldEndedByComma(const std::uint8_t* begin, const std::uint8_t* end) {
  if (begin == end) return {};
  const std::uint8_t first = *begin;
  if (first == kQuote) {
    // Fields are short: a plain loop beats a call to memchr.
    const std::uint8_t* quote = begin + 1;
    while (quote != end && *quote != kQuote) ++quote;
    if (quote == end || quote + 1 == end || quote[1] != kComma) return {};
    return {begin + 1, quote, quote + 2};
  }
  if (first == kBlank || first == kEndOfData) return {};
  const std::uint8_t* stop = begin;
  while (stop != end && !StopsUnquotedText(*stop)) ++stop;
  if (stop == end || *stop != kComma) return {};
  return {begin, stop, stop + 1};
}

// Kept out of line so that passing over a field, the common case, stays lean.
[[gnu::noinline]] void CopyText(const std::uint8_t* begin, const std::uint8_t* end,
                                std::string& text) {
  text.assign(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

int GameLogReader::Fail(platform::FileStatus status) {
  return errors_.Record(RunFile::kGameLog, CodeOfWindowsError(status.error),
                        WordsOfWindowsError(status.error));
}

GameLogReader::~GameLogReader() {
  if (IsOpen()) Release();
}

int GameLogReader::Open(std::string_view path) {
  if (IsRefusedPath(path)) return Fail(kCodeBadFileName);
  if (IsOpen()) return Fail(kCodeAlreadyOpen);
  try {
    if (!block_) {
      block_ = std::make_unique_for_overwrite<std::uint8_t[]>(BlockRoom());
      block_memory_ = BlockRoom();
    }
    platform::FileHandle file = platform::kNoFile;
    // Asked before the file is open, so that running out of memory leaves
    // nothing open.
    const std::string name(path);
    const bool stream = platform::NamesStream(name);
    platform::FileStatus status = platform::OpenForReading(name, &file, sharing_);
    if (!status.ok) return Fail(status);
    // A named file is read from its start. A stream is read from where it
    // stands; a pipe or terminal has no position and is read in order.
    std::uint64_t start = 0;
    const bool has_position = stream && platform::CurrentPosition(file, &start).ok;
    status = FetchFirstBlock(file, has_position ? start : 0);
    if (!status.ok) {
      platform::Close(file);
      return Fail(status);
    }
    file_ = file;
    hands_back_position_ = has_position;
    line_feed_may_follow_ = false;
    return 0;
  } catch (const std::bad_alloc&) {
    return Fail(kCodeOutOfMemory);
  }
}

platform::FileStatus GameLogReader::FetchFirstBlock(platform::FileHandle file,
                                                    std::uint64_t start) {
  block_offset_ = start;
  index_ = 0;
  std::uint32_t count = 0;
  const platform::FileStatus status =
      platform::ReadAt(file, start, block_.get(), block_size_, &count);
  valid_ = count;
  if (!status.ok || count == 0) return status;
  return SkipByteOrderMark(file, start);
}

platform::FileStatus GameLogReader::SkipByteOrderMark(platform::FileHandle file,
                                                      std::uint64_t start) {
  // A block smaller than the mark, or a pipe handing over only a few bytes,
  // may stop inside it: bytes that begin like the mark are completed first.
  auto begins_like_mark = [&] {
    const std::size_t length = std::min<std::size_t>(valid_, kByteOrderMark.size());
    return std::equal(block_.get(), block_.get() + length, kByteOrderMark.begin());
  };
  platform::FileStatus status = platform::FileStatus::Success();
  std::uint32_t count = valid_;
  while (status.ok && count > 0 && valid_ < kByteOrderMark.size() && begins_like_mark()) {
    status = platform::ReadAt(file, start + valid_, block_.get() + valid_, BlockRoom() - valid_,
                              &count);
    valid_ += count;
  }
  if (valid_ >= kByteOrderMark.size() && begins_like_mark()) index_ = kByteOrderMark.size();
  return status;
}

std::uint32_t GameLogReader::BlockRoom() const {
  return std::max(block_size_, static_cast<std::uint32_t>(kByteOrderMark.size()));
}

std::span<const std::uint8_t> GameLogReader::LookAhead(std::size_t count) {
  if (!IsOpen()) return {};
  while (valid_ - index_ < count) {
    MakeRoomFor(count);
    std::uint32_t got = 0;
    const std::uint32_t room = static_cast<std::uint32_t>(block_memory_ - valid_);
    const platform::FileStatus status = platform::ReadAt(
        file_, block_offset_ + valid_, block_.get() + valid_, std::min(block_size_, room), &got);
    if (!status.ok) {
      Fail(CodeOfWindowsError(status.error));
      break;
    }
    if (got == 0) break;
    valid_ += got;
  }
  return {block_.get() + index_, valid_ - index_};
}

void GameLogReader::MakeRoomFor(std::size_t count) {
  if (block_memory_ - index_ >= count) return;
  std::memmove(block_.get(), block_.get() + index_, valid_ - index_);
  block_offset_ += index_;
  valid_ -= index_;
  index_ = 0;
  if (block_memory_ >= count) return;
  auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(count);
  std::memcpy(larger.get(), block_.get(), valid_);
  block_ = std::move(larger);
  block_memory_ = count;
}

GameLogReader::Peek GameLogReader::Refill() {
  while (index_ >= valid_) {
    // The next block starts at the first unread byte. After a failed fetch
    // the block stays empty, so the next look fetches from the same offset.
    block_offset_ += index_;
    index_ = 0;
    valid_ = 0;
    std::uint32_t count = 0;
    platform::FileStatus status =
        platform::ReadAt(file_, block_offset_, block_.get(), block_size_, &count);
    if (!status.ok) {
      Fail(status);
      return Peek::kFailed;
    }
    valid_ = count;
    if (count == 0) {
      line_feed_may_follow_ = false;
      return Peek::kEnd;
    }
    // The LF of a CR LF whose CR ended a line before the fetch failed.
    if (line_feed_may_follow_) {
      line_feed_may_follow_ = false;
      if (block_[0] == kLineFeed) index_ = 1;
    }
  }
  return Peek::kByte;
}

GameLogReader::Peek GameLogReader::PeekByte(std::uint8_t* byte) {
  Peek peek = Refill();
  if (peek == Peek::kByte) *byte = block_[index_];
  return peek;
}

bool GameLogReader::AtEnd() {
  if (!IsOpen()) {
    Fail(kCodeFileNotFound);
    return true;
  }
  std::uint8_t byte = 0;
  return PeekByte(&byte) != Peek::kByte || byte == kEndOfData;
}

std::string GameLogReader::ReadField() {
  std::string text;
  ReadNextField(&text);
  return text;
}

GameLogReader::FieldEnd GameLogReader::ReadNextField(std::string* text) {
  if (!IsOpen()) {
    Fail(kCodeNotOpen);
    return FieldEnd::kFailed;
  }
  FieldEnd end;
  try {
    end = ReadFieldEndedByCommaInBlock(text) ? FieldEnd::kField : ReadFieldByTheRules(text);
  } catch (const std::bad_alloc&) {
    Fail(kCodeOutOfMemory);
    end = FieldEnd::kFailed;
  }
  // A field that failed gives empty text, whatever it had read.
  const bool failed = end == FieldEnd::kFailed || end == FieldEnd::kFailedAtLineEnd;
  if (failed && text != nullptr) text->clear();
  return end;
}

GameLogReader::FieldEnd GameLogReader::ReadFieldByTheRules(std::string* text) {
  std::uint8_t byte = 0;
  Peek peek;
  while ((peek = PeekByte(&byte)) == Peek::kByte && byte == kBlank) Consume();
  if (peek == Peek::kFailed) return FieldEnd::kFailed;
  // The blanks stay consumed, so a caller asking AtEnd next sees the end.
  if (peek == Peek::kEnd || byte == kEndOfData) {
    Fail(kCodeInputEnded);
    return FieldEnd::kFailed;
  }
  if (byte != kQuote) return ReadUnquotedField(text);
  Consume();
  return ReadQuotedField(text);
}

// Most fields lie whole in the current block and end at a comma: those are
// read straight from the block. Anything else is left to the general rules.
bool GameLogReader::ReadFieldEndedByCommaInBlock(std::string* text) {
  const std::uint8_t* const begin = block_.get() + index_;
  FieldInBlock field = FindFieldEndedByComma(begin, block_.get() + valid_);
  if (field.next == nullptr) return false;
  if (text != nullptr) CopyText(field.text_begin, field.text_end, *text);
  index_ = static_cast<std::uint32_t>(field.next - block_.get());
  return true;
}

std::size_t GameLogReader::PassOverFieldsInBlock(const FieldSelection& keep, std::size_t field) {
  const std::uint8_t* next = block_.get() + index_;
  const std::uint8_t* const end = block_.get() + valid_;
  for (; field < kFieldsPerRecord && !keep[field]; ++field) {
    const std::uint8_t* after = FindFieldEndedByComma(next, end).next;
    if (after == nullptr) break;
    next = after;
  }
  index_ = static_cast<std::uint32_t>(next - block_.get());
  return field;
}

// The quote rule in general; FindFieldEndedByComma takes the common `",`
// case before it.
GameLogReader::FieldEnd GameLogReader::ReadQuotedField(std::string* text) {
  FieldText collected(text);
  for (;;) {
    Peek peek = Refill();
    if (peek == Peek::kFailed) return FieldEnd::kFailed;
    if (peek == Peek::kEnd) {
      collected.Flush();
      return FieldEnd::kField;
    }
    const std::uint8_t* begin = block_.get() + index_;
    const std::size_t unread = valid_ - index_;
    const auto* quote = static_cast<const std::uint8_t*>(std::memchr(begin, kQuote, unread));
    const std::size_t run = quote != nullptr ? static_cast<std::size_t>(quote - begin) : unread;
    collected.Add(begin, run);
    index_ += static_cast<std::uint32_t>(run);
    if (quote != nullptr) {
      Consume();
      break;
    }
  }
  collected.Flush();
  return ScanDelimiter();
}

// After a closing quote: passes over blanks and tabs up to the comma that
// ends the field or the line end that ends its line. Any other byte begins
// the next field.
GameLogReader::FieldEnd GameLogReader::ScanDelimiter() {
  for (;;) {
    std::uint8_t byte = 0;
    Peek peek = PeekByte(&byte);
    if (peek == Peek::kFailed) return FieldEnd::kFailed;
    if (peek == Peek::kEnd) return FieldEnd::kField;
    if (byte == kBlank || byte == kTab) {
      Consume();
    } else if (byte == kComma) {
      Consume();
      return FieldEnd::kField;
    } else if (byte == kLineFeed) {
      Consume();
      return FieldEnd::kLine;
    } else if (byte == kCarriageReturn) {
      Consume();
      return ConsumeLineFeedAfterCarriageReturn();
    } else {
      return FieldEnd::kField;
    }
  }
}

// The line has ended at a CR either way; only the field's text is lost when
// the byte after it cannot be fetched.
GameLogReader::FieldEnd GameLogReader::ConsumeLineFeedAfterCarriageReturn() {
  std::uint8_t byte = 0;
  Peek peek = PeekByte(&byte);
  if (peek == Peek::kFailed) {
    line_feed_may_follow_ = true;
    return FieldEnd::kFailedAtLineEnd;
  }
  if (peek == Peek::kByte && byte == kLineFeed) Consume();
  return FieldEnd::kLine;
}

GameLogReader::FieldEnd GameLogReader::ReadUnquotedField(std::string* text) {
  FieldText collected(text);
  FieldEnd end = FieldEnd::kField;
  for (;;) {
    Peek peek = Refill();
    if (peek == Peek::kFailed) return FieldEnd::kFailed;
    if (peek == Peek::kEnd) break;
    const std::uint8_t* begin = block_.get() + index_;
    const std::uint8_t* stop = begin;
    const std::uint8_t* const block_end = block_.get() + valid_;
    while (stop != block_end && !StopsUnquotedText(*stop)) ++stop;
    collected.Add(begin, static_cast<std::size_t>(stop - begin));
    index_ += static_cast<std::uint32_t>(stop - begin);
    if (stop == block_end) continue;

    const std::uint8_t byte = *stop;
    if (byte == kEndOfData) break;  // the mark is left for AtEnd to see
    Consume();
    if (byte == kTab) continue;  // dropped from the text
    if (byte == kLineFeed) end = FieldEnd::kLine;
    if (byte == kCarriageReturn) end = ConsumeLineFeedAfterCarriageReturn();
    break;  // a comma, or the line end
  }
  if (end == FieldEnd::kFailedAtLineEnd) return end;
  collected.Flush();
  return end;
}

GameLogRecord GameLogReader::ReadRecord() {
  GameLogRecord record;
  ReadRecord(record, FieldSelection().set());
  return record;
}

void GameLogReader::ReadRecord(GameLogRecord& record, const FieldSelection& keep) {
  if (keep != selection_) {
    selection_ = keep;
    fields_to_read_ = kFieldsPerRecord;
    while (fields_to_read_ > 0 && !keep[fields_to_read_ - 1]) --fields_to_read_;
  }
  for (std::size_t field = 0; field < fields_to_read_; ++field) {
    if (keep[field]) record[field].clear();
  }
  for (std::size_t field = 0; field < kFieldsPerRecord; ++field) {
    if (!keep[field]) {
      // After the last kept field the line is only passed over.
      if (field >= fields_to_read_) return DropRestOfLine(kFieldsPerRecord - field);
      field = PassOverFieldsInBlock(keep, field);
    }
    std::string* text = keep[field] ? &record[field] : nullptr;
    // A short line: its record's remaining fields stay empty.
    if (EndsLine(ReadNextField(text))) return;
  }
  DropRestOfLine(0);
}

// Passes over what is left of the line: the record's fields that are not
// kept (`record_fields_left` of them) and those beyond the 160th (a current
// game log has 161), so that the next record starts on the next line. Input
// that ends before the record's last field ends that field and the ones after
// it with code 62, as reading them would.
void GameLogReader::DropRestOfLine(std::size_t record_fields_left) {
  auto input_ended = [&] {
    std::uint8_t byte = 0;
    const Peek peek = PeekByte(&byte);
    if (peek == Peek::kFailed) return true;
    if (peek == Peek::kByte && byte != kEndOfData) return false;
    if (record_fields_left > 0) Fail(kCodeInputEnded);
    return true;
  };
  for (;;) {
    if (input_ended()) return;
    const LineEndScan scan = ScanForLineEnd(block_.get() + index_, block_.get() + valid_);
    index_ = static_cast<std::uint32_t>(scan.resume - block_.get());
    if (scan.line_ended) return;
    record_fields_left -= std::min(record_fields_left, scan.fields_passed);
    if (input_ended()) return;
    if (record_fields_left > 0) --record_fields_left;
    if (EndsLine(ReadNextField(nullptr))) return;
  }
}

void GameLogReader::Close() {
  if (!IsOpen()) return;
  const platform::FileStatus status = Release();
  if (!status.ok) Fail(status);
}

platform::FileStatus GameLogReader::Release() {
  platform::FileStatus status;
  if (hands_back_position_) status = platform::MoveTo(file_, block_offset_ + index_);
  const platform::FileStatus closed = platform::Close(file_);
  if (status.ok) status = closed;
  file_ = platform::kNoFile;
  hands_back_position_ = false;
  valid_ = 0;
  index_ = 0;
  block_offset_ = 0;
  return status;
}

}  // namespace velmarro
