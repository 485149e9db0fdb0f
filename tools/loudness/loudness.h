// Loudness as listeners hear it (ITU-R BS.1770: K-weighting, 400 ms blocks, gating), for levelling
// the effects against the songs and for checking both.
#pragma once

#include <cstddef>
#include <vector>

namespace kvz::loudness {

// Interleaved samples in [-1, 1], `channels` per frame, at `rate` frames per second. A mono effect
// counts as heard on both speakers (the game plays it so): pass `channels` 1 and `dual_mono` true.
struct Signal {
  const float* samples = nullptr;
  std::size_t frames = 0;
  int channels = 1;
  int rate = 44100;
  bool dual_mono = false;
};

// The quietest reading: what a meter shows for silence.
constexpr double kSilent = -200.0;

// Integrated loudness in LUFS: 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU under the
// ungated mean. kSilent when no block passes the gates.
double Integrated(const Signal& signal);

// The loudest 400 ms window (momentary loudness, a window every 10 ms), in LUFS. The signal counts as
// surrounded by silence, so a sound shorter than the window reads as the window that holds it all.
double MaxMomentary(const Signal& signal);

// Loudness range in LU (EBU Tech 3342): the spread between the 10th and 95th percentiles of the
// short-term (3 s) loudness, every second, of the windows within 20 LU of their mean. How far the
// quiet passages of a song lie under the loud ones.
double Range(const Signal& signal);

// The K-weighted signal of one channel: the weighting BS.1770 measures through.
std::vector<double> KWeighted(const Signal& signal, int channel);

}  // namespace kvz::loudness
