// libFuzzer entry for the high-score reader: any bytes, split into chunks anywhere, give the same result,
// and the name is always three well-formed characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "high_name.h"
#include "ini_score_file.h"

namespace {

// The number of characters of `text`, or -1 when it is not well-formed UTF-8 (decoding and encoding again
// must give the same bytes).
int CountCharacters(const std::string& text) {
  kvz::Utf8Decoder decoder;
  char32_t decoded[2];
  std::string again;
  int characters = 0;
  for (const char byte : text) {
    const int produced = decoder.Feed(static_cast<unsigned char>(byte), decoded);
    for (int i = 0; i < produced; ++i) kvz::AppendUtf8(again, decoded[i]);
    characters += produced;
  }
  if (decoder.Finish(decoded) != 0 || again != text) return -1;
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);

  kvz::HighScoreParser whole;
  whole.Feed(bytes, size);
  whole.Finish();

  // The first byte picks a chunk size, so the reader meets line ends and UTF-8 sequences split anywhere.
  const std::size_t chunk = size == 0 ? 1 : static_cast<std::size_t>(data[0] % 7) + 1;
  kvz::HighScoreParser pieces;
  for (std::size_t at = 0; at < size; at += chunk) pieces.Feed(bytes + at, size - at < chunk ? size - at : chunk);
  pieces.Finish();

  if (whole.has_score() != pieces.has_score() || whole.score() != pieces.score() ||
      whole.has_name() != pieces.has_name() || whole.name() != pieces.name()) {
    std::abort();
  }
  if (whole.has_name() && (CountCharacters(whole.name()) != kvz::kHighNameLength)) {
    std::abort();
  }
  return 0;
}
