#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error_state.h"
#include "core/platform/file_layer.h"

namespace velmarro {

// The seven values of one schedule line.
struct ScheduleRow {
  std::int16_t game_counter = 0;
  std::string date;
  long double game_number = 0;
  std::string visiting_team;
  std::string home_team;
  std::int16_t value6 = 2;
  std::int16_t value7 = 0;
};

// The open schedule file. Every piece of a line goes to the file as soon as
// it is formed; nothing is buffered. Failures are recorded in the run's
// ErrorState and the row goes on with its next piece.
class ScheduleWriter {
 public:
  explicit ScheduleWriter(ErrorState& errors) : errors_(errors) {}
  ~ScheduleWriter();
  ScheduleWriter(const ScheduleWriter&) = delete;
  ScheduleWriter& operator=(const ScheduleWriter&) = delete;

  // Opens the schedule at `path`, creating it or emptying it in place.
  void Open(std::string_view path);

  // Appends the row as one line: seven items, commas between, CR LF.
  void WriteRow(const ScheduleRow& row);

  void WriteWholeNumber(std::int16_t value);
  void WriteNumber(long double value);
  void WriteText(std::string_view text);
  void WriteSeparator();
  void EndRow();

  // Ends the file after what was written and releases it.
  void Close();

  bool IsOpen() const { return file_ != platform::kNoFile; }

 private:
  bool WritePiece(std::string_view bytes);
  void Fail(int code) { errors_.Record(RunFile::kSchedule, code); }

  ErrorState& errors_;
  platform::FileHandle file_ = platform::kNoFile;
  bool disk_file_ = false;
};

}  // namespace velmarro
