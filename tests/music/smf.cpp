// Reads standard MIDI files (formats 0 and 1) into a merged list of timed events.
#include "smf.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kvz::smf {
namespace {

// Reads big-endian fields from a byte span between pos and end. Every read is bounded by end, so a
// track's cursor cannot read into the next chunk, and any overrun throws MidiError.
class Cursor {
 public:
  Cursor(std::span<const std::uint8_t> bytes, std::size_t pos, std::size_t end) : bytes_(bytes), pos_(pos), end_(end) {}

  bool AtEnd() const { return pos_ >= end_; }
  std::size_t Position() const { return pos_; }

  std::uint8_t Byte() {
    if (pos_ >= end_) throw MidiError("unexpected end of data at byte " + std::to_string(pos_));
    return bytes_[pos_++];
  }

  // Big-endian: the bytes 00 00 01 E0 give 480.
  std::uint32_t Fixed(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
    return value;
  }

  // Seven bits a byte, with the high bit marking continuation: 0x83 0x60 gives (3 << 7) | 0x60 =
  // 480. A fifth byte is refused, so values fit in 28 bits.
  std::uint32_t VarLen() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint8_t b = Byte();
      value = (value << 7) | (b & 0x7Fu);
      if ((b & 0x80u) == 0) return value;
    }
    throw MidiError("variable-length number longer than four bytes");
  }

  // Comparing count with end_ - pos_, rather than pos_ + count with end_, cannot wrap around on a
  // huge length.
  void Skip(std::uint32_t count) {
    if (count > end_ - pos_) throw MidiError("event runs past the end of its track");
    pos_ += count;
  }

  // No bound check here; callers only read positions that a successful Skip has already covered.
  std::uint8_t At(std::size_t pos) const { return bytes_[pos]; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  std::size_t end_;
};

// Appends one Event per track event, with the tick made absolute by summing deltas. status holds
// the last channel status byte for running status. Throws if the bytes end before an end-of-track
// event.
void ReadTrack(Cursor& c, int track, std::vector<Event>& out) {
  std::uint32_t tick = 0;
  std::uint8_t status = 0;
  bool ended = false;
  while (!c.AtEnd()) {
    tick += c.VarLen();
    Event e;
    e.tick = tick;
    e.track = track;
    const std::uint8_t first = c.Byte();
    if (first == 0xFF) {
      const std::uint8_t type = c.Byte();
      const std::uint32_t length = c.VarLen();
      const std::size_t body = c.Position();
      // The body is skipped first, so its whole length is known to be present before At reads from
      // it.
      c.Skip(length);
      if (type == 0x51) {
        if (length != 3) throw MidiError("tempo event of length " + std::to_string(length));
        e.kind = EventKind::Tempo;
        // Three bytes, big-endian, in microseconds per quarter note: 07 A1 20 is 500000.
        e.tempo = (std::uint32_t{c.At(body)} << 16) | (std::uint32_t{c.At(body + 1)} << 8) | c.At(body + 2);
      } else if (type == 0x58) {
        if (length < 2) throw MidiError("short time signature");
        e.kind = EventKind::TimeSignature;
        e.data1 = c.At(body);
        // The denominator is stored as a power of two, so a byte of 2 becomes 4, a quarter-note
        // beat.
        e.data2 = 1 << c.At(body + 1);
      } else if (type == 0x2F) {
        // The loop stops here, so any bytes after end-of-track in the chunk are ignored.
        e.kind = EventKind::EndOfTrack;
        out.push_back(e);
        ended = true;
        break;
      }
      // Running status does not survive a meta event in practice, but it is harmless to keep it.
    } else if (first == 0xF0 || first == 0xF7) {
      // SysEx is a length, then data, which is skipped. Status is cleared, so a following data
      // byte with no new status byte throws.
      c.Skip(c.VarLen());
      status = 0;
    } else {
      int data1 = 0;
      // A set high bit marks a new status byte, which is kept for running status; otherwise the
      // byte is already the first data byte.
      if (first & 0x80u) {
        if (first >= 0xF0) throw MidiError("unsupported system message in a track");
        status = first;
        data1 = c.Byte();
      } else {
        if (status == 0) throw MidiError("running status with no status byte before it");
        data1 = first;
      }
      const int kind = status & 0xF0;
      // Program change and channel pressure carry one data byte; every other channel message
      // carries two.
      const bool one_data_byte = kind == 0xC0 || kind == 0xD0;
      const int data2 = one_data_byte ? 0 : c.Byte();
      e.channel = status & 0x0F;
      e.data1 = data1;
      e.data2 = data2;
      if (kind == 0x90 && data2 > 0)
        e.kind = EventKind::NoteOn;
      else if (kind == 0x80 || kind == 0x90)
        e.kind = EventKind::NoteOff;  // note-on with velocity 0 too
      else if (kind == 0xC0)
        e.kind = EventKind::Program;
    }
    // Every event except end-of-track is pushed here, including other meta and SysEx events, left
    // as Other with channel -1.
    out.push_back(e);
  }
  if (!ended) throw MidiError("track " + std::to_string(track) + " has no end-of-track event");
}

}  // namespace

