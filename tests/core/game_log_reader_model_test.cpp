// The reader against a plain model of the same rules that reads a whole text
// in memory, one byte at a time: on random game logs both must give the same
// records. This catches what the block-by-block reading could get wrong at a
// block's edge and on its shortcuts for common fields.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/game_log_reader.h"
#include "tests/core/test_files.h"

namespace velmarro {
namespace {

class ModelReader {
 public:
  explicit ModelReader(std::string input) : in_(std::move(input)) {}

  bool AtEnd() const { return pos_ >= in_.size() || in_[pos_] == '\x1A'; }

  GameLogRecord Record() {
    GameLogRecord record;
    for (std::string& text : record) {
      auto [field, ends_line] = Field(false);
      text = field;
      if (ends_line) return record;
    }
    while (!AtEnd() && !Field(true).second) {
    }
    return record;
  }

 private:
  bool More() const { return pos_ < in_.size(); }

  // A field and whether it ended its line.
  std::pair<std::string, bool> Field(bool dropping) {
    while (More() && in_[pos_] == ' ') ++pos_;
    if (!More() || in_[pos_] == '\x1A') return {"", false};
    std::string text;
    if (in_[pos_] == '"') {
      ++pos_;
      while (More() && in_[pos_] != '"') text += in_[pos_++];
      if (!More()) return {text, false};
      ++pos_;
      bool passed_line_feed = false;
      while (More()) {
        const char c = in_[pos_];
        if (c == '\n') {
          ++pos_;
          if (dropping) return {text, true};
          passed_line_feed = true;
        } else if (c == ' ' || c == '\t') {
          ++pos_;
        } else if (c == ',') {
          ++pos_;
          return {text, false};
        } else if (c == '\r') {
          ++pos_;
          if (More() && in_[pos_] == '\n') ++pos_;
          return {text, true};
        } else {
          break;
        }
      }
      return {text, passed_line_feed};
    }
    while (More() && in_[pos_] != '\x1A') {
      const char c = in_[pos_++];
      if (c == ',') break;
      if (c == '\r') {
        if (More() && in_[pos_] == '\n') ++pos_;
        return {text, true};
      }
      if (c == '\n' && dropping) return {text, true};
      if (c != '\n' && c != '\t') text += c;
    }
    return {text, false};
  }

  std::string in_;
  std::size_t pos_ = 0;
};

// A game log with lines of any length and fields of every kind, noise included.
std::string RandomGameLog(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char noise[] = {'a', '7', ',', '"', ' ', '\t', '\r', '\n', '\x1A', '\0', '\xFF'};
  const char* line_ends[] = {"\r\n", "\n", "\r", ""};
  std::string log;
  for (int line = pick(6); line >= 0; --line) {
    const int fields = pick(4) == 0 ? 1 + pick(20) : 150 + pick(20);
    for (int field = 0; field < fields; ++field) {
      if (field > 0) log += pick(40) == 0 ? " " : ",";
      switch (pick(6)) {
        case 0: break;
        case 1: log += std::to_string(pick(1000)); break;
        case 2: log += "\"T" + std::string(static_cast<std::size_t>(pick(4)), 'x') + "\""; break;
        case 3: log += std::string(static_cast<std::size_t>(pick(3)), ' ') + "\"q\"  "; break;
        case 4: log += std::string(static_cast<std::size_t>(pick(200)), 'L'); break;
        default:
          for (int i = pick(4); i >= 0; --i) log += noise[pick(pick(8) == 0 ? 11 : 8)];
      }
    }
    log += line_ends[pick(4)];
  }
  return log;
}

TEST(GameLogReaderModel, RecordsMatchThePlainModel) {
  std::mt19937 random(20261212);
  testing::TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  for (int run = 0; run < 400; ++run) {
    const std::string log = RandomGameLog(random);
    testing::WriteFile(path, log);
    ErrorState errors;
    GameLogReader reader(errors);
    ASSERT_EQ(reader.Open(path), 0);
    ModelReader model(log);
    for (int record = 0;; ++record) {
      ASSERT_EQ(reader.AtEnd(), model.AtEnd()) << "run " << run << " record " << record;
      if (model.AtEnd()) break;
      ASSERT_EQ(reader.ReadRecord(), model.Record()) << "run " << run << " record " << record;
    }
  }
}

}  // namespace
}  // namespace velmarro
