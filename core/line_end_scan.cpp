#include "core/line_end_scan.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmarro {
namespace {

constexpr std::size_t kChunk = 64;

// One bit per byte of a 64-byte chunk, bit 0 for its first byte.
struct ChunkMasks {
  std::uint64_t quote;
  std::uint64_t comma;
  std::uint64_t line_end;  // CR or LF
  std::uint64_t carriage_return;
  std::uint64_t end_of_data;
};

#if defined(__SSE2__)
std::uint64_t BytesEqual(const __m128i (&parts)[4], char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  std::uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    const auto bits =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts[part], wanted)));
    mask |= std::uint64_t{bits} << (16 * part);
  }
  return mask;
}

ChunkMasks Classify(const std::uint8_t* chunk) {
  __m128i parts[4];
  for (int part = 0; part < 4; ++part) {
    parts[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part));
  }
  const std::uint64_t carriage_return = BytesEqual(parts, '\r');
  return {BytesEqual(parts, '"'), BytesEqual(parts, ','), carriage_return | BytesEqual(parts, '\n'),
          carriage_return, BytesEqual(parts, 0x1A)};
}
#else
ChunkMasks Classify(const std::uint8_t* chunk) {
  ChunkMasks masks{};
  for (std::size_t i = 0; i < kChunk; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (chunk[i]) {
      case '"': masks.quote |= bit; break;
      case ',': masks.comma |= bit; break;
      case '\r':
        masks.carriage_return |= bit;
        masks.line_end |= bit;
        break;
      case '\n': masks.line_end |= bit; break;
      case 0x1A: masks.end_of_data |= bit; break;
      default: break;
    }
  }
  return masks;
}
#endif

// Bit i is set when an odd number of the bits 0 to i are set.
std::uint64_t PrefixParity(std::uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// A scan that stops at `resume` has passed over the fields ended by the
// commas outside quotes before it. Stops are rare, so they are counted only
// then, byte by byte over a stretch known to follow the fast rules.
LineEndScan Stopped(const std::uint8_t* begin, const std::uint8_t* resume) {
  std::size_t fields = 0;
  bool inside_quotes = false;
  for (const std::uint8_t* at = begin; at != resume; ++at) {
    if (*at == '"') inside_quotes = !inside_quotes;
    if (*at == ',' && !inside_quotes) ++fields;
  }
  return {resume, false, fields};
}

// The bits 0 to `bit`.
std::uint64_t UpTo(int bit) {
  return bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1;
}

}  // namespace

LineEndScan ScanForLineEnd(const std::uint8_t* begin, const std::uint8_t* end) {
  const std::uint8_t* field_start = begin;
  // What the chunk inherits from the bytes before it.
  bool inside_quotes = false;
  bool starts_field = true;
  bool follows_closing_quote = false;

  for (const std::uint8_t* chunk = begin; chunk < end; chunk += kChunk) {
    const auto count = static_cast<int>(std::min<std::size_t>(kChunk, end - chunk));
    std::uint8_t padded[kChunk];
    const std::uint8_t* bytes = chunk;
    if (count < static_cast<int>(kChunk)) {
      // Zero bytes play no part in the grammar's structure.
      std::memset(padded, 0, sizeof padded);
      std::memcpy(padded, chunk, static_cast<std::size_t>(count));
      bytes = padded;
    }
    const std::uint64_t valid = UpTo(count - 1);
    const ChunkMasks masks = Classify(bytes);

    // Set for an opening quote and the text after it, clear for a closing
    // quote and everything outside quotes.
    const std::uint64_t quoted =
        PrefixParity(masks.quote) ^ (inside_quotes ? ~std::uint64_t{0} : 0);
    const std::uint64_t outside = ~quoted & ~masks.quote;
    const std::uint64_t commas = masks.comma & outside;
    const std::uint64_t line_ends = masks.line_end & outside & valid;
    const std::uint64_t field_starts = (commas << 1) | (starts_field ? 1 : 0);
    const std::uint64_t opening = masks.quote & quoted;
    const std::uint64_t closing = masks.quote & ~quoted;
    const std::uint64_t delimiters = commas | line_ends;
    // Whatever the fast rules do not cover; the field rules take it from its
    // field's start. A closing quote in the chunk's last byte is judged with
    // the next chunk.
    std::uint64_t unusual = (opening & ~field_starts) |
                            (closing & ~(delimiters >> 1) & ~(std::uint64_t{1} << 63)) |
                            (masks.end_of_data & outside);
    if (follows_closing_quote && (delimiters & 1) == 0) unusual |= 1;
    unusual &= valid;

    const std::uint64_t first_unusual = unusual & -unusual;
    const std::uint64_t line_ends_first = line_ends & (first_unusual - 1);
    // The last field start up to `bit`.
    auto field_start_up_to = [&](int bit) {
      const std::uint64_t starts = field_starts & UpTo(bit);
      return starts == 0 ? field_start : chunk + (63 - std::countl_zero(starts));
    };

    if (line_ends_first != 0) {
      const int at = std::countr_zero(line_ends_first);
      const std::uint8_t* after = chunk + at + 1;
      if ((masks.carriage_return >> at) & 1) {
        // Whether an LF follows is for the next bytes to say.
        if (after == end) return Stopped(begin, field_start_up_to(at));
        if (*after == '\n') ++after;
      }
      return {after, true, 0};
    }
    if (unusual != 0) return Stopped(begin, field_start_up_to(std::countr_zero(unusual)));

    field_start = field_start_up_to(count - 1);
    starts_field = (commas >> (count - 1)) & 1;
    if (starts_field) field_start = chunk + count;
    inside_quotes = (quoted >> 63) & 1;
    follows_closing_quote = (closing >> 63) & 1;
  }
  return Stopped(begin, field_start);
}

}  // namespace velmarro
