// kvz-gen-sounds NAME OUT.wav: makes one of the game's wave effects (touch, delete, fall, bomb, safe,
// gameover, KavolenZ) and writes it as 44.1 kHz 16-bit mono.
//
// Every sound is built from sines and filtered noise under exponential decays, so a ring dies the way
// a struck thing does and lasts as long as its recipe says. Each effect is then levelled by its
// loudness as heard (the loudest 400 ms, both speakers) to a target set against the songs, which play
// at -23 LUFS: the everyday sounds a few LU over the music, the rare big ones a little more.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "loudness.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
// Nothing may come nearer full scale than this, so an effect over the loudest bar of a song (which
// peaks near -7 dBFS) hardly ever clips in the mixer.
constexpr double kMaxPeakDb = -5.0;

using Wave = std::vector<double>;

std::size_t Frames(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

// Adds `part` into `into` starting `at` seconds in, growing `into` as needed.
void Mix(Wave& into, const Wave& part, double at = 0.0, double gain = 1.0) {
  const std::size_t start = Frames(at);
  if (into.size() < start + part.size()) into.resize(start + part.size(), 0.0);
  for (std::size_t i = 0; i < part.size(); ++i) into[start + i] += gain * part[i];
}

// A decay that falls 60 dB over `t60` seconds, after a linear attack of `attack` seconds.
double Envelope(double t, double attack, double t60) {
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return rise * std::exp(-t * std::log(1000.0) / t60);
}

// A sine whose frequency moves from `f0` to `f1` along an exponential glide taking `glide` seconds.
Wave Tone(double seconds, double f0, double f1, double glide, double attack, double t60) {
  Wave out(Frames(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / kRate;
    const double f = f0 * std::pow(f1 / f0, std::min(1.0, glide > 0 ? t / glide : 1.0));
    out[i] = std::sin(phase) * Envelope(t, attack, t60);
    phase += 2 * kPi * f / kRate;
  }
  return out;
}

// A steady note: harmonics 1..n at the given strengths, each dying faster the higher it lies.
Wave Note(double seconds, double freq, const std::vector<double>& harmonics, double attack, double t60,
          double vibrato = 0.0) {
  Wave out(Frames(seconds), 0.0);
  for (std::size_t h = 0; h < harmonics.size(); ++h) {
    const double n = double(h + 1);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = double(i) / kRate;
      // A slow vibrato that sets in after a moment, as a held note's does.
      const double wobble = 1.0 + vibrato * std::min(1.0, t / 0.3) * std::sin(2 * kPi * 5.5 * t);
      out[i] += harmonics[h] * std::sin(phase) * Envelope(t, attack, t60 / std::sqrt(n));
      phase += 2 * kPi * freq * n * wobble / kRate;
    }
  }
  return out;
}

// White noise from a fixed seed, so every build makes the same files.
Wave Noise(double seconds, std::uint32_t seed) {
  Wave out(Frames(seconds));
  for (double& s : out) {
    seed = seed * 1664525U + 1013904223U;
    s = double(seed >> 8) / double(1U << 23) - 1.0;
  }
  return out;
}

// Second-order sections after the audio-EQ cookbook.
struct Biquad {
  double b0, b1, b2, a1, a2;
  void Run(Wave& w) const {
    double z1 = 0, z2 = 0;
    for (double& x : w) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      x = y;
    }
  }
};

