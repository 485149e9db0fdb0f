// The MIDI reader against small hand-made files, so a fault in it cannot hide a fault in a song.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "smf.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kvz::smf::MidiError;
using kvz::smf::Parse;
using kvz::smf::Summarize;

Bytes Chunk(const char* id, const Bytes& body) {
  Bytes out(id, id + 4);
  const auto n = static_cast<std::uint32_t>(body.size());
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(n >> shift));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A file at 480 ticks per quarter note holding the given track bodies.
Bytes File(std::initializer_list<Bytes> tracks, std::uint16_t division = 480) {
  Bytes body = {0,
                1,
                0,
                static_cast<std::uint8_t>(tracks.size()),
                static_cast<std::uint8_t>(division >> 8),
                static_cast<std::uint8_t>(division)};
  Bytes out = Chunk("MThd", body);
  for (const Bytes& t : tracks) {
    const Bytes chunk = Chunk("MTrk", t);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(MidiReader, ReadsRunningStatusAndTakesAZeroVelocityNoteOnAsARelease) {
  // Program 40 on channel 2, then C4 and E4 struck together, both released by running-status
  // note-ons of velocity 0 after a two-byte delta (480 ticks).
  const Bytes track = Join({{0x00, 0xC1, 40, 0x00, 0x91, 60, 100, 0x00, 64, 90, 0x83, 0x60, 60, 0, 0x00, 64, 0}, kEnd});
  const auto file = Parse(File({track}));
  const auto s = Summarize(file);
  EXPECT_EQ(s.notes_per_channel.at(1), 2);
  EXPECT_EQ(s.last_note_off, 480u);
  EXPECT_EQ(s.program_at_start.at(1), 40);
  EXPECT_TRUE(s.stuck.empty());
}

TEST(MidiReader, AddsUpTheDurationAcrossTempoChangesInAnotherTrack) {
  // Two beats at 120 bpm, then two beats at 240 bpm: 1 s + 0.5 s. The notes end in track 2.
  const Bytes tempo = Join({{0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x87, 0x40, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90},
                            {0x87, 0x40, 0xFF, 0x2F, 0x00}});
  const Bytes notes = Join({{0x00, 0x90, 60, 100, 0x8F, 0x00, 0x80, 60, 0}, kEnd});
  const auto s = Summarize(Parse(File({tempo, notes})));
  EXPECT_EQ(s.end_tick, 1920u);
  EXPECT_DOUBLE_EQ(s.seconds, 1.5);
  EXPECT_EQ(s.tempo_at_start, 500000u);
  EXPECT_EQ(s.tempo_at_end, 250000u);
}

TEST(MidiReader, ReportsANoteThatIsNeverReleasedAndKeepsTheLastProgram) {
  // Channel 1 strikes D4 twice and releases it once; a later program change leaves channel 1 on 22.
  const Bytes track =
      Join({{0x00, 0xC0, 40, 0x00, 0x90, 62, 80, 0x10, 0x90, 62, 80, 0x10, 0x80, 62, 0, 0x10, 0xC0, 22}, kEnd});
  const auto s = Summarize(Parse(File({track})));
  ASSERT_EQ(s.stuck.size(), 1u);
  EXPECT_EQ(s.stuck[0].channel, 0);
  EXPECT_EQ(s.stuck[0].key, 62);
  EXPECT_EQ(s.stuck[0].tick, 16u);  // the second strike is the one left sounding
  EXPECT_EQ(s.program_at_start.at(0), 40);
  EXPECT_EQ(s.program_at_end.at(0), 22);
}

TEST(MidiReader, RefusesMalformedFiles) {
  const Bytes good_track = Join({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, kEnd});
  Bytes bad_magic = File({good_track});
  bad_magic[0] = 'X';
  Bytes truncated = File({good_track});
  truncated.resize(truncated.size() - 6);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"wrong magic", bad_magic},
      {"truncated track", truncated},
      {"running status with no status", File({Join({{0x00, 60, 100}, kEnd})})},
      {"event cut off by the track end", File({{0x00, 0x90, 60}})},
      {"no end of track", File({{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}})},
      {"SMPTE division", File({good_track}, 0xE728)},
      {"more tracks declared than present",
       [&] {
         Bytes b = File({good_track});
         b[11] = 2;
         return b;
       }()},
  };
  for (const auto& c : cases) EXPECT_THROW(Parse(c.bytes), MidiError) << c.what;
}

}  // namespace
