// Sound files that are not what their names say: a directory, a FIFO, a link to an endless device and
// a file far too large, as a song, as an effect and as the soundfont. Each means no sound and nothing
// else: no exception, no wait, nothing printed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "audio/audio_system.h"
#include "audio/fluidsynth_player.h"
#include "audio/sdl_effects.h"
#include "audio/song_player.h"
#include "temp_dir.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch folder with one hostile file of each kind under the given extension.
class HostileFolder {
 public:
  explicit HostileFolder(const std::string& extension) : extension_(extension) {
    fs::create_directory(Path("Directory"));
    EXPECT_EQ(::mkfifo(Path("Fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", Path("Zero"));
  }
  HostileFolder(const HostileFolder&) = delete;
  HostileFolder& operator=(const HostileFolder&) = delete;

  std::string Path(const std::string& name) const { return dir_.File(name + "." + extension_); }

  // A file that starts as `header` says and then holds `size` bytes in all (sparse: no disk is used).
  std::string Oversized(const std::vector<char>& header, std::uintmax_t size) const {
    const std::string path = Path("Oversized");
    {
      std::ofstream out(path, std::ios::binary);
      out.write(header.data(), static_cast<std::streamsize>(header.size()));
    }
    fs::resize_file(path, size);
    return path;
  }

  std::vector<std::string> Paths() const { return {Path("Directory"), Path("Fifo"), Path("Zero")}; }

 private:
  std::string extension_;
  const kvz::testing::TempDir dir_;
};

// Runs `call` and fails if it has not returned within two seconds; a call stuck opening the FIFO is
// then freed by opening the FIFO's other end, so the test itself never hangs.
void ReturnsPromptly(const std::function<void()>& call, const std::string& fifo, const std::string& what) {
  auto running = std::async(std::launch::async, call);
  if (running.wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
    running.get();
    return;
  }
  ADD_FAILURE() << what << " did not return within 2 s";
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  running.wait();
}

std::vector<char> LittleEndian(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

// A 16-bit mono 44.1 kHz wave header whose data chunk claims `data_bytes`.
std::vector<char> WaveHeader(std::uint32_t data_bytes) {
  std::vector<char> header;
  const auto put = [&header](const std::vector<char>& bytes) {
    header.insert(header.end(), bytes.begin(), bytes.end());
  };
  const auto text = [&put](const char* four) { put(std::vector<char>(four, four + 4)); };
  text("RIFF");
  put(LittleEndian(36 + data_bytes));
  text("WAVE");
  text("fmt ");
  put(LittleEndian(16));
  put({1, 0, 1, 0});  // PCM, one channel
  put(LittleEndian(44100));
  put(LittleEndian(88200));
  put({2, 0, 16, 0});  // two bytes a frame, 16 bits
  text("data");
  put(LittleEndian(data_bytes));
  return header;
}

TEST(HostileSong, IsNoSongAndThePlayerStaysUsable) {
  HostileFolder folder("mid");
  std::vector<std::string> paths = folder.Paths();
  // A MIDI header in front of far more than any song holds.
  paths.push_back(folder.Oversized({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, kMaxSongBytes + 1));
  FluidSynthPlayer player(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  for (const std::string& path : paths) {
    ReturnsPromptly([&] { EXPECT_FALSE(player.Open(path)) << path; }, folder.Path("Fifo"), path);
    EXPECT_FALSE(player.HasSong()) << path;
  }
  EXPECT_TRUE(player.Open(KVZ_TEST_SONG)) << "a real song still opens after them";
}

TEST(HostileSong, ThroughTheMusicPortMeansNoMusicAndNoException) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  HostileFolder folder("mid");
  std::vector<std::function<void()>> posted;
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, [&posted](std::function<void()> call) { posted.push_back(call); });
  ASSERT_NE(audio, nullptr);
  for (const std::string& path : folder.Paths()) {
    ReturnsPromptly([&] { EXPECT_NO_THROW(audio->music().StartMusic(path)) << path; }, folder.Path("Fifo"), path);
    EXPECT_FALSE(audio->player().HasSong()) << path;
    audio->music().StopMusic();
  }
  for (auto& call : posted) call();
  audio->Close();
}

TEST(HostileEffect, PlaysNothingAndCutsWhatPlayed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  HostileFolder folder("wav");
  std::vector<std::string> paths = folder.Paths();
  // A well-formed wave whose data would decode to far more than any effect.
  const auto oversized_data = static_cast<std::uint32_t>(kMaxWaveBytes + 2);
  paths.push_back(folder.Oversized(WaveHeader(oversized_data), 44 + std::uintmax_t{oversized_data}));
  auto audio = AudioSystem::Open(KVZ_SOUND_DIR, [](std::function<void()>) {});
  ASSERT_NE(audio, nullptr);
  for (const std::string& path : paths) {
    audio->effects_for_tests().PlayEffect("Title");
    ASSERT_TRUE(audio->effects_for_tests().Playing());
    ReturnsPromptly([&] { audio->effects_for_tests().PlayWaveAsync(path); }, folder.Path("Fifo"), path);
    EXPECT_FALSE(audio->effects_for_tests().Playing()) << path;
    const auto start = Clock::now();
    ReturnsPromptly([&] { audio->sound().PlayWaveSync(path); }, folder.Path("Fifo"), path);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << path;
  }
  audio->Close();
}

TEST(HostileSoundFont, MeansNoMusicWithoutAWordPrinted) {
  HostileFolder folder("sf2");
  std::vector<std::string> paths = folder.Paths();
  paths.push_back(folder.Oversized({}, 0));  // empty
  const std::string garbage = folder.Path("Garbage");
  std::ofstream(garbage) << "this is no soundfont, though it is long enough to have a header";
  paths.push_back(garbage);
  // The real soundfont cut off after its first 64 KB: its header is whole, its body is not.
  const std::string cut = folder.Path("Cut");
  fs::copy_file(AudioSystem::kSoundFont, cut);
  fs::resize_file(cut, 64 * 1024);
  paths.push_back(cut);
  for (const std::string& path : paths) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    bool warm = true;
    ReturnsPromptly(
        [&] {
          FluidSynthPlayer player(path, AudioSystem::kSampleRate);
          warm = player.Prepare();
        },
        folder.Path("Fifo"), path);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(warm) << path;
    EXPECT_EQ(out + err, "") << path;
  }
  FluidSynthPlayer real(AudioSystem::kSoundFont, AudioSystem::kSampleRate);
  EXPECT_TRUE(real.Prepare());
}

}  // namespace
}  // namespace kvz
