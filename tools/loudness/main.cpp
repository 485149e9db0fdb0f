// kvz-loudness FILE.wav: prints the loudest momentary loudness and the integrated loudness (LUFS), the
// loudness range (LU) and the sample peak (dBFS) of a 16-bit PCM wave file, and for a stereo file how
// alike its channels are. A mono file counts as played on both speakers, as the game plays its effects.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "loudness.h"

namespace {

std::uint32_t Le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvz-loudness FILE.wav\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    std::fprintf(stderr, "kvz-loudness: %s is no wave file\n", argv[1]);
    return 1;
  }
  int channels = 0, rate = 0, bits = 0;
  std::vector<float> samples;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::size_t size = Le(b, at + 4, 4), body = at + 8;
    if (body + size > b.size()) break;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      channels = static_cast<int>(Le(b, body + 2, 2));
      rate = static_cast<int>(Le(b, body + 4, 4));
      bits = static_cast<int>(Le(b, body + 14, 2));
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(Le(b, body + i, 2))) / 32768.0F);
      }
    }
    at = body + size + (size & 1);
  }
  if (bits != 16 || channels < 1 || rate <= 0 || samples.empty()) {
    std::fprintf(stderr, "kvz-loudness: %s is not 16-bit PCM\n", argv[1]);
    return 1;
  }
  float peak = 0;
  for (const float s : samples) peak = std::fmax(peak, std::fabs(s));
  // How alike the two speakers are (1: mono).
  double lr = 0, ll = 0, rr = 0;
  for (std::size_t i = 0; channels == 2 && i + 1 < samples.size(); i += 2) {
    lr += double(samples[i]) * samples[i + 1], ll += double(samples[i]) * samples[i],
        rr += double(samples[i + 1]) * samples[i + 1];
  }
  const kvz::loudness::Signal signal{samples.data(), samples.size() / static_cast<std::size_t>(channels), channels,
                                     rate, channels == 1};
  std::printf("momentary-max %.2f integrated %.2f range %.2f peak %.2f\n", kvz::loudness::MaxMomentary(signal),
              kvz::loudness::Integrated(signal), kvz::loudness::Range(signal),
              20.0 * std::log10(std::fmax(peak, 1e-9F)));
  if (channels == 2) std::printf("left-right correlation %.3f\n", lr / std::sqrt(ll * rr + 1e-30));
  return 0;
}
