#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/error_state.h"
#include "core/platform/file_layer.h"

namespace velmarro {

inline constexpr std::size_t kFieldsPerRecord = 160;
// The desktop program reads its game log in blocks of this size.
inline constexpr std::uint32_t kReadBlockSize = 128;

// The fields of one game-log line, at most 160; index 0 holds field 1.
// Fields a short line does not have are empty.
using GameLogRecord = std::array<std::string, kFieldsPerRecord>;

// Which fields of a record to keep (bit 0 for field 1); the others are
// passed over without collecting their text.
using FieldSelection = std::bitset<kFieldsPerRecord>;

// An open game log, read field by field with a lenient comma-separated
// grammar that never rejects input. Failures are recorded in the run's
// ErrorState and give neutral results: empty text, or the end of the input.
//
// The rules, each with its cases in tests/core/game_log_reader_test.cpp: the
// fields in the table FieldGrammar (blocks of 1 and 2 bytes for the mark),
// the records in the table RecordPerLine and the GameLogRecords tests:
// - A UTF-8 byte-order mark (EF BB BF) that opens the input is passed over;
//   anywhere else, or cut short, its bytes are text.
// - Blanks before a field are skipped. A field that then starts with a quote
//   runs to the next quote; every byte between is text, line ends included.
//   After the closing quote, blanks and TABs are passed over up to the comma
//   or line end; any other byte starts the next field.
// - Any other field runs to a comma or a line end, dropping TABs; quotes in
//   it are text, so one that begins with TABs and a quote keeps its quotes.
// - A line ends at CR LF, a bare CR or a bare LF outside quotes. A record is
//   one line's first 160 fields: a longer line's rest is dropped, a shorter
//   line's missing fields are empty, and an empty line is a record too.
// - A byte 0x1A outside quotes ends the input for good.
class GameLogReader {
 public:
  // Reads the file in blocks of `block_size` bytes (at least 1), each fetched
  // at its absolute offset. The block size changes the system calls made,
  // never the fields read. `sharing` says whether other readers may read
  // the game log while it is open: the desktop program holds it alone.
  explicit GameLogReader(ErrorState& errors, std::uint32_t block_size = kReadBlockSize,
                         platform::ReadSharing sharing = platform::ReadSharing::kAlone)
      : errors_(errors), block_size_(block_size > 0 ? block_size : 1), sharing_(sharing) {}
  ~GameLogReader();
  GameLogReader(const GameLogReader&) = delete;
  GameLogReader& operator=(const GameLogReader&) = delete;

  // Opens the game log at `path` and reads its first block. Returns 0, or
  // the code of the failure (55 when already open; nothing changes then).
  // A stream ("-", or a name such as /dev/stdin: see platform::NamesStream)
  // that is a disk file is read from its current position on, as a filter
  // reads it; a byte-order mark is looked for there.
  int Open(std::string_view path);

  // True when no input is left: the end of the file, an end-of-data mark
  // (0x1A), a closed reader or a block that cannot be read. Consumes nothing.
  bool AtEnd();

  // Reads the next field; empty text on failure.
  std::string ReadField();

  // The unread bytes from the read position on, at least `count` of them
  // unless the input ends or a fetch fails first (its code recorded), read
  // on into the block when fewer are at hand. Consumes nothing, so it works
  // on a pipe too; the bytes stay valid until the next read or open.
  std::span<const std::uint8_t> LookAhead(std::size_t count);

  // Reads the fields of the next line: up to 160 of them, the rest of a
  // longer line read and dropped, the missing ones of a shorter line empty.
  GameLogRecord ReadRecord();

  // The same into `record`, keeping only the fields in `keep`; the others
  // are not touched, so they stay empty in a record that only this reads
  // into. Reusing one record saves its storage from line to line.
  void ReadRecord(GameLogRecord& record, const FieldSelection& keep);

  // Releases the file; a closed reader is left as it is. A stream that is a
  // disk file is left at the first byte not consumed, an end-of-data
  // mark being one, so whoever reads it next goes on from there.
  void Close();

  bool IsOpen() const { return file_ != platform::kNoFile; }

 private:
  // How a field ended: by its own delimiter, with its line, by a failure, or
  // by a failure once its line had ended (a CR whose next byte could not be
  // fetched).
  enum class FieldEnd { kField, kLine, kFailed, kFailedAtLineEnd };
  enum class Peek { kByte, kEnd, kFailed };

  static bool EndsLine(FieldEnd end) {
    return end == FieldEnd::kLine || end == FieldEnd::kFailedAtLineEnd;
  }

  // Each reads into `text`, or only passes over the field when it is null.
  FieldEnd ReadNextField(std::string* text);
  bool ReadFieldEndedByCommaInBlock(std::string* text);
  FieldEnd ReadFieldByTheRules(std::string* text);
  // Passes over fields from `field` on that are not kept, as far as they lie
  // in the current block; returns the first field it did not pass over.
  std::size_t PassOverFieldsInBlock(const FieldSelection& keep, std::size_t field);
  FieldEnd ReadQuotedField(std::string* text);
  FieldEnd ReadUnquotedField(std::string* text);
  FieldEnd ScanDelimiter();
  FieldEnd ConsumeLineFeedAfterCarriageReturn();
  void DropRestOfLine(std::size_t record_fields_left);

  // The block's size in memory: a whole byte-order mark fits, however small
  // the blocks fetched.
  std::uint32_t BlockRoom() const;
  // Makes room in the block for `count` unread bytes: moves them to its
  // start, and gives it more memory when that is not enough.
  void MakeRoomFor(std::size_t count);
  // Reads the first block at `start` and starts past a byte-order mark.
  platform::FileStatus FetchFirstBlock(platform::FileHandle file, std::uint64_t start);
  // A UTF-8 byte-order mark (EF BB BF) that opens the first block is passed
  // over; bytes that could still be one cut off are completed first.
  platform::FileStatus SkipByteOrderMark(platform::FileHandle file, std::uint64_t start);
  // Leaves standard input where reading stopped and releases the file; the
  // first failure is the one returned.
  platform::FileStatus Release();

  // Makes unread bytes available, fetching the next block when the current
  // one is used up.
  Peek Refill();
  Peek PeekByte(std::uint8_t* byte);
  void Consume() { ++index_; }
  int Fail(int code) { return errors_.Record(RunFile::kGameLog, code); }
  int Fail(platform::FileStatus status);

  ErrorState& errors_;
  const std::uint32_t block_size_;
  const platform::ReadSharing sharing_;
  platform::FileHandle file_ = platform::kNoFile;
  std::unique_ptr<std::uint8_t[]> block_;
  // The block's memory: BlockRoom(), or more once LookAhead needed it.
  std::size_t block_memory_ = 0;
  std::uint32_t valid_ = 0;
  std::uint64_t block_offset_ = 0;
  std::uint32_t index_ = 0;
  // Set for a stream that has a position, which Close moves on to
  // block_offset_ + index_.
  bool hands_back_position_ = false;
  // The selection ReadRecord was last given, and how many fields it reads
  // before the rest of a line is only passed over.
  FieldSelection selection_;
  std::size_t fields_to_read_ = 0;
  // Set when the fetch after a CR failed: an LF at the start of the next
  // block still belongs to that line end.
  bool line_feed_may_follow_ = false;
};

}  // namespace velmarro
