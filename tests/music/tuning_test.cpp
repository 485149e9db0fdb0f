// Every pitched note of every song sounds in tune in the soundfont that plays it: some of its
// instruments' samples are tuned off by a quarter tone or more over part of their range, and a tune
// must keep those instruments out of it.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "smf.h"

namespace {

constexpr int kRate = 44100;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Bells and struck bars have inharmonic partials whose period no autocorrelation reads: celesta,
// tubular bells, dulcimer.
const std::set<int> kUnpitchedPrograms{8, 14, 15};

// The frequency of the periodic signal `x` near `expected` Hz: the strongest normalised autocorrelation
// within a semitone of the expected period, refined between its neighbours.
double MeasuredFrequency(const std::vector<float>& x, double expected) {
  const double period = kRate / expected;
  const int lo = int(period * 0.94), hi = int(period * 1.06) + 1;
  const std::size_t start = kRate / 5, n = 8192;
  std::map<int, double> r;
  for (int lag = lo - 1; lag <= hi + 1; ++lag) {
    double s = 0, e1 = 0, e2 = 0;
    for (std::size_t i = start; i < start + n; ++i) {
      const double a = x[i], b = x[i + std::size_t(lag)];
      s += a * b, e1 += a * a, e2 += b * b;
    }
    r[lag] = s / std::sqrt(e1 * e2 + 1e-30);
  }
  int best = lo;
  for (int lag = lo; lag <= hi; ++lag)
    if (r[lag] > r[best]) best = lag;
  const double a = r[best - 1], b = r[best], c = r[best + 1];
  return kRate / (best + 0.5 * (a - c) / (a - 2 * b + c));
}

class Synth {
 public:
  Synth() {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    settings_ = new_fluid_settings();
    fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
    fluid_settings_setint(settings_, "synth.reverb.active", 0);
    fluid_settings_setint(settings_, "synth.chorus.active", 0);
    synth_ = new_fluid_synth(settings_);
    loaded_ = fluid_synth_sfload(synth_, kSoundFont, 1) != FLUID_FAILED;
  }
  ~Synth() {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;
  bool loaded() const { return loaded_; }

  // How far `key` on `program` sounds from equal temperament at A = 440 Hz, in cents.
  double CentsOff(int program, int key) {
    fluid_synth_program_change(synth_, 0, program);
    std::vector<float> left(kRate / 2), right(kRate / 2);
    fluid_synth_noteon(synth_, 0, key, 100);
    fluid_synth_write_float(synth_, int(left.size()), left.data(), 0, 1, right.data(), 0, 1);
    fluid_synth_all_sounds_off(synth_, 0);
    const double expected = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    return 1200.0 * std::log2(MeasuredFrequency(left, expected) / expected);
  }

 private:
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  bool loaded_ = false;
};

TEST(SongTuning, EveryPitchedNoteOfEverySongSoundsInTune) {
  // (program, key) -> the songs that play it
  std::map<std::pair<int, int>, std::set<std::string>> played;
  for (const char* song : {"Country", "EEurope", "Hijinks", "Illusion", "Latin5", "Mexico", "BigBand"}) {
    const kvz::smf::MidiFile file = kvz::smf::ReadFile(std::string(KVZ_SONG_DIR) + "/" + song + ".mid");
    std::map<int, int> program;
    for (const kvz::smf::Event& e : file.events) {
      if (e.kind == kvz::smf::EventKind::Program) program[e.channel] = e.data1;
      if (e.kind != kvz::smf::EventKind::NoteOn || e.data2 == 0 || e.channel == 9) continue;
      if (!kUnpitchedPrograms.contains(program[e.channel])) played[{program[e.channel], e.data1}].insert(song);
    }
  }
  ASSERT_GT(played.size(), 50U);
  Synth synth;
  ASSERT_TRUE(synth.loaded()) << kSoundFont;
  for (const auto& [note, songs] : played) {
    const double cents = synth.CentsOff(note.first, note.second);
    EXPECT_LT(std::abs(cents), 12.0) << "program " << note.first << " key " << note.second << " is " << cents
                                     << " cents off, in " << *songs.begin();
  }
}

}  // namespace
