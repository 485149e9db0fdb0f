// A sound server that accepts the connection and never answers: the audio layer must not wait on it.
// Each case runs in a child process of its own, since the opening it leaves behind stays stuck inside
// SDL for as long as the server keeps silent.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "audio/audio_system.h"
#include "temp_dir.h"

namespace kvz {
namespace {

using Clock = std::chrono::steady_clock;

// Listens on a Unix socket and never accepts: the kernel completes each connection into the backlog,
// and whatever the client sends goes unanswered.
class SilentServer {
 public:
  SilentServer() {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 16), 0);
  }
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  const std::string& path() const { return path_; }

 private:
  const kvz::testing::TempDir scratch_;
  const std::string path_ = scratch_.File("server");
  int fd_ = -1;
};

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Runs in the child: every step must return well within the 30 s the server would hold it; prints how
// long each took. The limit leaves room for a busy machine.
void EveryStepReturnsPromptly(const std::string& server) {
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("PULSE_SERVER", ("unix:" + server).c_str(), 1);
  constexpr long long kLimitMs = 1500;
  int failures = 0;
  const auto step = [&failures](const char* what, const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    const long long took = MillisecondsSince(start);
    std::fprintf(stderr, "%s: %lld ms\n", what, took);
    if (took > kLimitMs) ++failures;
  };
  std::unique_ptr<AudioSystem> audio;
  // No soundfont: loading one would time the disk, not the device.
  step("start", [&] {
    audio = AudioSystem::Start(
        KVZ_SOUND_DIR, [](std::function<void()>) {}, "/nonexistent/none.sf2");
  });
  step("wait for the device", [&] {
    if (audio->WaitForDevice(Clock::now() + std::chrono::milliseconds(300))) ++failures;
  });
  step("title effect", [&] { audio->sound().PlayEffect("Title"); });
  step("song", [&] { audio->music().StartMusic(KVZ_TEST_SONG); });
  step("bomb", [&] { audio->sound().PlayWaveSync(KVZ_SOUND_DIR "/bomb"); });
  step("stop", [&] { audio->music().StopMusic(); });
  step("close", [&] { audio.reset(); });
  std::fflush(stderr);
  // This runs in the death test's child, which leaves without destructors: its own server's folder goes here.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(server).parent_path(), ignored);
  std::_Exit(failures);
}

TEST(HungSoundServer, NeitherTheOpeningNorAnyRequestWaitsOnIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SilentServer server;
  EXPECT_EXIT(EveryStepReturnsPromptly(server.path()), ::testing::ExitedWithCode(0), "close: ");
}

}  // namespace
}  // namespace kvz
