// What the audio layer costs: opening a song on the event thread, the synth's rendering per second of
// music, the layer's own work per audio callback beyond that rendering, and an effect request.
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"
#include "audio/sdl_effects.h"

namespace kvz {
namespace {

constexpr int kBlock = AudioSystem::kBufferFrames;
constexpr int kBlocksPerSecond = (AudioSystem::kSampleRate + kBlock - 1) / kBlock;

// Opening the audio on this machine's default driver (without a sound card: every driver probed, then
// the dummy), as main() does before the window loads. Closing is timed apart.
void BM_OpenAudio(benchmark::State& state) {
  unsetenv("SDL_AUDIODRIVER");
  for (auto _ : state) {
    auto audio = AudioSystem::Open(KVZ_SOUND_DIR, [](std::function<void()>) {});
    state.PauseTiming();
    audio.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAudio)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

void BM_CloseAudio(benchmark::State& state) {
  unsetenv("SDL_AUDIODRIVER");
  for (auto _ : state) {
    state.PauseTiming();
    auto audio = AudioSystem::Open(KVZ_SOUND_DIR, [](std::function<void()>) {});
    state.ResumeTiming();
    audio.reset();
  }
}
BENCHMARK(BM_CloseAudio)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

// Loading the soundfont: what Prepare() takes off the window's start-up path.
void BM_WarmSoundFont(benchmark::State& state) {
  for (auto _ : state) {
    FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
    benchmark::DoNotOptimize(player.Prepare());
  }
}
BENCHMARK(BM_WarmSoundFont)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

// StartMusic on the event thread with the soundfont loaded: read the file, open, play.
void BM_StartMusicWarm(benchmark::State& state) {
  FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  player.Prepare();
  for (auto _ : state) {
    if (player.Open(KVZ_BENCH_SONG)) player.Play();
  }
}
BENCHMARK(BM_StartMusicWarm)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One second of the song rendered by fluidsynth alone, as a baseline for the player's cost.
void BM_SynthRenderOneSecond(benchmark::State& state) {
  for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", AudioSystem::kSampleRate);
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_synth_sfload(synth, AudioSystem::kSoundFont, 1);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add(player, KVZ_BENCH_SONG);
  fluid_player_set_loop(player, -1);
  fluid_player_play(player);
  std::vector<std::int16_t> buffer(2 * kBlock);
  for (auto _ : state) {
    for (int i = 0; i < kBlocksPerSecond; ++i) {
      fluid_synth_write_s16(synth, kBlock, buffer.data(), 0, 2, buffer.data(), 1, 2);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
}
BENCHMARK(BM_SynthRenderOneSecond)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same second through the player's Render, as the mixer's music hook calls it.
void BM_PlayerRenderOneSecond(benchmark::State& state) {
  FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  player.Open(KVZ_BENCH_SONG);
  player.Play();
  std::vector<std::int16_t> buffer(2 * kBlock);
  for (auto _ : state) {
    for (int i = 0; i < kBlocksPerSecond; ++i) {
      player.Render(buffer.data(), kBlock);
      if (player.Position() == player.Length()) player.Seek(0);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_PlayerRenderOneSecond)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The player's own work in one callback while a song plays, without the synth's samples: the lock,
// the position and end checks. Times kBlocksPerSecond gives its cost per second of music.
void BM_PlayerBookkeepingPerCallback(benchmark::State& state) {
  FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  player.Open(KVZ_BENCH_SONG);
  player.Play();
  std::vector<std::int16_t> buffer(2 * kBlock);
  player.Render(buffer.data(), kBlock);
  for (auto _ : state) {
    player.Render(buffer.data(), 0);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_PlayerBookkeepingPerCallback)->Unit(benchmark::kNanosecond)->Repetitions(5);

// The whole process's CPU while a song plays through the dummy driver in real time, as a share of one
// core: SDL's audio thread, the mixer, the hook and the synth together. Less the synth's own share
// (BM_SynthRenderOneSecond), it is what the layer adds. Argument 0: the device open with nothing
// playing, SDL's own cost of an open device.
void BM_ProcessCpuWhileASongPlays(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, [](std::function<void()>) {});
  if (!audio) {
    state.SkipWithError("no audio");
    return;
  }
  // StartMusic waits for the soundfont, so its loading stays out of the measured time.
  if (state.range(0) != 0) audio->music().StartMusic(KVZ_BENCH_SONG);
  double cpu_share = 0;
  for (auto _ : state) {
    const std::clock_t cpu_before = std::clock();
    const auto wall_before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu = double(std::clock() - cpu_before) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    cpu_share = 100.0 * cpu / wall;
  }
  state.counters["cpu_percent_of_a_core"] = cpu_share;
}
BENCHMARK(BM_ProcessCpuWhileASongPlays)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// An effect request on the event thread, its wave already decoded: cut, look up, start.
void BM_PlayEffectCached(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, [](std::function<void()>) {});
  if (!audio) {
    state.SkipWithError("no audio");
    return;
  }
  audio->sound().PlayEffect("Touch");
  for (auto _ : state) audio->sound().PlayEffect("Touch");
}
BENCHMARK(BM_PlayEffectCached)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
}  // namespace kvz

BENCHMARK_MAIN();
