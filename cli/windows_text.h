#pragma once

// What velmarro-convert takes from Windows as text and gives back: its
// arguments, in the ANSI code page as the file calls take them, and its
// messages, shown in a console as the characters they are.

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace velmarro {

// When Windows could not give one of `args` in the ANSI code page (a system
// that ignores the program's UTF-8 manifest, and a name with letters outside
// its code page), a sentence saying so: the argument arrives with question
// marks or other letters in their place, another name, and is never used.
std::optional<std::wstring> ArgumentLostInCodePage(const std::vector<std::string>& args);

// Standard error for messages: to a console as characters (the bytes read in
// the ANSI code page), whatever the console's own code page, which is left as
// it is; redirected, the bytes as they are. Whole lines go out at a time.
class MessageBuffer final : public std::streambuf {
 public:
  MessageBuffer();
  ~MessageBuffer() override;

  // Writes `text` to the console, or as bytes in the ANSI code page.
  static void WriteText(const std::wstring& text);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void WriteLines(bool all);

  std::string pending_;
  bool console_ = false;
};

}  // namespace velmarro
