#pragma once

#include <cstdint>
#include <string>

// The shape of the game logs the benchmarks read: a current Retrosheet
// layout of 161 fields per line, texts quoted, numbers bare, CR LF line ends.
// Every game is made from its index alone, so the files are the same on every
// machine and a program can know a game's row without reading the file.
namespace velmarro::bench {

inline constexpr std::uint64_t kSeasonGames = 2430;

// One game in this many has equal scores and gets no schedule row.
inline constexpr std::uint64_t kTieEvery = 401;

inline bool IsTiedGameAt(std::uint64_t index) { return index % kTieEvery == kTieEvery - 1; }

// Appends the line of game `index` (counted from 0), CR LF included.
void AppendGameLine(std::uint64_t index, std::string* out);

// The sizes of the pieces the schedule writer writes for the row of game
// `index`, in order; 0 for a tied game, which gets no row. Returns the count.
int RowPieceSizes(std::uint64_t index, std::uint32_t sizes[20]);

}  // namespace velmarro::bench
