// A small standard-MIDI-file reader for checking the songs: events in absolute ticks and the facts a
// looping background song must satisfy (length, programs, channels, stuck notes).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvz::smf {

struct MidiError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class EventKind { NoteOn, NoteOff, Program, Tempo, TimeSignature, EndOfTrack, Other };

struct Event {
  std::uint32_t tick = 0;  // absolute, from the start of its track
  int track = 0;
  EventKind kind = EventKind::Other;
  int channel = -1;         // 0..15 for channel events, -1 for meta and system events
  int data1 = 0;            // key, program, numerator
  int data2 = 0;            // velocity, denominator (as a power of two resolved)
  std::uint32_t tempo = 0;  // microseconds per quarter note, for Tempo
};

struct MidiFile {
  int format = 0;
  int division = 0;  // ticks per quarter note
  int track_count = 0;
  std::vector<Event> events;  // all tracks merged, ordered by tick, stable within a tick
};

// Throws MidiError for anything it cannot read: wrong magic, short chunk, truncated event,
// running status with nothing to run on, SMPTE time division.
MidiFile Parse(std::span<const std::uint8_t> bytes);
MidiFile ReadFile(const std::string& path);

struct StuckNote {
  int channel;
  int key;
  std::uint32_t tick;
};

struct Summary {
  std::uint32_t end_tick = 0;  // the latest end-of-track
  double seconds = 0;          // end_tick through the tempo map
  std::uint32_t first_note_on = 0;
  std::uint32_t last_note_off = 0;
  int beats_per_bar = 4;  // from the first time signature (4/4 if none)
  int beat_unit = 4;
  std::uint32_t ticks_per_bar = 0;
  std::uint32_t tempo_at_start = 500000;
  std::uint32_t tempo_at_end = 500000;
  std::map<int, int> notes_per_channel;  // note-ons with velocity > 0
  std::map<int, int> program_at_start;   // the program in force at the first note
  std::map<int, int> program_at_end;     // the program in force at the end
  std::set<int> programs;                // every program selected on a melodic channel
  std::set<int> drum_keys;               // keys struck on channel 10
  std::vector<StuckNote> stuck;          // note-ons never released
};

Summary Summarize(const MidiFile& file);

}  // namespace kvz::smf
