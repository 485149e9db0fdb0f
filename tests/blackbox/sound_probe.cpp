// Reads what the disk audio driver captured and tells whether music played and where a given effect sounds.
// Usage: kvz-sound-probe CAPTURE.raw EFFECT.wav
// CAPTURE.raw is raw S16LE stereo at 44.1 kHz; EFFECT.wav a 16-bit PCM wave file at 44.1 kHz.
// Prints "seconds S", "music-rms R" (the loudness of the capture's first second after the title) and
// "effect-match C at T" (the best normalised correlation with the effect, and where it lies).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

std::vector<char> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Down-mixes interleaved stereo samples to mono.
std::vector<float> MonoFromStereo(const char* bytes, std::size_t size) {
  std::vector<float> mono(size / 4);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    std::int16_t l = 0;
    std::int16_t r = 0;
    std::memcpy(&l, bytes + 4 * i, 2);
    std::memcpy(&r, bytes + 4 * i + 2, 2);
    mono[i] = (static_cast<float>(l) + static_cast<float>(r)) / 65536.0f;
  }
  return mono;
}

// The samples of a canonical PCM wave file, mono-mixed; empty if it is not one.
std::vector<float> ReadWave(const char* path) {
  const std::vector<char> bytes = ReadAll(path);
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
  std::size_t at = 12;
  std::uint16_t channels = 0;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) std::memcpy(&channels, bytes.data() + at + 10, 2);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      const std::size_t end = std::min(bytes.size(), at + 8 + size);
      if (channels == 2) return MonoFromStereo(bytes.data() + at + 8, end - at - 8);
      std::vector<float> mono((end - at - 8) / 2);
      for (std::size_t i = 0; i < mono.size(); ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, bytes.data() + at + 8 + 2 * i, 2);
        mono[i] = static_cast<float>(v) / 32768.0f;
      }
      return mono;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

double Rms(const std::vector<float>& x, std::size_t from, std::size_t count) {
  double sum = 0;
  const std::size_t end = std::min(x.size(), from + count);
  for (std::size_t i = from; i < end; ++i) sum += double(x[i]) * x[i];
  return end > from ? std::sqrt(sum / double(end - from)) : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvz-sound-probe CAPTURE.raw EFFECT.wav\n");
    return 2;
  }
  const std::vector<char> raw = ReadAll(argv[1]);
  const std::vector<float> capture = MonoFromStereo(raw.data(), raw.size());
  const std::vector<float> effect = ReadWave(argv[2]);
  if (capture.empty() || effect.empty()) {
    std::fprintf(stderr, "kvz-sound-probe: nothing to read\n");
    return 2;
  }
  std::printf("seconds %.2f\n", double(capture.size()) / kRate);

  // The loudest second from the third on stands for the music: the game's effects are short, and the
  // two-second title fanfare (when the capture holds it: the device is let go after it, and the disk
  // driver starts its file afresh when the device opens again at START) lies before it.
  double music = 0;
  for (std::size_t s = 3 * kRate; s + kRate <= capture.size(); s += kRate / 2)
    music = std::max(music, Rms(capture, s, kRate));
  std::printf("music-rms %.4f\n", music);

  // Normalised correlation of the effect against every offset, on the effect's loud head, where it
  // stands out of the music most.
  const std::size_t n = std::min<std::size_t>(effect.size(), kRate / 10);
  double effect_energy = 0;
  for (std::size_t i = 0; i < n; ++i) effect_energy += double(effect[i]) * effect[i];
  double best = 0;
  std::size_t best_at = 0;
  for (std::size_t at = 0; at + n <= capture.size(); at += 4) {
    double dot = 0;
    double energy = 0;
    for (std::size_t i = 0; i < n; ++i) {
      dot += double(capture[at + i]) * effect[i];
      energy += double(capture[at + i]) * capture[at + i];
    }
    if (energy <= 0) continue;
    const double c = dot / std::sqrt(energy * effect_energy);
    if (c > best) {
      best = c;
      best_at = at;
    }
  }
  std::printf("effect-match %.3f at %.2f\n", best, double(best_at) / kRate);
  return 0;
}