// Only MTrk chunks are read, each through its own cursor limited to that chunk's length; events
// from all tracks are merged into one list.
MidiFile Parse(std::span<const std::uint8_t> bytes) {
  Cursor c(bytes, 0, bytes.size());
  if (c.Fixed(4) != 0x4D546864u) throw MidiError("not a standard MIDI file (no MThd)");
  const std::uint32_t header_length = c.Fixed(4);
  if (header_length < 6) throw MidiError("header chunk too short");
  MidiFile file;
  file.format = static_cast<int>(c.Fixed(2));
  const int declared_tracks = static_cast<int>(c.Fixed(2));
  const std::uint32_t division = c.Fixed(2);
  if (division & 0x8000u) throw MidiError("SMPTE time division is not supported");
  if (division == 0) throw MidiError("zero ticks per quarter note");
  file.division = static_cast<int>(division);
  // Header bytes beyond the six fields read above are skipped, so a longer header still parses.
  c.Skip(header_length - 6);

  std::vector<Event> events;
  while (!c.AtEnd()) {
    const std::uint32_t id = c.Fixed(4);
    const std::uint32_t length = c.Fixed(4);
    const std::size_t body = c.Position();
    // A chunk whose declared length runs past the end of the file throws here, before its track is
    // read.
    c.Skip(length);
    if (id == 0x4D54726Bu) {  // "MTrk"; other chunk types are skipped unread
      Cursor track(bytes, body, body + length);
      ReadTrack(track, file.track_count++, events);
    }
  }
  if (file.track_count != declared_tracks)
    throw MidiError("header declares " + std::to_string(declared_tracks) + " tracks, file holds " +
                    std::to_string(file.track_count));
  // The stable sort keeps events of equal tick in track order, then file order, so a release
  // before a strike at the same tick stays before it.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
  file.events = std::move(events);
  return file;
}

MidiFile ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw MidiError("cannot open " + path);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(bytes);
}

// One pass over the merged events in tick order, tracking the current tempo, the program per
// channel and the onsets still sounding per (channel, key).
Summary Summarize(const MidiFile& file) {
  Summary s;
  bool seen_note = false;
  bool seen_meter = false;
  bool seen_tempo = false;
  std::uint32_t tempo = 500000;  // the standard's default: 120 quarter notes a minute
  std::uint32_t tempo_tick = 0;
  double micros = 0;
  std::map<int, int> program;                                          // in force now, per channel
  std::map<std::pair<int, int>, std::vector<std::uint32_t>> sounding;  // (channel, key) -> onsets

  for (const Event& e : file.events) {
    switch (e.kind) {
      case EventKind::Tempo:
        // Time is summed per tempo segment: ticks since the last change, times microseconds per
        // quarter note, over ticks per quarter note. At division 480, 960 ticks at 500000 add
        // 1000000 µs.
        micros += static_cast<double>(e.tick - tempo_tick) * tempo / file.division;
        tempo_tick = e.tick;
        tempo = e.tempo;
        if (!seen_tempo) s.tempo_at_start = tempo;
        seen_tempo = true;
        break;
      case EventKind::TimeSignature:
        if (!seen_meter) {
          s.beats_per_bar = e.data1;
          s.beat_unit = e.data2;
        }
        seen_meter = true;
        break;
      case EventKind::Program:
        program[e.channel] = e.data1;
        if (e.channel != 9) s.programs.insert(e.data1);
        break;
      case EventKind::NoteOn:
        if (!seen_note) s.first_note_on = e.tick;
        seen_note = true;
        ++s.notes_per_channel[e.channel];
        if (e.channel == 9) s.drum_keys.insert(e.data1);
        // A channel with no program change before its first note records 0, from the map's
        // default.
        if (!s.program_at_start.contains(e.channel)) s.program_at_start[e.channel] = program[e.channel];
        sounding[{e.channel, e.data1}].push_back(e.tick);
        break;
      case EventKind::NoteOff: {
        auto& onsets = sounding[{e.channel, e.data1}];
        // A release ends the oldest onset of that key; a release with nothing sounding is ignored.
        if (!onsets.empty()) onsets.erase(onsets.begin());
        s.last_note_off = std::max(s.last_note_off, e.tick);
        break;
      }
      case EventKind::EndOfTrack: s.end_tick = std::max(s.end_tick, e.tick); break;
      case EventKind::Other: break;
    }
  }
  s.tempo_at_end = tempo;
  // The last segment runs to the latest end-of-track. For a 1920-tick file at division 480, 960
  // ticks at 500000 and 960 at 250000 give 1.5 s.
  micros += static_cast<double>(s.end_tick - tempo_tick) * tempo / file.division;
  s.seconds = micros / 1e6;
  // 4/4 at division 480 gives 480 * 4 * 4 / 4 = 1920 ticks a bar; 6/8 gives 480 * 4 * 6 / 8 =
  // 1440.
  s.ticks_per_bar = static_cast<std::uint32_t>(file.division * 4 * s.beats_per_bar / s.beat_unit);
  // program_at_end lists only the channels that struck a note.
  for (const auto& [channel, _] : s.program_at_start) s.program_at_end[channel] = program[channel];
  // Each onset left over is a note-on that was never released, reported with its tick.
  for (const auto& [key, onsets] : sounding)
    for (std::uint32_t tick : onsets) s.stuck.push_back({key.first, key.second, tick});
  return s;
}

}  // namespace kvz::smf
