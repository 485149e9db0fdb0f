// kvz-render-loop SONG.mid OUT.ogg QUALITY (Vorbis 0..10): renders a song through the game's own player (its soundfont,
// gain, voices, reverb and chorus) as the game hears it, and encodes it as Ogg Vorbis for the game to
// stream instead of synthesising it live.
//
// What is heard live is a first pass from silence, then every later pass carrying the reverb and
// release tails of the one before. So the file holds pass 1 and the first seconds of pass 2, where those
// tails ring; the loop is a pass long and ends there, so it starts a few seconds into pass 1, where the
// tails have died away. The loop's start and length, in frames, and the fingerprint of the song's bytes
// go into the stream's comments; the game streams the file only while the song's bytes still have that
// fingerprint.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"
#include "audio/song_tags.h"

namespace {

constexpr int kRate = kvz::AudioSystem::kSampleRate;
// How much of pass 2 the file holds: long enough for pass 1's reverb and release tails to have died away.
constexpr std::size_t kTailFrames = 6 * kRate;
// The fade at the loop's end into the frames before its start.
constexpr std::size_t kSeamFrames = 2048;

struct Render {
  std::vector<std::int16_t> pcm;  // interleaved stereo, pass 1 then pass 2
  std::size_t loop_start = 0;     // frames
  std::size_t loop_length = 0;
};

// Renders until the player has reached the song's end twice, in the device's buffer size, as the
// mixer's music hook asks for it (the player steps in its own 64-frame blocks inside each call).
bool RenderTwoPasses(const std::string& song, Render& render) {
  kvz::FluidSynthPlayer player(kvz::AudioSystem::kSoundFont, kRate);
  if (!player.Open(song)) return false;
  // The frame at which each end was reached: the player starts the song again within the block.
  std::vector<std::size_t> ends;
  std::size_t frames = 0;
  constexpr int kBlock = 64;
  player.SetEndHandler([&] { ends.push_back(frames + kBlock); });
  player.Play();
  // Ten minutes a pass at most, whatever the file says.
  while (ends.size() < 2 && frames < 2U * 600 * kRate) {
    render.pcm.resize(2 * (frames + kBlock));
    player.Render(render.pcm.data() + 2 * frames, kBlock);
    frames += kBlock;
  }
  if (ends.size() < 2) return false;
  // An end reported during a block means the next pass started in that block's first frames; blocks are
  // the player's own 64 frames, so the pass starts at the block's end.
  const std::size_t pass1 = ends[0], pass = ends[1] - ends[0];
  // A song shorter than twice the tail (the tests' own) keeps half a pass.
  const std::size_t tail = std::min(kTailFrames, pass / 2);
  if (tail <= kSeamFrames || pass1 + tail < pass + kSeamFrames) return false;
  render.pcm.resize(2 * (pass1 + tail));
  render.loop_length = pass;
  render.loop_start = pass1 + tail - pass;
  // No two live passes are the same samples (each starts at its own phase of the synth's 64-frame
  // blocks, and the chorus sweeps on), so the file's last frames do not run on into the loop's first as
  // they did into their own. They are faded, over a few tens of milliseconds, into the frames before the
  // loop's start: the jump back then continues exactly as the file's first way through did.
  const std::size_t end = pass1 + tail;
  for (std::size_t i = 0; i < kSeamFrames; ++i) {
    const double w = 0.5 - 0.5 * std::cos(M_PI * double(i + 1) / double(kSeamFrames));
    const std::size_t to = end - kSeamFrames + i, from = render.loop_start - kSeamFrames + i;
    for (std::size_t c = 0; c < 2; ++c) {
      const double mixed = (1 - w) * render.pcm[2 * to + c] + w * render.pcm[2 * from + c];
      render.pcm[2 * to + c] = static_cast<std::int16_t>(std::lround(mixed));
    }
  }
  return true;
}

bool Encode(const Render& render, const std::string& fingerprint, float quality, const std::string& path) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 2, kRate, quality) != 0) return false;
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  const auto tag = [&comment](std::string_view name, const std::string& value) {
    vorbis_comment_add_tag(&comment, std::string(name).c_str(), value.c_str());
  };
  tag(kvz::kLoopStartTag, std::to_string(render.loop_start));
  tag(kvz::kLoopLengthTag, std::to_string(render.loop_length));
  tag(kvz::kSongFingerprintTag, fingerprint);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // A fixed serial number, so the same song renders to the same bytes.
  ogg_stream_init(&stream, 0x4b765a);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ogg_page page;
  ogg_packet packet;
  const auto write_page = [&out, &page] {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  {
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) write_page();
  }
  const std::size_t frames = render.pcm.size() / 2;
  constexpr std::size_t kChunk = 4096;
  bool end = false;
  for (std::size_t at = 0; !end;) {
    const std::size_t count = std::min(kChunk, frames - at);
    if (count == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (std::size_t i = 0; i < count; ++i) {
        buffer[0][i] = static_cast<float>(render.pcm[2 * (at + i)] / 32768.0);
        buffer[1][i] = static_cast<float>(render.pcm[2 * (at + i) + 1] / 32768.0);
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      at += count;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          write_page();
          if (ogg_page_eos(&page) != 0) end = true;
        }
      }
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kvz-render-loop SONG.mid OUT.ogg QUALITY\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Render render;
  if (!in.good() && !in.eof()) return 1;
  if (!RenderTwoPasses(argv[1], render)) {
    std::fprintf(stderr, "kvz-render-loop: cannot render %s through the game's player\n", argv[1]);
    return 1;
  }
  const std::string temporary = std::string(argv[2]) + ".part";
  if (!Encode(render, kvz::SongFingerprint(bytes), std::strtof(argv[3], nullptr) / 10.0F, temporary) ||
      std::rename(temporary.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "kvz-render-loop: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: loop from frame %zu, %zu frames\n", argv[2], render.loop_start, render.loop_length);
  return 0;
}
