// Makes an abc2midi file loop cleanly: every track ends exactly on the last bar line of the song.
//
// abc2midi closes each track a few ticks after the last bar, and the game's player rewinds the moment
// the last event is reached, so those ticks would be a hiccup at every repeat. This tool moves each
// track's end to the bar line that follows the last note and refuses songs whose last note does not
// end on (or just before) a bar line, since those would loop with a stumble whatever we do.
//
// Given a level in dB, it also sets every channel's volume to it (a track of its own at tick 0), so
// each song can be brought to one loudness without touching the balance written in the tune.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Track {
  Bytes events;                   // every event but the closing end-of-track
  std::uint32_t last_event_tick;  // absolute tick of the last event kept
};

struct Reader {
  const Bytes& data;
  std::size_t pos;
  std::size_t limit;

  std::uint8_t Byte() {
    if (pos >= limit) throw std::runtime_error("truncated MIDI data");
    return data[pos++];
  }
  std::uint32_t Fixed(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
    return value;
  }
  std::uint32_t VarLen() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = Byte();
      value = (value << 7) | (b & 0x7Fu);
      if ((b & 0x80u) == 0) return value;
    }
    throw std::runtime_error("variable-length number longer than four bytes");
  }
};

void PutVarLen(Bytes& out, std::uint32_t value) {
  std::uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7Fu);
    value >>= 7;
  } while (value != 0);
  while (count-- > 0) out.push_back(static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80u : 0u)));
}

