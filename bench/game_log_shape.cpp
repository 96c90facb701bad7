/*
 * Makes benchmark game-log lines from nothing but a game's index, and predicts the sizes of the
 * pieces the schedule writer writes for each row. AppendGameLine seeds a Random with the index,
 * draws teams, scores and filler from it in a fixed order, and emits the fields through
 * LineBuilder, which puts commas between them and quotes the texts. RowPieceSizes uses the same
 * CounterOfGame, GameNumberText and IsTiedGameAt as the line maker, so the row it predicts always
 * matches the line for that index.
 */
#include "bench/game_log_shape.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace velmarro::bench {
namespace {

constexpr std::array<std::string_view, 30> kTeams = {
    "ANA", "ARI", "ATL", "BAL", "BOS", "CHA", "CHN", "CIN", "CLE", "COL",
    "DET", "HOU", "KCA", "LAN", "MIA", "MIL", "MIN", "NYA", "NYN", "OAK",
    "PHI", "PIT", "SDN", "SEA", "SFN", "SLN", "TBA", "TEX", "TOR", "WAS"};
constexpr std::array<std::string_view, 16> kFirstNames = {
    "Joe", "Chris", "Mike", "Angel", "Bill", "Dan", "Ted", "Jim",
    "Carlos", "Ron", "Lance", "Jose", "Tom", "Greg", "Alfonso", "Hunter"};
constexpr std::array<std::string_view, 16> kLastNames = {
    "West", "Guccione", "Hernandez", "Miller", "Bellino", "Barrett", "Wolf",
    "Iassogna", "Torres", "Kulpa", "Marquez", "Reynolds", "Cuzzi", "Gibson",
    "Wendelstedt", "Tumpane"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Mon", "Tue", "Wed", "Thu",
                                                      "Fri", "Sat", "Sun"};
// Leap years are ignored: February always has 28 days in DateText.
constexpr std::array<int, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A small deterministic generator (splitmix64), seeded by the game's index.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // Each call steps the state by a fixed amount and mixes it, so the same seed always yields the
  // same sequence.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A bound of 0 would divide by zero. Every caller passes a constant bound of at least 2.
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

 private:
  std::uint64_t state_;
};

class LineBuilder {
 public:
  // Keeps a reference to the caller's string. first_ leaves out the comma before the first field,
  // so each line needs its own builder.
  explicit LineBuilder(std::string* out) : out_(*out) {}
  void Text(std::string_view text) {
    Separate();
    out_ += '"';
    out_ += text;
    out_ += '"';
  }
  void Number(std::uint64_t value) {
    Separate();
    char digits[24];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void EndLine() { out_ += "\r\n"; }

 private:
  void Separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string& out_;
  bool first_ = true;
};

struct Person {
  std::string id;
  std::string name;
};

Person MakePerson(Random& random) {
  std::string_view first = kFirstNames[random.Below(kFirstNames.size())];
  std::string_view last = kLastNames[random.Below(kLastNames.size())];
  Person person;
  // substr tolerates names shorter than four letters, so an id is at most 4 + 1 + 3 = 8
  // characters.
  person.id.append(last.substr(0, 4));
  person.id.append(first.substr(0, 1));
  person.id.append(random.Below(2) ? "001" : "901");
  // Setting bit 0x20 lowercases ASCII capitals and leaves the digits unchanged, since '0' to '9'
  // already have that bit set.
  for (char& c : person.id) c = static_cast<char>(c | 0x20);
  person.name.append(first).append(" ").append(last);
  return person;
}

void AddPerson(LineBuilder& line, Random& random) {
  Person person = MakePerson(random);
  line.Text(person.id);
  line.Text(person.name);
}

std::int16_t CounterOfGame(std::uint64_t index) {
  // Wraps the way the converter's 16-bit counter does, and tied games are counted too. For
  // example, index 32767 gives 32768, which becomes -32768.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(index + 1));
}

std::string GameNumberText(std::uint64_t index) {
  // Almost every game gets "0", while indices 5 and 6 modulo 97 get "1" and "2". Every text is 1
  // byte, which RowPieceSizes relies on.
  switch (index % 97) {
    case 5: return "1";
    case 6: return "2";
    default: return "0";
  }
}

// yyyymmdd of the game: seasons of kSeasonGames games from late March,
// going back one year per season.
std::string DateText(std::uint64_t index) {
  const auto year = static_cast<int>(2019 - index / kSeasonGames);
  // The day runs from 86 to 86 + 2429 × 183 / 2430 = 268, so the loop stops well before December.
  // For index 0, day 86 passes January's 31 and February's 28, leaving 27 in the third month,
  // which prints as month 3, day 28.
  int day_of_year = 86 + static_cast<int>((index % kSeasonGames) * 183 / kSeasonGames);
  int month = 0;
  while (day_of_year >= kMonthDays[static_cast<std::size_t>(month)]) {
    day_of_year -= kMonthDays[static_cast<std::size_t>(month)];
    ++month;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month + 1, day_of_year + 1);
  return text;
}

}  // namespace

