// The holder's name of the high score: exactly three characters of UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvz {

constexpr int kHighNameLength = 3;
constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Turns a byte stream into code points, one byte at a time, so a caller never has to hold a whole line.
// A byte that cannot start or continue a well-formed sequence (stray continuation, overlong form, surrogate,
// beyond U+10FFFF, or a sequence cut short) yields one U+FFFD per offending sequence; nothing is ever lost
// silently and nothing can grow a character beyond four bytes.
class Utf8Decoder {
 public:
  // Feeds one byte; returns how many code points it completed (0, 1 or 2) and stores them in `out`.
  int Feed(unsigned char byte, char32_t out[2]);
  // Ends the stream (or a line): a sequence left open counts as one U+FFFD. Returns 0 or 1.
  int Finish(char32_t out[1]);

 private:
  char32_t code_point_ = 0;
  int needed_ = 0;              // continuation bytes still to come
  unsigned char lower_ = 0x80;  // bounds of the next continuation byte
  unsigned char upper_ = 0xBF;
};

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& text, char32_t code_point);

// The first three characters of `text`, padded with spaces on the right to three; invalid bytes count as
// one U+FFFD each.
std::string FitHighName(std::string_view text);

}  // namespace kvz
