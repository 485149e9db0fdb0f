// kvz-render-loop SONG.mid OUT.ogg NOISE_DB: renders a song through the game's own player (its soundfont,
// gain, voices, reverb and chorus) as the game hears it, and encodes it as Ogg FLAC for the game to stream
// instead of synthesising it live, its low bits rounded off to stay NOISE_DB under the music's level.
//
// What is heard live is a first pass from silence, then every later pass carrying the reverb and
// release tails of the one before. So the file holds pass 1 and the first seconds of pass 2, where those
// tails ring; the loop is a pass long and ends there, so it starts a few seconds into pass 1, where the
// tails have died away. The loop's start and length, in frames, and the fingerprint of the song's bytes
// go into the stream's comments; the game streams the file only while the song's bytes still have that
// fingerprint.
#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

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

// The FLAC block: the rounding is chosen block by block, so the encoder finds the same low bits zero
// all through each.
constexpr std::size_t kBlockFrames = 4096;

// Rounds off as many low bits of each block as keeps the rounding's energy `margin_db` under the block's
// own; the encoder then stores those zeros in no bits at all, which is what makes the file small. The
// noise follows the music's level, as a lossy codec's would, but as plain rounding it nulls against
// the live render to that depth in every block: quiet passages and fading tails keep the bits they need.
void RoundOffLowBits(std::vector<std::int16_t>& pcm, double margin_db) {
  const std::size_t frames = pcm.size() / 2;
  const double allowed = std::pow(10.0, -margin_db / 10);
  for (std::size_t block = 0; block < frames; block += kBlockFrames) {
    const auto from = pcm.begin() + static_cast<std::ptrdiff_t>(2 * block);
    const auto to = pcm.begin() + static_cast<std::ptrdiff_t>(2 * std::min(frames, block + kBlockFrames));
    double energy = 0;
    for (auto it = from; it != to; ++it) energy += double(*it) * *it;
    const auto rounded = [](std::int16_t sample, long step) {
      return std::clamp(std::lround(double(sample) / double(step)) * step, -32768L, 32768L - step);
    };
    for (int bits = 12; bits > 0; --bits) {
      const long step = 1L << bits;
      double noise = 0;
      for (auto it = from; it != to; ++it) noise += std::pow(double(rounded(*it, step) - *it), 2);
      if (noise > energy * allowed) continue;
      for (auto it = from; it != to; ++it) *it = static_cast<std::int16_t>(rounded(*it, step));
      break;
    }
  }
}

// Ogg FLAC, so the file keeps the name and container it always had; the loop's tags and the song's
// fingerprint go into its Vorbis comment block.
bool Encode(const Render& render, const std::string& fingerprint, const std::string& path) {
  FLAC__StreamMetadata* comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  const auto tag = [comments](std::string_view name, const std::string& value) {
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    return FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, std::string(name).c_str(),
                                                                          value.c_str()) &&
           FLAC__metadata_object_vorbiscomment_append_comment(comments, entry, false);
  };
  bool ok = comments != nullptr && tag(kvz::kLoopStartTag, std::to_string(render.loop_start)) &&
            tag(kvz::kLoopLengthTag, std::to_string(render.loop_length)) && tag(kvz::kSongFingerprintTag, fingerprint);
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  const std::size_t frames = render.pcm.size() / 2;
  if (ok && encoder != nullptr) {
    FLAC__stream_encoder_set_channels(encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, kRate);
    FLAC__stream_encoder_set_compression_level(encoder, 8);
    FLAC__stream_encoder_set_blocksize(encoder, kBlockFrames);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, frames);
    // A fixed serial number, so the same song renders to the same bytes.
    FLAC__stream_encoder_set_ogg_serial_number(encoder, 0x4b765a);
    FLAC__StreamMetadata* metadata[] = {comments};
    FLAC__stream_encoder_set_metadata(encoder, metadata, 1);
    ok = FLAC__stream_encoder_init_ogg_file(encoder, path.c_str(), nullptr, nullptr) ==
         FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    std::vector<FLAC__int32> chunk;
    constexpr std::size_t kChunk = 16 * kBlockFrames;
    for (std::size_t at = 0; ok && at < frames; at += kChunk) {
      const std::size_t count = std::min(kChunk, frames - at);
      chunk.assign(render.pcm.begin() + static_cast<std::ptrdiff_t>(2 * at),
                   render.pcm.begin() + static_cast<std::ptrdiff_t>(2 * (at + count)));
      ok = FLAC__stream_encoder_process_interleaved(encoder, chunk.data(), static_cast<std::uint32_t>(count));
    }
    ok = FLAC__stream_encoder_finish(encoder) && ok;
  }
  if (encoder != nullptr) FLAC__stream_encoder_delete(encoder);
  if (comments != nullptr) FLAC__metadata_object_delete(comments);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: kvz-render-loop SONG.mid OUT.ogg NOISE_DB\n");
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
  RoundOffLowBits(render.pcm, std::strtod(argv[3], nullptr));
  if (!Encode(render, kvz::SongFingerprint(bytes), temporary) || std::rename(temporary.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "kvz-render-loop: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: loop from frame %zu, %zu frames\n", argv[2], render.loop_start, render.loop_length);
  return 0;
}