void AppendGameLine(std::uint64_t index, std::string* out) {
  Random random(index);
  LineBuilder line(out);
  const std::size_t visitor = random.Below(kTeams.size());
  // Adding 1 to 29 before taking the remainder means the home team is never the visitor.
  const std::size_t home = (visitor + 1 + random.Below(kTeams.size() - 1)) % kTeams.size();
  std::uint64_t visiting_score = random.Below(12);
  std::uint64_t home_score = random.Below(12);
  // Equal scores happen only where IsTiedGameAt says so. Otherwise RowPieceSizes would predict a
  // row for a game the converter skips.
  if (IsTiedGameAt(index)) {
    home_score = visiting_score;
  } else if (home_score == visiting_score) {
    ++home_score;
  }

  line.Text(DateText(index));
  line.Text(GameNumberText(index));
  line.Text(kWeekdays[index % kWeekdays.size()]);
  line.Text(kTeams[visitor]);
  line.Text(visitor < 15 ? "AL" : "NL");
  line.Number(1 + index % 162);
  line.Text(kTeams[home]);
  line.Text(home < 15 ? "AL" : "NL");
  line.Number(1 + index % 162);
  line.Number(visiting_score);
  line.Number(home_score);
  line.Number(51 + random.Below(7));
  line.Text(random.Below(3) ? "N" : "D");
  line.Text("");
  line.Text("");
  line.Text("");
  line.Text(std::string(kTeams[home]) + "03");
  line.Number(8000 + random.Below(45000));
  line.Number(150 + random.Below(90));
  line.Text("010000200");
  line.Text(home_score > visiting_score ? "00100500x" : "001005000");
  // Offense, pitching and defense of both teams.
  for (int team = 0; team < 2; ++team) {
    // There are 28 numbers per team: the first three are below 40, the rest below 12. Changing the
    // count or the order of the draws changes every later field, but no row piece.
    for (int stat = 0; stat < 17 + 5 + 6; ++stat) line.Number(random.Below(stat < 3 ? 40 : 12));
  }
  // Four umpires are drawn; the last two slots are an empty id and "(none)". With the 21 fields
  // above and the people below, a line has 161 fields.
  for (int umpire = 0; umpire < 6; ++umpire) {
    if (umpire < 4) {
      AddPerson(line, random);
    } else {
      line.Text("");
      line.Text("(none)");
    }
  }
  for (int person = 0; person < 2 + 3 + 1 + 2; ++person) AddPerson(line, random);
  for (int team = 0; team < 2; ++team) {
    for (int batter = 1; batter <= 9; ++batter) {
      AddPerson(line, random);
      line.Number(static_cast<std::uint64_t>(batter));
    }
  }
  line.Text("");
  line.Text("Y");
  line.EndLine();
}

int RowPieceSizes(std::uint64_t index, std::uint32_t sizes[20]) {
  if (IsTiedGameAt(index)) return 0;
  char digits[8];
  // A counter has at most six characters, as in "-32768", so the 8 bytes are enough.
  const char* end = std::to_chars(digits, digits + sizeof digits, CounterOfGame(index)).ptr;
  const auto counter = static_cast<std::uint32_t>(end - digits);
  const auto number = static_cast<std::uint32_t>(GameNumberText(index).size());
  // counter , "date" , number , "visitor" , "home" , 2 , 0 CR LF
  const std::uint32_t pieces[20] = {counter, 1, 1, 10, 1, 1, number, 1, 1, 3,
                                    1,       1, 1, 3,  1, 1, 1,      1, 1, 2};
  std::copy(std::begin(pieces), std::end(pieces), sizes);
  return 20;
}

}  // namespace velmarro::bench
