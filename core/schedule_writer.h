#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/error_state.h"
#include "core/platform/file_layer.h"

namespace velmarro {

// A game number is written with at most this many significant digits.
inline constexpr int kGameNumberDigits = 15;

// The last two items of every schedule line, the same for every game: the
// game's kind (2, a game to play) and its result (0, not played yet).
inline constexpr std::int16_t kScheduledGameKind = 2;
inline constexpr std::int16_t kResultNotYetPlayed = 0;

// Numbers the records of one run: a signed 16-bit count that wraps from
// 32767 to -32768 without notice.
using GameCounter = std::int16_t;

// The values of one schedule line that differ from game to game.
struct ScheduleRow {
  GameCounter game_counter = 0;
  std::string date;
  long double game_number = 0;
  std::string visiting_team;
  std::string home_team;
};

// Where the rows of a schedule on a disk go while they are written.
enum class SchedulePlacement {
  // Into the schedule itself, emptied when it is opened.
  kInPlace,
  // Into a new file beside it, put in its place at Close only when the run
  // recorded no failure for either file; otherwise the schedule stays as it
  // was. A device, a pipe or a stream (see platform::NamesStream) is
  // written in place.
  kReplaceWhole,
};

// The open schedule file. Failures are recorded in the run's ErrorState and
// the row goes on with its next piece.
class ScheduleWriter {
 public:
  // Without a buffer (the desktop program's way) every piece of a line goes
  // to the file as soon as it is formed. With `buffer_size` bytes of buffer
  // the pieces are gathered and handed over in chunks: when the buffer is
  // full and at Close. A chunk that fails records its code as a piece would;
  // what was handed over before it stands.
  explicit ScheduleWriter(ErrorState& errors, std::size_t buffer_size = 0,
                          SchedulePlacement placement = SchedulePlacement::kInPlace)
      : errors_(errors), buffer_size_(buffer_size), placement_(placement) {}
  ~ScheduleWriter();
  ScheduleWriter(const ScheduleWriter&) = delete;
  ScheduleWriter& operator=(const ScheduleWriter&) = delete;

  // Opens the schedule at `path`: in place, creating it or emptying it; or
  // a new file to replace it whole. Returns 0, or the code of the failure
  // (55 when already open).
  int Open(std::string_view path);

  // Appends the row as one line of seven items, commas between, CR LF at the
  // end: the counter, the date in quotes, the game number, the two teams in
  // quotes, then the kind and the result.
  void WriteRow(const ScheduleRow& row);

  // Hands over what is buffered, ends the file after what was written and
  // releases it; a new file replaces the schedule now, or is discarded.
  void Close();

  bool IsOpen() const { return file_ != platform::kNoFile; }

  // True while the open schedule is written into a new file beside it.
  bool ReplacesWhole() const { return replacement_.replaces; }

  // True while that new file is to replace a schedule that was there.
  bool ReplacesExisting() const {
    return replacement_.replaces && replacement_.held_target != platform::kNoFile;
  }

 private:
  void WriteWholeNumber(std::int16_t value);
  void WriteNumber(long double value);
  void WriteText(std::string_view text);
  void WriteSeparator();
  void EndRow();
  bool WritePiece(std::string_view bytes);
  bool HandOver(std::string_view bytes);
  void HandOverBuffer();
  void CloseReplacement();
  int Fail(int code) { return errors_.Record(RunFile::kSchedule, code); }
  int Fail(platform::FileStatus status);

  ErrorState& errors_;
  const std::size_t buffer_size_;
  const SchedulePlacement placement_;
  platform::Replacement replacement_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
  platform::FileHandle file_ = platform::kNoFile;
  // A disk file takes part of a write only when the disk is full (61).
  bool disk_file_ = false;
  // The file is emptied at Open and ended at Close after what was written.
  bool ends_file_ = false;
};

}  // namespace velmarro
