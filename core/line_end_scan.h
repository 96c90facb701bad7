#pragma once

#include <cstddef>
#include <cstdint>

namespace velmarro {

// Where a pass over the rest of a line stopped.
struct LineEndScan {
  // Past the line end when `line_ended`; otherwise the start of a field, from
  // which the field rules go on.
  const std::uint8_t* resume;
  bool line_ended;
  // The fields passed over before `resume` when the line did not end.
  std::size_t fields_passed;
};

// Passes over the fields in [begin, end), which starts at a field's start,
// looking for the end of their line: a CR (with the LF after it) or an LF
// outside quotes. It looks at 64 bytes at a time and is exact for the shapes
// game logs are made of: bare fields, and quoted fields that open right at a
// field's start and close right before a comma or the line end. At anything
// else (a quote inside a bare field, blanks around a quoted field, an
// end-of-data mark, a CR as the last byte, the end of the bytes) it stops at
// the last field start before it, which may be `begin` itself.
LineEndScan ScanForLineEnd(const std::uint8_t* begin, const std::uint8_t* end);

}  // namespace velmarro
