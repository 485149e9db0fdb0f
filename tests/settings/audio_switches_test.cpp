// The Music and Sound effects switches: what reaches the real ports, and in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_switches.h"
#include "recording_ports.h"

namespace kvz {
namespace {

// One recorder behind both switches, so the order across them shows.
using Log = sim::RecordingPorts;

TEST(EffectsSwitch, OffSilencesEveryRequestAndOnPassesThemInTheirOrder) {
  Log real;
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
  EXPECT_EQ(real.log, (std::vector<std::string>{"sound Touch", "sound Del", "sound-wait bomb", "sound gameover"}));
}

TEST(MusicSwitch, OffStopsTheSongAtOnceAndNoNewSongStarts) {
  Log real;
  SwitchableMusic music(real, true);
  music.StartMusic("/game/Latin5.mid");
  music.SetOn(false);
  EXPECT_EQ(real.log, (std::vector<std::string>{"music Latin5.mid", "music-stop"}));
  real.log.clear();
  // The next game's song does not start; its stop still passes, as stopping nothing is harmless.
  music.StopMusic();
  music.StartMusic("/game/Mexico.mid");
  music.StopMusic();
  EXPECT_EQ(real.log, (std::vector<std::string>{"music-stop", "music-stop"}));
}

TEST(MusicSwitch, OnAgainStartsTheGamesSongOnlyWhileAGameRuns) {
  Log real;
  SwitchableMusic music(real, false);
  // The title screen: nothing plays and nothing starts.
  music.SetOn(true);
  music.SetOn(false);
  EXPECT_TRUE(real.log.empty());
  // During a game: the song of this game.
  music.StartMusic("/game/Country.mid");
  music.SetOn(true);
  EXPECT_EQ(real.log, (std::vector<std::string>{"music Country.mid"}));
  // After the game over: nothing again.
  music.StopMusic();
  music.SetOn(false);
  music.SetOn(true);
  EXPECT_EQ(real.log, (std::vector<std::string>{"music Country.mid", "music-stop"}));
  // Switching to the state it is already in does nothing.
  music.StartMusic("/game/Hijinks.mid");
  music.SetOn(true);
  EXPECT_EQ(real.log.back(), "music Hijinks.mid");
  EXPECT_EQ(real.log.size(), 3U);
}

}  // namespace
}  // namespace kvz
