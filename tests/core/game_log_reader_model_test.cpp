// The reader against a plain model of the same rules that reads a whole text
// in memory, one byte at a time: on random game logs both must give the same
// records, whatever the block size and whichever fields are kept. This
// catches what the block-by-block reading could get wrong at a block's edge
// and on its shortcuts for common fields and for the rest of a line.

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/game_log_reader.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

class ModelReader {
 public:
  explicit ModelReader(std::string input) : in_(std::move(input)) {}

  bool AtEnd() const { return pos_ >= in_.size() || in_[pos_] == '\x1A'; }

  GameLogRecord Record() {
    GameLogRecord record;
    for (std::string& text : record) {
      auto [field, ends_line] = Field();
      text = field;
      if (ends_line) return record;
    }
    while (!AtEnd() && !Field().second) {
    }
    return record;
  }

 private:
  bool More() const { return pos_ < in_.size(); }

  // A field and whether it ended its line.
  std::pair<std::string, bool> Field() {
    while (More() && in_[pos_] == ' ') ++pos_;
    if (!More() || in_[pos_] == '\x1A') return {"", false};
    std::string text;
    if (in_[pos_] == '"') {
      ++pos_;
      while (More() && in_[pos_] != '"') text += in_[pos_++];
      if (!More()) return {text, false};
      ++pos_;
      while (More()) {
        const char c = in_[pos_];
        if (c == ' ' || c == '\t') {
          ++pos_;
        } else if (c == ',') {
          ++pos_;
          return {text, false};
        } else if (c == '\n') {
          ++pos_;
          return {text, true};
        } else if (c == '\r') {
          ++pos_;
          if (More() && in_[pos_] == '\n') ++pos_;
          return {text, true};
        } else {
          break;
        }
      }
      return {text, false};
    }
    while (More() && in_[pos_] != '\x1A') {
      const char c = in_[pos_++];
      if (c == ',') break;
      if (c == '\n') return {text, true};
      if (c == '\r') {
        if (More() && in_[pos_] == '\n') ++pos_;
        return {text, true};
      }
      if (c != '\t') text += c;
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
      switch (pick(7)) {
        case 0: break;
        case 1: log += std::to_string(pick(1000)); break;
        case 2: log += "\"T" + std::string(static_cast<std::size_t>(pick(4)), 'x') + "\""; break;
        case 3: log += std::string(static_cast<std::size_t>(pick(3)), ' ') + "\"q\"  "; break;
        case 4: log += std::string(static_cast<std::size_t>(pick(200)), 'L'); break;
        case 5:
          log += '"';
          // Quoted text holding delimiters and line ends.
          for (int i = pick(6); i >= 0; --i) {
            const char c = noise[pick(11)];
            log += c == '"' ? 'Q' : c;
          }
          log += '"';
          break;
        default:
          for (int i = pick(4); i >= 0; --i) log += noise[pick(pick(8) == 0 ? 11 : 8)];
      }
    }
    log += line_ends[pick(4)];
  }
  return log;
}

// The fields the conversion keeps, and a selection that keeps one field only.
FieldSelection Kept(std::initializer_list<std::size_t> numbers) {
  FieldSelection keep;
  for (std::size_t number : numbers) keep.set(number - 1);
  return keep;
}

struct ModelCase {
  std::uint32_t block_size;
  FieldSelection keep;
  const char* keep_name;
};

class GameLogReaderModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(GameLogReaderModel, RecordsMatchThePlainModel) {
  const ModelCase& c = GetParam();
  std::mt19937 random(20261212);
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  GameLogRecord record;
  for (int run = 0; run < 150; ++run) {
    const std::string log = RandomGameLog(random);
    WriteFile(path, log);
    ErrorState errors;
    GameLogReader reader(errors, c.block_size);
    ASSERT_EQ(reader.Open(path), 0);
    ModelReader model(log);
    for (int number = 0;; ++number) {
      ASSERT_EQ(reader.AtEnd(), model.AtEnd()) << "run " << run << " record " << number;
      if (model.AtEnd()) break;
      GameLogRecord expected = model.Record();
      for (std::size_t field = 0; field < kFieldsPerRecord; ++field) {
        if (!c.keep[field]) expected[field].clear();
      }
      reader.ReadRecord(record, c.keep);
      ASSERT_EQ(record, expected) << "run " << run << " record " << number;
    }
  }
}

std::vector<ModelCase> ModelCases() {
  const std::pair<FieldSelection, const char*> selections[] = {
      {FieldSelection().set(), "AllFields"},
      {Kept({1, 2, 4, 7, 10, 11}), "ConversionFields"},
      {Kept({3}), "FieldThree"},
  };
  std::vector<ModelCase> cases;
  for (std::uint32_t block_size : {1u, 2u, 127u, 128u, 129u, 4096u, 65536u}) {
    for (const auto& [keep, name] : selections) cases.push_back({block_size, keep, name});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, GameLogReaderModel, ::testing::ValuesIn(ModelCases()),
                         [](const auto& info) {
                           return "Block" + std::to_string(info.param.block_size) +
                                  info.param.keep_name;
                         });

}  // namespace
}  // namespace velmarro
