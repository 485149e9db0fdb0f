// Prints what the song checks look at, one song a line, for listening sessions and reports.
#include <cstdio>
#include <exception>

#include "smf.h"

// Each argument is read and summarised on its own; a file that fails to parse is reported on
// stderr and sets the exit status to 1, while the remaining files are still printed.
int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      const auto file = kvz::smf::ReadFile(argv[i]);
      const auto s = kvz::smf::Summarize(file);
      // The bar count is end_tick divided by ticks_per_bar, truncated. Bpm is 60e6 over
      // microseconds per quarter note, so the default 500000 prints 120.0.
      std::printf(
          "%s: %.2f s, %u bars of %d/%d, %.1f bpm, first note tick %u, last note-off tick %u, end tick %u,"
          " programs",
          argv[i], s.seconds, s.end_tick / s.ticks_per_bar, s.beats_per_bar, s.beat_unit, 60e6 / s.tempo_at_start,
          s.first_note_on, s.last_note_off, s.end_tick);
      for (int p : s.programs) std::printf(" %d", p);
      std::printf(", drum keys");
      for (int k : s.drum_keys) std::printf(" %d", k);
      std::printf(", notes per channel");
      // Channels print one-based, so the percussion channel 9 shows as 10.
      for (const auto& [channel, count] : s.notes_per_channel) std::printf(" %d:%d", channel + 1, count);
      std::printf(", stuck %zu\n", s.stuck.size());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  return status;
}
