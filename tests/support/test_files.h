#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmarro::test_support {

// A fresh folder for one test, removed with everything in it afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of `name` inside the folder.
  std::string Path(std::string_view name) const;

 private:
  std::filesystem::path dir_;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The names of what `folder` holds.
std::set<std::string> NamesIn(const std::string& folder);

// One game-log line of `fields.size()` fields joined by commas, ended by
// `line_end`. Fields are written as given, quotes included.
std::string JoinLine(const std::vector<std::string>& fields, std::string_view line_end = "\r\n");

// One game as a current Retrosheet game log writes it: 161 fields, texts in
// quotes, scores bare, the acquisition flag "Y" last.
struct Game {
  std::string date;
  std::string number;
  std::string visitor;
  std::string home;
  std::string visitor_score;
  std::string home_score;
};
std::vector<std::string> RetrosheetFields(const Game& game);

}  // namespace velmarro::test_support
