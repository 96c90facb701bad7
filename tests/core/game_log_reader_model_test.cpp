// The reader against a plain model of the same rules that reads a whole text
// in memory, one byte at a time: on random game logs both must give the same
// records, whatever the block size and whichever fields are kept. This
// catches what the block-by-block reading could get wrong at a block's edge,
// on its shortcuts for common fields and for the rest of a line, and with a
// byte-order mark that a small block holds only part of.

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/game_log_reader.h"
#include "tests/support/test_files.h"

namespace velmarro {
namespace {

using namespace velmarro::test_support;

const std::string kByteOrderMark = "\xEF\xBB\xBF";

class ModelReader {
 public:
  explicit ModelReader(std::string input)
      : in_(std::move(input)), pos_(in_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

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
  std::size_t pos_;
};

// A game log with lines of any length and fields of every kind, noise included.
std::string RandomGameLog(std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char noise[] = {'a', '7', ',', '"', ' ', '\t', '\r', '\n', '\x1A', '\0', '\xFF'};
  const char* line_ends[] = {"\r\n", "\n", "\r", ""};
  const char* openings[] = {"", "", "\xEF\xBB\xBF", "\xEF", "\xEF\xBB",
                           "\xEF\xBB\xBF\xEF\xBB\xBF"};
  std::string log = openings[pick(6)];
  for (int line = pick(6); line >= 0; --line) {
    const int fields = pick(4) == 0 ? 1 + pick(20) : 150 + pick(20);
    for (int field = 0; field < fields; ++field) {
      if (field > 0) log += pick(40) == 0 ? " " : ",";
      switch (pick(8)) {
        case 0: break;
        case 1: log += std::to_string(pick(1000)); break;
        case 2: log += "\"T" + std::string(static_cast<std::size_t>(pick(4)), 'x') + "\""; break;
        case 3: log += std::string(static_cast<std::size_t>(pick(3)), ' ') + "\"q\"  "; break;
        case 4: log += std::string(static_cast<std::size_t>(pick(200)), 'L'); break;
        case 5: log += kByteOrderMark; break;
        case 6:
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

// Short game logs that end in or right after a byte-order mark, or hold one
// where it is text, which random logs seldom are.
const char* const kMarkEdgeLogs[] = {
    "\xEF",
    "\xEF\xBB",
    "\xEF\xBB\xBF",
    "\xEF\xBB\xBF\xEF",
    "\xEF\xBBx,y",
    "\xEF\xBF\xBB,z",
    "\xEF\xBB\xBF\x1A",
    "\xEF\xBB\xBF\r\n",
    "\xEF\xBB\xBF\"q\",1\r\n\xEF\xBB\xBF\"r\",2",
    " \xEF\xBB\xBF,a",
};

std::vector<std::string> GameLogsToCompare() {
  std::vector<std::string> logs(std::begin(kMarkEdgeLogs), std::end(kMarkEdgeLogs));
  std::mt19937 random(20261212);
  for (int run = 0; run < 150; ++run) logs.push_back(RandomGameLog(random));
  return logs;
}

TEST_P(GameLogReaderModel, RecordsMatchThePlainModel) {
  const ModelCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("GL.TXT");
  GameLogRecord record;
  const std::vector<std::string> logs = GameLogsToCompare();
  for (std::size_t run = 0; run < logs.size(); ++run) {
    const std::string& log = logs[run];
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
