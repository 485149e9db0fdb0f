// Decoding and fitting of the three-character high-score name.
#include "high_name.h"

namespace kvz {

// When a sequence is open, a byte outside [lower_, upper_] ends it as one U+FFFD and is then
// judged again as a lead byte, so one byte can yield two code points: E2 then 41 gives U+FFFD and
// 'A'.
int Utf8Decoder::Feed(unsigned char byte, char32_t out[2]) {
  int produced = 0;
  if (needed_ > 0) {
    if (byte >= lower_ && byte <= upper_) {
      code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
      lower_ = 0x80;
      upper_ = 0xBF;
      // A code point is stored only once its last continuation byte arrives.
      if (--needed_ == 0) out[produced++] = code_point_;
      return produced;
    }
    // The sequence broke off: it becomes one replacement, and this byte starts afresh.
    out[produced++] = kReplacementCharacter;
    needed_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
  }
  if (byte < 0x80) {
    out[produced++] = byte;
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    code_point_ = byte & 0x1Fu;
    needed_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    code_point_ = byte & 0x0Fu;
    needed_ = 2;
    // Narrowing the second byte rules out overlong forms and surrogates.
    if (byte == 0xE0) lower_ = 0xA0;
    // Limiting ED's second byte to 9F makes ED 9F BF, U+D7FF, the highest reachable value, which
    // keeps surrogates out.
    if (byte == 0xED) upper_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    code_point_ = byte & 0x07u;
    needed_ = 3;
    if (byte == 0xF0) lower_ = 0x90;
    // F4 capped at 8F makes F4 8F BF BF, U+10FFFF, the highest value.
    if (byte == 0xF4) upper_ = 0x8F;
  } else {
    // C0, C1, F5 to FF and stray continuation bytes each give one U+FFFD.
    out[produced++] = kReplacementCharacter;
  }
  return produced;
}

int Utf8Decoder::Finish(char32_t out[1]) {
  lower_ = 0x80;
  upper_ = 0xBF;
  // The bounds are reset even when nothing is pending, so the decoder is ready for a new line.
  if (needed_ == 0) return 0;
  needed_ = 0;
  out[0] = kReplacementCharacter;
  return 1;
}

void AppendUtf8(std::string& text, char32_t code_point) {
  const auto put = [&text](std::uint32_t byte) { text.push_back(static_cast<char>(byte)); };
  const auto value = static_cast<std::uint32_t>(code_point);
  if (value < 0x80) {
    put(value);
  } else if (value < 0x800) {
    // U+00E9 becomes C0|3 = C3 and 80|29 = A9.
    put(0xC0 | (value >> 6));
    put(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    put(0xE0 | (value >> 12));
    put(0x80 | ((value >> 6) & 0x3F));
    put(0x80 | (value & 0x3F));
  } else {
    put(0xF0 | (value >> 18));
    put(0x80 | ((value >> 12) & 0x3F));
    put(0x80 | ((value >> 6) & 0x3F));
    put(0x80 | (value & 0x3F));
  }
}

std::string FitHighName(std::string_view text) {
  std::string name;
  int characters = 0;
  Utf8Decoder decoder;
  char32_t decoded[2];
  for (const char byte : text) {
    const int produced = decoder.Feed(static_cast<unsigned char>(byte), decoded);
    // Once three characters are kept, a second code point from the same byte is dropped.
    for (int i = 0; i < produced && characters < kHighNameLength; ++i, ++characters) {
      AppendUtf8(name, decoded[i]);
    }
    if (characters == kHighNameLength) return name;
  }
  // Example: "ab" followed by a lone C3 gives "ab" plus U+FFFD from Finish.
  if (decoder.Finish(decoded) == 1 && characters < kHighNameLength) {
    AppendUtf8(name, decoded[0]);
    ++characters;
  }
  // Empty text gives three spaces.
  name.append(static_cast<std::size_t>(kHighNameLength - characters), ' ');
  return name;
}

}  // namespace kvz
