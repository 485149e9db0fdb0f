// The soundfont's RIFF header and size, checked before FluidSynth sees the file.
#include "audio/soundfont_check.h"

#include <cstdint>
#include <cstring>

#include "read_file.h"

namespace kvz {

namespace {

// Far above any General MIDI soundfont a desktop ships (FluidR3 is 141 MB).
constexpr std::size_t kMaxSoundFontBytes = std::size_t{1} << 30;
// "RIFF", its size, "sfbk" and at least the header of the first list inside.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kSmallestBytes = kHeaderBytes + 8;

std::uint32_t LittleEndian32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace

bool LooksLikeWholeSoundFont(const std::string& path) {
  const files::ReadResult start = files::ReadFileStart(path, kHeaderBytes);
  if (!start.ok() || start.size > kMaxSoundFontBytes || start.size < kSmallestBytes ||
      start.bytes.size() < kHeaderBytes) {
    return false;
  }
  const char* header = start.bytes.data();
  if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "sfbk", 4) != 0) return false;
  // The chunk's size counts what follows its first 8 bytes; a cut-off file has less than it says.
  const std::uint64_t stated = LittleEndian32(header + 4);
  return stated >= kSmallestBytes - 8 && stated + 8 <= start.size;
}

}  // namespace kvz
