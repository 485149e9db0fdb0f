// Every song the game can pick: it reads, lasts long enough, has the instruments of its style and
// loops from its last bar back to its first without a gap or a hanging note.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "media_names.h"
#include "one_case_each.h"
#include "smf.h"

namespace {

struct SongCase {
  const char* name;
  std::set<int> programs;   // zero-based General MIDI programs the style calls for
  std::set<int> drum_keys;  // percussion keys the style calls for, beyond having drums at all
};

// Programs, zero-based: 0 piano, 8 celesta, 14 tubular bells, 21 accordion, 24 nylon guitar,
// 32 acoustic bass, 40 fiddle, 56 trumpet, 57 trombone, 65 alto sax, 71 clarinet, 89 warm pad,
// 105 banjo. Keys: 51 ride cymbal, 62/63/64 congas.
const SongCase kSongs[] = {
    {"Country", {40, 105}, {}},          {"EEurope", {71, 21}, {}},     {"Hijinks", {0}, {}},
    {"Illusion", {89, 8, 14}, {}},       {"Latin5", {0}, {62, 63, 64}}, {"Mexico", {56, 24}, {}},
    {"BigBand", {56, 57, 65, 32}, {51}},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SongCase& song, std::ostream* os) { *os << song.name; }

class Song : public testing::TestWithParam<SongCase> {
 protected:
  void SetUp() override {
    path_ = std::string(KVZ_SONG_DIR) + "/" + GetParam().name + ".mid";
    ASSERT_NO_THROW(file_ = kvz::smf::ReadFile(path_)) << path_;
    summary_ = kvz::smf::Summarize(file_);
  }

  std::string path_;
  kvz::smf::MidiFile file_;
  kvz::smf::Summary summary_;
};

TEST_P(Song, LastsAtLeastAMinute) { EXPECT_GE(summary_.seconds, 60.0) << path_; }

TEST_P(Song, UsesTheInstrumentsOfItsStyle) {
  for (int program : GetParam().programs) EXPECT_TRUE(summary_.programs.contains(program)) << "program " << program;
  for (int key : GetParam().drum_keys) EXPECT_TRUE(summary_.drum_keys.contains(key)) << "drum key " << key;
}

TEST_P(Song, HasDrumsAndAtLeastThreePitchedParts) {
  EXPECT_GT(summary_.notes_per_channel[9], 0) << "nothing on the percussion channel";
  int pitched = 0;
  for (const auto& [channel, count] : summary_.notes_per_channel)
    if (channel != 9 && count > 0) ++pitched;
  EXPECT_GE(pitched, 3) << "melody, harmony and bass need a channel each";
}

TEST_P(Song, StartsOnTheFirstBeatAndEndsOnABarLine) {
  const auto beat = static_cast<std::uint32_t>(file_.division);
  EXPECT_LT(summary_.first_note_on, beat);
  ASSERT_GT(summary_.ticks_per_bar, 0u);
  EXPECT_EQ(summary_.end_tick % summary_.ticks_per_bar, 0u) << "end tick " << summary_.end_tick;
  EXPECT_LE(summary_.last_note_off, summary_.end_tick);
  EXPECT_LT(summary_.end_tick - summary_.last_note_off, beat) << "silence before the loop point";
}

TEST_P(Song, EndsWithTheTempoAndInstrumentsItStartsWith) {
  EXPECT_EQ(summary_.tempo_at_end, summary_.tempo_at_start);
  EXPECT_EQ(summary_.program_at_end, summary_.program_at_start);
}

TEST_P(Song, ReleasesEveryNote) {
  for (const auto& n : summary_.stuck)
    ADD_FAILURE() << "channel " << n.channel + 1 << " key " << n.key << " struck at tick " << n.tick
                  << " is never released";
}

// A swing feel holds only when the whole band agrees: every note of the horns, the piano and the
// bass starts on a beat or on the swung off-beat two thirds through it, never on the straight half.
TEST(BigBand, EveryPartSwingsItsOffBeatsTogether) {
  const kvz::smf::MidiFile file = kvz::smf::ReadFile(std::string(KVZ_SONG_DIR) + "/BigBand.mid");
  const auto beat = static_cast<std::uint32_t>(file.division);
  // abc2midi shifts a note-on by a tick or two.
  const std::uint32_t slack = beat / 48;
  int swung = 0;
  for (const kvz::smf::Event& e : file.events) {
    if (e.kind != kvz::smf::EventKind::NoteOn || e.data2 == 0 || e.channel == 9) continue;
    const std::uint32_t in_beat = e.tick % beat;
    const auto near = [&](std::uint32_t at) { return in_beat + slack >= at && in_beat <= at + slack; };
    if (near(beat * 2 / 3)) ++swung;
    EXPECT_TRUE(near(0) || near(beat) || near(beat * 2 / 3))
        << "channel " << e.channel + 1 << " key " << e.data1 << " at tick " << e.tick << " (bar "
        << e.tick / (4 * beat) + 1 << ", " << double(e.tick % (4 * beat)) / beat << " beats in)";
  }
  EXPECT_GT(swung, 100) << "hardly any off-beats at all";
}

TEST(Songs, EverySongTheGameCanPickHasItsCase) {
  EXPECT_TRUE(kvz::OneRowForEachName(kSongs, kvz::media::kSongs, [](const SongCase& song) { return song.name; }));
}

INSTANTIATE_TEST_SUITE_P(EverySong, Song, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<SongCase>& song) { return std::string(song.param.name); });

}  // namespace
