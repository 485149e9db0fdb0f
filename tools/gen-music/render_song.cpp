// kvz-render-song SONG.mid OUT.wav: renders one pass of a song through the game's own player (its
// soundfont, its gain) to a 44.1 kHz stereo wave file, up to the loop point, for listening, looking
// at spectrograms and measuring loudness on a machine with no speakers.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvz-render-song SONG.mid OUT.wav\n");
    return 2;
  }
  kvz::FluidSynthPlayer player(kvz::AudioSystem::kSoundFont, kvz::AudioSystem::kSampleRate);
  if (!player.Open(argv[1])) {
    std::fprintf(stderr, "kvz-render-song: cannot play %s\n", argv[1]);
    return 1;
  }
  bool ended = false;
  player.SetEndHandler([&ended] { ended = true; });
  player.Play();
  constexpr int kBlock = 64;
  std::vector<std::int16_t> pcm;
  // Ten minutes at most, whatever the file says.
  while (!ended && pcm.size() < 2U * 600 * kvz::AudioSystem::kSampleRate) {
    const std::size_t at = pcm.size();
    pcm.resize(at + 2 * kBlock);
    player.Render(pcm.data() + at, kBlock);
  }
  std::vector<char> bytes;
  const auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto data = static_cast<std::uint32_t>(2 * pcm.size());
  const std::uint32_t rate = kvz::AudioSystem::kSampleRate;
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(2, 2), put(rate, 4), put(4 * rate, 4), put(4, 2), put(16, 2);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (const std::int16_t s : pcm) put(static_cast<std::uint16_t>(s), 2);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
