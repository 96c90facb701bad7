#pragma once

#include <filesystem>
#include <string>

// How a file's name, as the programs hold it, becomes a std::filesystem::path
// to take apart or put together, and back. A name is text in the system's
// own encoding for file names: any bytes but NUL and '/' between slashes on
// POSIX; on Windows the ANSI code page, which the ANSI calls take (UTF-8
// where the program's manifest is honoured, Windows 10 version 1903 on).
// std::filesystem's own conversions of narrow text on Windows (its bytes
// read as Latin-1 going in, written as UTF-8 coming out) agree with neither,
// so a name never passes through them: every path made from a name and
// every name made from a path goes through these two.
namespace velmarro::platform {

std::filesystem::path PathOfName(const std::string& name);

// On Windows a character the code page has no place for becomes '?', which no
// file's name holds: the name then reaches no file rather than another one.
std::string NameOfPath(const std::filesystem::path& path);

}  // namespace velmarro::platform
