// Micro-benchmarks of the conversion's parts: the reader over a
// Retrosheet-shaped season, the two number rules over typical and nasty
// game-number texts, and the conversion per game. The reader works on files
// only, so the season is written to /tmp once.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_log_shape.h"
#include "core/error_state.h"
#include "core/game_conversion.h"
#include "core/game_log_reader.h"
#include "core/number_rules.h"
#include "core/schedule_writer.h"

namespace {

using namespace velmarro;

// A season written to /tmp for the length of the process.
class SeasonFile {
 public:
  // The process id in the name keeps benchmark runs that happen at the same time from sharing one
  // file. The whole season is built in memory first, and its byte count is kept for the throughput
  // reports.
  SeasonFile() : path_("/tmp/velmarro-bench-season-" + std::to_string(::getpid()) + ".txt") {
    std::string bytes;
    for (std::uint64_t game = 0; game < bench::kSeasonGames; ++game) {
      bench::AppendGameLine(game, &bytes);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any reader opens it.
    std::ofstream(path_, std::ios::binary) << bytes;
    size_ = bytes.size();
  }
  // Also removes the schedule that ConvertGamesPerGame writes beside the season, at SchedulePath.
  ~SeasonFile() {
    std::remove(path_.c_str());
    std::remove(SchedulePath().c_str());
  }
  const std::string& Path() const { return path_; }
  std::string SchedulePath() const { return path_ + ".csv"; }
  std::size_t Size() const { return size_; }

 private:
  std::string path_;
  std::size_t size_ = 0;
};

// The season is built on the first call and destroyed at process exit, and its destructor removes
// both files. The number-rule benchmarks never call this, so running only them writes nothing to
// /tmp.
const SeasonFile& Season() {
  static const SeasonFile season;
  return season;
}

// Each iteration reads the whole file field by field with a fresh reader. Passing the running byte
// sum to DoNotOptimize keeps the reads from being discarded.
void ReadField(benchmark::State& state) {
  std::size_t field_bytes = 0;
  for (auto _ : state) {
    ErrorState errors;
    GameLogReader reader(errors);
    reader.Open(Season().Path());
    while (!reader.AtEnd()) field_bytes += reader.ReadField().size();
    reader.Close();
  }
  benchmark::DoNotOptimize(field_bytes);
  // Throughput counts the file's bytes, not the field bytes, since quotes and separators are not
  // part of any field.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Season().Size()));
}
BENCHMARK(ReadField)->Unit(benchmark::kMillisecond);

// Each iteration writes the whole schedule again over the previous one. Items are the schedule
// lines written, so tied games are not counted.
void ConvertGamesPerGame(benchmark::State& state) {
  std::uint64_t games = 0;
  for (auto _ : state) {
    ErrorState errors;
    GameLogReader reader(errors);
    ScheduleWriter writer(errors);
    reader.Open(Season().Path());
    writer.Open(Season().SchedulePath());
    games += ConvertGames(reader, writer).lines;
    writer.Close();
    reader.Close();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(games));
}
BENCHMARK(ConvertGamesPerGame)->Unit(benchmark::kMillisecond);

// Game-number texts: what game logs hold, then what a damaged or hostile one
// might.
const std::vector<std::pair<std::string, std::string>>& GameNumberTexts() {
  static const std::vector<std::pair<std::string, std::string>> texts = {
      {"zero", "0"},
      {"two", "2"},
      {"empty", ""},
      {"decimal", "1.50"},
      {"blanks_first", " \t\n2"},
      {"exponent", "1E20"},
      {"long_fraction", "3.14159265358979323846"},
      {"tiny", "0.0000000000000012"},
      {"huge_exponent", "1E70000"},
      {"radix", "&HFFFFFFFF&&"},
      {"300_digits", std::string(300, '9')},
  };
  return texts;
}

const std::vector<std::pair<std::string, long double>>& Numbers() {
  static const std::vector<std::pair<std::string, long double>> numbers = {
      {"zero", 0.0L},
      {"two", 2.0L},
      {"one_and_a_half", 1.5L},
      {"counter", -32768.0L},
      {"pi", 3.14159265358979323846L},
      {"tiny", 1.2e-15L},
      {"two_to_127", 170141183460469231731687303715884105728.0L},
      {"extreme", 1e-4900L},
  };
  return numbers;
}

// The benchmarks are registered at run time, one per text or number, under names such as
// NumericValueOfText/huge_exponent. Each lambda keeps its own copy of its text or value.
void RegisterNumberRules() {
  for (const auto& [name, text] : GameNumberTexts()) {
    benchmark::RegisterBenchmark(("NumericValueOfText/" + name).c_str(),
                                 [text = text](benchmark::State& state) {
                                   for (auto _ : state) {
                                     benchmark::DoNotOptimize(NumericValueOfText(text));
                                   }
                                 });
  }
  for (const auto& [name, value] : Numbers()) {
    benchmark::RegisterBenchmark(("NumberText/" + name).c_str(),
                                 [value = value](benchmark::State& state) {
                                   for (auto _ : state) {
                                     benchmark::DoNotOptimize(NumberText(value, 15));
                                   }
                                 });
  }
}

}  // namespace

// Registration has to happen before RunSpecifiedBenchmarks so that filters can select the
// number-rule benchmarks. An argument the library does not recognise ends the run with 1.
int main(int argc, char** argv) {
  RegisterNumberRules();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
