/*
 * Helpers for tests that work on real files. TempDir makes a fresh folder under the system's
 * temporary one and deletes it with its contents. WriteFile and ReadFile move raw bytes and throw
 * std::runtime_error when the file cannot be opened or written. JoinLine and RetrosheetFields
 * build game-log lines.
 */
#include "tests/support/test_files.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace velmarro::test_support {

TempDir::TempDir() {
  static std::atomic<unsigned> serial{0};
  std::random_device random;
  // A random number plus a counter shared by the whole process keeps two folders made in one run
  // apart, even if the random numbers repeat.
  dir_ = std::filesystem::temp_directory_path() /
         ("velmarro-test-" + std::to_string(random()) + "-" + std::to_string(serial++));
  std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ignored);
}

std::string TempDir::Path(std::string_view name) const { return (dir_ / name).string(); }

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read test file " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string JoinLine(const std::vector<std::string>& fields, std::string_view line_end) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Commas go only between fields, so an empty list gives just the line end.
    if (i > 0) line += ',';
    line += fields[i];
  }
  line += line_end;
  return line;
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::vector<std::string> RetrosheetFields(const Game& game) {
  auto quoted = [](const std::string& text) {
    std::string field = "\"";
    field += text;
    field += '"';
    return field;
  };
  std::vector<std::string> fields = {
      quoted(game.date), quoted(game.number), quoted("Wed"), quoted(game.visitor),
      quoted("AL"),      "1",                 quoted(game.home), quoted("AL"),
      "1",               game.visitor_score, game.home_score, "54"};
  // Line scores, statistics, umpires, managers, pitchers and line-ups: bare
  // numbers and quoted texts, as the game log has them.
  while (fields.size() < 160) {
    // Filler is chosen by index: 12 becomes "x12" and 13 becomes 13. With "Y" added after, the
    // line has 161 fields.
    fields.push_back(fields.size() % 3 == 0 ? quoted("x" + std::to_string(fields.size()))
                                            : std::to_string(fields.size()));
  }
  fields.push_back(quoted("Y"));
  return fields;
}

}  // namespace velmarro::test_support
