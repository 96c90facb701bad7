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

// The values of one schedule line that differ from game to game.
struct ScheduleRow {
  std::int16_t game_counter = 0;
  std::string date;
  long double game_number = 0;
  std::string visiting_team;
  std::string home_team;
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
  explicit ScheduleWriter(ErrorState& errors, std::size_t buffer_size = 0)
      : errors_(errors), buffer_size_(buffer_size) {}
  ~ScheduleWriter();
  ScheduleWriter(const ScheduleWriter&) = delete;
  ScheduleWriter& operator=(const ScheduleWriter&) = delete;

  // Opens the schedule at `path`, creating it or emptying it in place.
  // Returns 0, or the code of the failure (55 when already open).
  int Open(std::string_view path);

  // Appends the row as one line of seven items, commas between, CR LF at the
  // end: the counter, the date in quotes, the game number, the two teams in
  // quotes, then the kind and the result.
  void WriteRow(const ScheduleRow& row);

  // Hands over what is buffered, ends the file after what was written and
  // releases it.
  void Close();

  bool IsOpen() const { return file_ != platform::kNoFile; }

 private:
  void WriteWholeNumber(std::int16_t value);
  void WriteNumber(long double value);
  void WriteText(std::string_view text);
  void WriteSeparator();
  void EndRow();
  bool WritePiece(std::string_view bytes);
  bool HandOver(std::string_view bytes);
  void HandOverBuffer();
  int Fail(int code) { return errors_.Record(RunFile::kSchedule, code); }

  ErrorState& errors_;
  const std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;
  platform::FileHandle file_ = platform::kNoFile;
  bool disk_file_ = false;
};

}  // namespace velmarro
