// The sound module as the game's executable sees it: the slot that keeps the rules' requests until the
// module is loaded after the first paint, the loader's failures, and the real module made through its
// one export.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/module_loader.h"
#include "audio/sound_module.h"
#include "audio/sound_module_slot.h"

namespace kvz {
namespace {

// A module that writes down every call it gets, in order.
class RecordingModule final : public SoundModule, Sound, Music {
 public:
  // Only a reference to the caller's vector is kept, so that vector must outlive the module.
  explicit RecordingModule(std::vector<std::string>& calls) : calls_(calls) {}
  // The module serves as its own Sound and Music, so requests from every interface land in one
  // list, in the order they were made.
  Sound& sound() override { return *this; }
  Music& music() override { return *this; }
  void OpenDevice() override { calls_.push_back("open"); }
  // Reports the device ready at once and records nothing.
  bool WaitForDevice(std::chrono::steady_clock::time_point) override { return true; }
  void HoldDevice(bool hold) override { calls_.push_back(hold ? "hold" : "let go"); }
  // Opens no pads: it always returns nullptr.
  std::unique_ptr<PadSource> OpenPads(const std::string&, std::vector<std::string>&) override { return nullptr; }
  void PlayEffect(std::string_view name) override { calls_.push_back("effect " + std::string(name)); }
  void PlayWaveSync(const std::string& path) override { calls_.push_back("wave " + path); }
  void StartMusic(const std::string& path) override { calls_.push_back("start " + path); }
  void StopMusic() override { calls_.push_back("stop"); }

 private:
  std::vector<std::string>& calls_;
};

TEST(SoundModuleSlot, RequestsMadeBeforeTheModuleReachItInTheirOrderAndLaterOnesGoStraightThrough) {
  std::vector<std::string> calls;
  SoundModuleSlot slot;
  slot.sound().PlayEffect("KavolenZ");
  slot.music().StartMusic("Country.mid");
  slot.HoldDevice(true);
  slot.music().StopMusic();
  slot.music().StartMusic("Latin5.mid");
  slot.sound().PlayWaveSync("gameover.wav");
  // The six requests above were made while the slot was empty, so it has held them.
  EXPECT_EQ(slot.module(), nullptr);

  // Filling the slot is expected to replay the held requests in their original order, with
  // HoldDevice interleaved among the sound and music calls.
  slot.Fill(std::make_unique<RecordingModule>(calls));
  ASSERT_NE(slot.module(), nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"effect KavolenZ", "start Country.mid", "hold", "stop", "start Latin5.mid",
                                             "wave gameover.wav"}));

  // The list is cleared so the next check sees only requests made after the module arrived.
  calls.clear();
  slot.sound().PlayEffect("touch");
  slot.HoldDevice(false);
  slot.music().StopMusic();
  EXPECT_EQ(calls, (std::vector<std::string>{"effect touch", "let go", "stop"}));
}

TEST(SoundModuleSlot, WithoutTheModuleTheGameIsSilentForGoodAndALaterModuleIsNotTaken) {
  std::vector<std::string> calls;
  SoundModuleSlot slot;
  slot.sound().PlayEffect("KavolenZ");
  slot.music().StartMusic("Country.mid");
  // Filling with null is expected to drop the held requests and every later one.
  slot.Fill(nullptr);
  slot.sound().PlayEffect("touch");
  slot.HoldDevice(true);

  // Once the slot has been filled with null, this second module is expected to be refused.
  slot.Fill(std::make_unique<RecordingModule>(calls));
  EXPECT_EQ(slot.module(), nullptr);
  slot.music().StopMusic();
  EXPECT_TRUE(calls.empty());
}

// The number of lines in `text`.
int Lines(const std::string& text) {
  int lines = 0;
  // Each comparison adds 1 for a newline and 0 for any other character.
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST(LoadSoundModule, AModuleMissingOrNotTheSoundModuleIsOneLineAndNoModule) {
  struct Case {
    std::string path;
    std::string said;
  };
  const std::string dir = KVZ_SOUND_DIR;
  const Case cases[] = {
      {dir + "/no-such-module.so", "no-such-module.so: cannot open shared object file"},
      // A module of ours, but the live synthesiser: it exports no sound module.
      {dir + "/libkvz-live-music.so", "libkvz-live-music.so is not the game's module: it has no kvz_make_sound"},
      // Not a shared object at all.
      {dir + "/touch.wav", "touch.wav"},
  };
  for (const Case& c : cases) {
    std::ostringstream errors;
    // The posting callback drops every call, since these loads are expected to fail before
    // anything is posted.
    EXPECT_EQ(LoadSoundModule(c.path, SoundModuleSetup{dir, [](std::function<void()>) {}, dir}, errors), nullptr)
        << c.path;
    // rfind with position 0 is a prefix check: it returns 0 only when the text starts with the
    // prefix.
    EXPECT_EQ(errors.str().rfind("kavolenz: no sound and no game pads: ", 0), 0U) << errors.str();
    EXPECT_NE(errors.str().find(c.said), std::string::npos) << errors.str();
    // Exactly one newline: each failure is expected to write one whole line.
    EXPECT_EQ(Lines(errors.str()), 1) << errors.str();
  }
}

TEST(LoadSoundModule, TheBuiltModuleIsMadeThroughItsExportAndOpensTheDeviceAndThePads) {
  // Selects SDL's dummy audio driver, overwriting any existing value, so the device can open
  // without sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string dir = KVZ_SOUND_DIR;
  std::vector<std::function<void()>> posted;
  std::ostringstream errors;
  std::unique_ptr<SoundModule> module = LoadSoundModule(
      dir + "/" + kSoundModule,
      SoundModuleSetup{dir, [&posted](std::function<void()> call) { posted.push_back(std::move(call)); }, dir}, errors);
  ASSERT_NE(module, nullptr) << errors.str();
  EXPECT_EQ(errors.str(), "");

  SoundModuleSlot slot;
  // This effect is requested before the module arrives, so the slot holds it until Fill.
  slot.sound().PlayEffect("KavolenZ");
  slot.Fill(std::move(module));
  slot.module()->OpenDevice();
  // Waits at most ten seconds for the device to become ready.
  EXPECT_TRUE(slot.module()->WaitForDevice(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  std::vector<std::string> problems;
  // Even with no mapping file at that path, a pad source is expected back, with no problems
  // reported.
  EXPECT_NE(slot.module()->OpenPads(dir + "/no-such-gamecontrollerdb.txt", problems), nullptr);
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace kvz
