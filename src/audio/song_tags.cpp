// The rendered song's name and the song's fingerprint.
#include "audio/song_tags.h"

#include <cstdio>

namespace kvz {

std::string RenderedSongPath(const std::string& midi_path) {
  const std::size_t slash = midi_path.find_last_of('/');
  const std::size_t dot = midi_path.find_last_of('.');
  // A dot counts only after the last slash: "music.d/Song" gives "music.d/Song.ogg", not
  // "music.ogg".
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? midi_path.substr(0, dot) : midi_path) + ".ogg";
}

std::string SongFingerprint(std::string_view midi_bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : midi_bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  // 16 hex digits, zero-padded by %016llx, plus the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace kvz
