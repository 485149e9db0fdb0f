// The Music and Sound effects switches: what reaches the real ports, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_switches.h"

namespace kvz {
namespace {

// One log for both ports, so the order across them shows.
struct Log {
  std::vector<std::string> calls;
};

class LoggedSound final : public Sound {
 public:
  explicit LoggedSound(Log& log) : log_(log) {}
  void PlayEffect(std::string_view name) override { log_.calls.push_back("effect " + std::string(name)); }
  void PlayWaveSync(const std::string& path) override { log_.calls.push_back("sync " + path); }

 private:
  Log& log_;
};

class LoggedMusic final : public Music {
 public:
  explicit LoggedMusic(Log& log) : log_(log) {}
  void StartMusic(const std::string& path) override { log_.calls.push_back("start " + path); }
  void StopMusic() override { log_.calls.push_back("stop"); }

 private:
  Log& log_;
};

TEST(EffectsSwitch, OffSilencesEveryRequestAndOnPassesThemInTheirOrder) {
  Log log;
  LoggedSound real(log);
  SwitchableSound sound(real, true);
  sound.PlayEffect("Touch");
  sound.PlayEffect("Del");
  sound.SetOn(false);
  sound.PlayEffect("Fall");
  sound.PlayWaveSync("/game/bomb");
  sound.PlayEffect("gameover");
  sound.SetOn(true);
  sound.PlayWaveSync("/game/bomb");
  sound.PlayEffect("gameover");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"effect Touch", "effect Del", "sync /game/bomb", "effect gameover"}));
}

TEST(MusicSwitch, OffStopsTheSongAtOnceAndNoNewSongStarts) {
  Log log;
  LoggedMusic real(log);
  SwitchableMusic music(real, true);
  music.StartMusic("/game/Latin5.mid");
  music.SetOn(false);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"start /game/Latin5.mid", "stop"}));
  log.calls.clear();
  // The next game's song does not start; its stop still passes, as stopping nothing is harmless.
  music.StopMusic();
  music.StartMusic("/game/Mexico.mid");
  music.StopMusic();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"stop", "stop"}));
}

TEST(MusicSwitch, OnAgainStartsTheGamesSongOnlyWhileAGameRuns) {
  Log log;
  LoggedMusic real(log);
  SwitchableMusic music(real, false);
  // The title screen: nothing plays and nothing starts.
  music.SetOn(true);
  music.SetOn(false);
  EXPECT_TRUE(log.calls.empty());
  // During a game: the song of this game.
  music.StartMusic("/game/Country.mid");
  music.SetOn(true);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"start /game/Country.mid"}));
  // After the game over: nothing again.
  music.StopMusic();
  music.SetOn(false);
  music.SetOn(true);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"start /game/Country.mid", "stop"}));
  // Switching to the state it is already in does nothing.
  music.StartMusic("/game/Hijinks.mid");
  music.SetOn(true);
  EXPECT_EQ(log.calls.back(), "start /game/Hijinks.mid");
  EXPECT_EQ(log.calls.size(), 3U);
}

}  // namespace
}  // namespace kvz