void PutFixed(Bytes& out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

struct Song {
  Bytes header;  // the MThd chunk, copied as it is
  std::uint32_t division = 0;
  std::vector<Track> tracks;
  std::uint32_t last_note_off = 0;
  std::uint32_t beats_per_bar = 4;
  std::uint32_t beat_unit = 4;  // denominator of the time signature
  int meters_seen = 0;
  std::uint16_t channels_used = 0;  // a bit per MIDI channel that any event addresses
  bool sets_volume = false;         // whether the tune sets a channel volume (controller 7) itself
};

// Walks one track, copying its events up to (not including) the end-of-track and noting what the
// loop point depends on: the last note-off and the time signature.
Track ReadTrack(Reader& r, Song& song) {
  Track track{{}, 0};
  std::uint32_t tick = 0;
  std::uint32_t kept_tick = 0;
  std::uint8_t status = 0;
  while (r.pos < r.limit) {
    const std::size_t start = r.pos;
    tick += r.VarLen();
    const std::uint8_t first = r.Byte();
    if (first == 0xFF) {
      const std::uint8_t type = r.Byte();
      const std::uint32_t length = r.VarLen();
      const std::size_t body = r.pos;
      for (std::uint32_t i = 0; i < length; ++i) r.Byte();
      if (type == 0x2F) {
        track.last_event_tick = kept_tick;
        return track;
      }
      if (type == 0x58 && length >= 2) {
        song.beats_per_bar = r.data[body];
        song.beat_unit = 1u << r.data[body + 1];
        ++song.meters_seen;
      }
    } else if (first == 0xF0 || first == 0xF7) {
      const std::uint32_t length = r.VarLen();
      for (std::uint32_t i = 0; i < length; ++i) r.Byte();
    } else {
      // A data byte in the status position repeats the previous status (running status).
      if (first & 0x80u) {
        status = first;
        r.Byte();
      } else if (status == 0) {
        throw std::runtime_error("running status with no status byte before it");
      }
      const std::uint8_t kind = status & 0xF0u;
      std::uint8_t data2 = 0;
      if (kind != 0xC0 && kind != 0xD0) data2 = r.Byte();
      if (kind == 0x80 || (kind == 0x90 && data2 == 0)) song.last_note_off = std::max(song.last_note_off, tick);
      song.channels_used = static_cast<std::uint16_t>(song.channels_used | (1u << (status & 0x0Fu)));
      if (kind == 0xB0 && r.data[r.pos - 2] == 7) song.sets_volume = true;
    }
    // Only the end-of-track moves, so every other event keeps its bytes and its delta.
    track.events.insert(track.events.end(), r.data.begin() + static_cast<std::ptrdiff_t>(start),
                        r.data.begin() + static_cast<std::ptrdiff_t>(r.pos));
    kept_tick = tick;
  }
  throw std::runtime_error("track without an end-of-track event");
}

Song ReadSong(const Bytes& data) {
  Song song;
  Reader r{data, 0, data.size()};
  if (data.size() < 14 || std::string(data.begin(), data.begin() + 4) != "MThd")
    throw std::runtime_error("not a standard MIDI file");
  r.pos = 4;
  const std::uint32_t header_length = r.Fixed(4);
  r.pos = 8 + header_length;
  song.header.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(r.pos));
  song.division = (static_cast<std::uint32_t>(data[12]) << 8) | data[13];
  if (song.division & 0x8000u) throw std::runtime_error("time-code division is not supported");
  while (r.pos + 8 <= data.size()) {
    const std::string id(data.begin() + static_cast<std::ptrdiff_t>(r.pos),
                         data.begin() + static_cast<std::ptrdiff_t>(r.pos) + 4);
    r.pos += 4;
    const std::uint32_t length = r.Fixed(4);
    if (r.pos + length > data.size()) throw std::runtime_error("chunk runs past the end of the file");
    if (id == "MTrk") {
      Reader track_reader{data, r.pos, r.pos + length};
      song.tracks.push_back(ReadTrack(track_reader, song));
    }
    r.pos += length;
  }
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: kvz-song-loop <in.mid> <out.mid> [level-dB]\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + std::string(argv[1]));
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Song song = ReadSong(data);
    if (song.meters_seen != 1) throw std::runtime_error("expected exactly one time signature");
    const std::uint32_t bar = song.division * 4 * song.beats_per_bar / song.beat_unit;
    // abc2midi releases each note a tick or two early; more than a sixteenth of a beat before the bar
    // line means the last bar is short, which must be fixed in the tune, not here.
    const std::uint32_t loop_end = (song.last_note_off + bar - 1) / bar * bar;
    const std::uint32_t slack = song.division / 16;
    if (song.last_note_off == 0 || loop_end - song.last_note_off > slack)
      throw std::runtime_error("the last note ends " + std::to_string(loop_end - song.last_note_off) +
                               " ticks before the bar line");
    std::vector<Track> tracks = song.tracks;
    Bytes out = song.header;
    if (argc == 4) {
      if (song.sets_volume) throw std::runtime_error("the tune sets a channel volume itself; give no level");
      if (out.size() < 12 || out[8] != 0 || out[9] != 1) throw std::runtime_error("a level needs a format 1 file");
      // The volume controller follows 40 log10(v / 127) dB; the players' default is 100.
      const double value = std::clamp(100.0 * std::pow(10.0, std::stod(argv[3]) / 40.0), 1.0, 127.0);
      Track levels{{}, 0};
      for (std::uint8_t channel = 0; channel < 16; ++channel) {
        if ((song.channels_used & (1u << channel)) == 0) continue;
        levels.events.insert(levels.events.end(), {0x00, static_cast<std::uint8_t>(0xB0u | channel), 0x07,
                                                   static_cast<std::uint8_t>(std::lround(value))});
      }
      tracks.push_back(levels);
      const auto count = static_cast<std::uint32_t>((out[10] << 8) | out[11]) + 1;
      out[10] = static_cast<std::uint8_t>(count >> 8);
      out[11] = static_cast<std::uint8_t>(count & 0xFFu);
    }
    for (const Track& track : tracks) {
      if (track.last_event_tick > loop_end) throw std::runtime_error("an event lies past the last bar line");
      Bytes chunk = track.events;
      PutVarLen(chunk, loop_end - track.last_event_tick);
      chunk.insert(chunk.end(), {0xFF, 0x2F, 0x00});
      out.insert(out.end(), {'M', 'T', 'r', 'k'});
      PutFixed(out, static_cast<std::uint32_t>(chunk.size()), 4);
      out.insert(out.end(), chunk.begin(), chunk.end());
    }
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file) throw std::runtime_error("cannot write " + std::string(argv[2]));
    std::cout << argv[2] << ": " << loop_end / bar << " bars, loop at tick " << loop_end << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
}