Biquad Filter(char kind, double freq, double q) {
  const double w = 2 * kPi * freq / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
  const double a0 = 1 + alpha;
  switch (kind) {
    case 'l': return {(1 - c) / 2 / a0, (1 - c) / a0, (1 - c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    case 'h': return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    default:  // band-pass, 0 dB at the centre
      return {alpha / a0, 0.0, -alpha / a0, -2 * c / a0, (1 - alpha) / a0};
  }
}

void Shape(Wave& w, double attack, double t60) {
  for (std::size_t i = 0; i < w.size(); ++i) w[i] *= Envelope(double(i) / kRate, attack, t60);
}

// Rounds off the crests of a noise to `crest` times its RMS, as an overdriven thing sounds: otherwise
// the rare crests of a noise set its peak far above its loudness.
void Saturate(Wave& w, double crest) {
  double power = 0;
  for (const double x : w) power += x * x;
  const double ceiling = crest * std::sqrt(power / double(w.size()));
  for (double& x : w) x = ceiling * std::tanh(x / ceiling);
}

// A fourth-order high-pass: nothing below the speakers' reach, and no offset.
void HighPass(Wave& w, double freq) {
  Filter('h', freq, 0.5412).Run(w);
  Filter('h', freq, 1.3066).Run(w);
}

// A soft knock: a short wooden body at 350-500 Hz and a click at 2-4 kHz, gone in a tenth of a second.
Wave Touch() {
  Wave out = Tone(0.2, 470, 390, 0.05, 0.0015, 0.16);
  Mix(out, Tone(0.14, 1090, 1000, 0.05, 0.001, 0.04), 0, 0.25);
  Wave click = Noise(0.02, 7);
  Filter('b', 3000, 1.2).Run(click);
  Filter('b', 3000, 1.2).Run(click);
  Shape(click, 0.0005, 0.012);
  Mix(out, click, 0, 0.35);
  return out;
}

// A reward: a bright tick, then a sweep falling an octave and a half.
Wave Fall() {
  Wave out = Note(0.05, 2637, {1.0, 0.3}, 0.001, 0.04);
  Wave sweep = Tone(0.36, 1500, 520, 0.26, 0.012, 0.5);
  Mix(sweep, Tone(0.36, 3000, 1040, 0.26, 0.012, 0.3), 0, 0.25);
  Mix(out, sweep, 0.035, 0.8);
  return out;
}

// A glassy chime ringing for half a second: a fundamental with its octave and twelfth, soft on top.
Wave Delete() {
  Wave out = Note(0.75, 1318.5, {1.0, 0.35, 0.1}, 0.002, 0.75);
  Mix(out, Note(0.7, 1975.5, {0.6, 0.15}, 0.002, 0.65), 0.045);
  return out;
}

// An explosion: a crackle at 1-4 kHz, a body at 100-300 Hz and a boom, rumbling out over a second.
Wave Bomb() {
  Wave crackle = Noise(0.9, 11);
  Filter('b', 2000, 0.6).Run(crackle);
  Filter('b', 2000, 0.6).Run(crackle);
  Filter('l', 4500, 0.7).Run(crackle);
  Wave bursts = Noise(0.9, 23);
  // Sparse bursts make it crackle rather than hiss; the burst strength glides from one to the next
  // (a step would click across the whole spectrum).
  constexpr std::size_t kBurst = 300;
  for (std::size_t i = 0; i < crackle.size(); ++i) {
    const std::size_t k = i / kBurst;
    const double from = std::abs(bursts[k * kBurst]);
    const double to = std::abs(bursts[std::min(crackle.size() - 1, (k + 1) * kBurst)]);
    const double g = from + (to - from) * double(i % kBurst) / kBurst;
    crackle[i] *= g * g * 2.0;
  }
  Saturate(crackle, 1.0);
  // The saturation's own overtones would hiss up to 20 kHz.
  Filter('l', 4500, 0.7).Run(crackle);
  Shape(crackle, 0.003, 0.8);
  Wave body = Noise(1.1, 5);
  Filter('b', 170, 0.8).Run(body);
  Filter('b', 170, 0.8).Run(body);
  Saturate(body, 2.0);
  Shape(body, 0.015, 1.4);
  Wave out = Tone(1.1, 95, 48, 0.6, 0.004, 0.8);
  for (double& s : out) s *= 0.35;
  Mix(out, body, 0, 4.0);
  // The crackle carries the bomb on small speakers, which play little of the body.
  Mix(out, crackle, 0, 5.0);
  HighPass(out, 35);
  return out;
}

// "All clear": two quick plucks stepping up a fourth.
Wave Safe() {
  Wave out = Note(0.3, 987.77, {1.0, 0.4, 0.15}, 0.002, 0.28);
  Mix(out, Note(0.4, 1318.5, {1.0, 0.4, 0.15}, 0.002, 0.36), 0.08);
  return out;
}

// A falling phrase, G4 F4 E-flat4 D4 C4, each note sung into the next, the last one held and let go.
Wave GameOver() {
  const std::vector<double> voice{1.0, 0.5, 0.32, 0.18, 0.1, 0.05};
  const double notes[][3] = {
      {392.0, 0.0, 0.22}, {349.23, 0.2, 0.2}, {311.13, 0.38, 0.2}, {293.66, 0.56, 0.3}, {261.63, 0.84, 0.8}};
  Wave out;
  for (const auto& n : notes) {
    const bool last = n[1] > 0.8;
    Wave note = Note(n[2] + 0.08, n[0], voice, 0.02, last ? 1.6 : 2.5, last ? 0.006 : 0.0);
    // A short release into the next note instead of a stop.
    const std::size_t hold = Frames(n[2]);
    for (std::size_t i = hold; i < note.size(); ++i)
      note[i] *= 0.5 + 0.5 * std::cos(kPi * double(i - hold) / double(note.size() - hold));
    Mix(out, note, n[1], last ? 1.0 : 0.8);
  }
  Filter('l', 2200, 0.7).Run(out);
  return out;
}

// The title fanfare: C5 E5 G5 C6 struck one after another, each ringing on, into the held chord.
Wave Fanfare() {
  const std::vector<double> brass{1.0, 0.6, 0.4, 0.25, 0.15, 0.08};
  const double arpeggio[] = {523.25, 659.25, 783.99, 1046.5};
  Wave out;
  for (int i = 0; i < 4; ++i) Mix(out, Note(1.9 - 0.12 * i, arpeggio[i], brass, 0.012, 1.6, 0.004), 0.12 * i, 0.5);
  Filter('l', 3500, 0.7).Run(out);
  return out;
}

double PeakDb(const Wave& w) {
  double peak = 0;
  for (const double s : w) peak = std::max(peak, std::abs(s));
  return 20 * std::log10(peak);
}

struct Recipe {
  const char* name;
  std::function<Wave()> make;
  double target_lufs;  // the loudest 400 ms, as heard on both speakers
};

}  // namespace

int main(int argc, char** argv) {
  const Recipe recipes[] = {
      // Heard many times a minute: just over the music.
      {"touch", Touch, -22.5},
      {"fall", Fall, -19.0},
      {"delete", Delete, -19.0},
      {"safe", Safe, -19.0},
      // The big events stand out more; the title is no louder than the loudest of them.
      {"bomb", Bomb, -18.0},
      {"gameover", GameOver, -18.0},
      {"KavolenZ", Fanfare, -18.0},
  };
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvz-gen-sounds NAME OUT.wav\n");
    return 2;
  }
  const std::string name = argv[1], path = argv[2];
  const auto recipe =
      std::find_if(std::begin(recipes), std::end(recipes), [&](const Recipe& r) { return name == r.name; });
  if (recipe == std::end(recipes)) {
    std::fprintf(stderr, "kvz-gen-sounds: no recipe for '%s'\n", name.c_str());
    return 1;
  }
  Wave wave = recipe->make();
  // A decaying low note leaves an offset behind; nothing under 30 Hz reaches a listener anyway.
  HighPass(wave, 30);
  // Every sound ends on a short half-cosine, so none stops on a step.
  const std::size_t tail = std::min(wave.size(), Frames(0.01));
  for (std::size_t i = 0; i < tail; ++i)
    wave[wave.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * double(i) / double(tail));

  std::vector<float> samples(wave.begin(), wave.end());
  const kvz::loudness::Signal signal{samples.data(), samples.size(), 1, kRate, true};
  const double gain_db = recipe->target_lufs - kvz::loudness::MaxMomentary(signal);
  const double gain = std::pow(10.0, gain_db / 20.0);
  for (double& s : wave) s *= gain;
  if (PeakDb(wave) > kMaxPeakDb) {
    std::fprintf(stderr, "kvz-gen-sounds: %s peaks at %.1f dBFS at its loudness\n", name.c_str(), PeakDb(wave));
    return 1;
  }

  std::vector<char> bytes;
  const auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto data_bytes = static_cast<std::uint32_t>(2 * wave.size());
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  put(36 + data_bytes, 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(2 * kRate, 4), put(2, 2), put(16, 2);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put(data_bytes, 4);
  for (const double s : wave) {
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0))), 2);
  }
  // Written under a temporary name and renamed, so a failed run leaves no half file behind.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "kvz-gen-sounds: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "kvz-gen-sounds: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
