// What ties a rendered song to the MIDI file it was rendered from: the tags written into the rendered
// file and the fingerprint of the MIDI bytes. Standard library only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvz {

// The rendered file's name beside its song: "Country.mid" -> "Country.ogg".
std::string RenderedSongPath(const std::string& midi_path);

// The fingerprint of a song's bytes (64-bit FNV-1a, in hexadecimal): a replaced song differs from it.
std::string SongFingerprint(std::string_view midi_bytes);

// Tag names, as Vorbis comments of the Ogg FLAC stream: the first frame of the loop and its length, in frames
// (the names other players read too), and the fingerprint of the song the sound was rendered from.
inline constexpr std::string_view kLoopStartTag = "LOOPSTART";
inline constexpr std::string_view kLoopLengthTag = "LOOPLENGTH";
inline constexpr std::string_view kSongFingerprintTag = "KAVOLENZ_SONG_FNV1A64";

}  // namespace kvz
