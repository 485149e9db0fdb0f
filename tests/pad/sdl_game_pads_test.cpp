// Controllers through SDL, with SDL's virtual joystick: each input's command, hot-plug and unplug, the
// repeat of a held d-pad, and the mappings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sdl_game_pads.h"
#include "temp_dir.h"
#include "virtual_pad.h"

namespace kvz {
namespace {

using test::VirtualPad;
using Kind = PadCommand::Kind;

struct Input {
  const char* title;
  void (*press)(VirtualPad& pad, bool down);
  PadCommand expected;
};

void PrintTo(const Input& c, std::ostream* os) { *os << c.title; }

template <SDL_GameControllerButton kButton>
void Button(VirtualPad& pad, bool down) {
  pad.Button(kButton, down);
}

template <SDL_GameControllerAxis kAxis, Sint16 kFull>
void Stick(VirtualPad& pad, bool down) {
  pad.Axis(kAxis, down ? kFull : 0);
}

class APadInput : public ::testing::TestWithParam<Input> {};

// The press sends its command once; holding it a moment and letting go sends nothing more.
TEST_P(APadInput, SendsItsCommandOncePerPush) {
  auto pads = SdlGamePads::Open("");
  ASSERT_NE(pads, nullptr);
  VirtualPad pad;
  ASSERT_TRUE(pad.attached());
  EXPECT_TRUE(pads->Poll(0).empty());
  ASSERT_EQ(pads->connected(), 1);

  GetParam().press(pad, true);
  EXPECT_EQ(pads->Poll(10), std::vector<PadCommand>{GetParam().expected});
  EXPECT_TRUE(pads->Poll(100).empty());
  GetParam().press(pad, false);
  EXPECT_TRUE(pads->Poll(120).empty());
  EXPECT_TRUE(pads->Poll(1000).empty());
  // A second push is a second command.
  GetParam().press(pad, true);
  EXPECT_EQ(pads->Poll(1010), std::vector<PadCommand>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, APadInput,
    ::testing::Values(Input{"d-pad left", Button<SDL_CONTROLLER_BUTTON_DPAD_LEFT>, {Kind::kKey, 37}},
                      Input{"d-pad up", Button<SDL_CONTROLLER_BUTTON_DPAD_UP>, {Kind::kKey, 38}},
                      Input{"d-pad right", Button<SDL_CONTROLLER_BUTTON_DPAD_RIGHT>, {Kind::kKey, 39}},
                      Input{"d-pad down", Button<SDL_CONTROLLER_BUTTON_DPAD_DOWN>, {Kind::kKey, 40}},
                      Input{"stick left", Stick<SDL_CONTROLLER_AXIS_LEFTX, -32768>, {Kind::kKey, 37}},
                      Input{"stick up", Stick<SDL_CONTROLLER_AXIS_LEFTY, -32768>, {Kind::kKey, 38}},
                      Input{"stick right", Stick<SDL_CONTROLLER_AXIS_LEFTX, 32767>, {Kind::kKey, 39}},
                      Input{"stick down", Stick<SDL_CONTROLLER_AXIS_LEFTY, 32767>, {Kind::kKey, 40}},
                      Input{"START", Button<SDL_CONTROLLER_BUTTON_START>, {Kind::kStart, 0}},
                      Input{"BACK", Button<SDL_CONTROLLER_BUTTON_BACK>, {Kind::kBack, 0}},
                      Input{"A", Button<SDL_CONTROLLER_BUTTON_A>, {Kind::kAccept, 0}},
                      Input{"B", Button<SDL_CONTROLLER_BUTTON_B>, {Kind::kCancel, 0}}),
    [](const ::testing::TestParamInfo<Input>& param) {
      std::string name;
      for (const char* c = param.param.title; *c != '\0'; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(SdlGamePads, OtherButtonsAndTheRightStickSendNothing) {
  auto pads = SdlGamePads::Open("");
  ASSERT_NE(pads, nullptr);
  VirtualPad pad;
  pads->Poll(0);
  for (auto button : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_GUIDE,
                      SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSTICK})
    pad.Button(button, true);
  pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
  pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  // Within the dead zone.
  pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
  EXPECT_TRUE(pads->Poll(10).empty());
  EXPECT_TRUE(pads->Poll(500).empty());
}

TEST(SdlGamePads, AHeldDpadRepeatsLikeAHeldKeyOnTheInjectedClock) {
  auto pads = SdlGamePads::Open("");
  ASSERT_NE(pads, nullptr);
  VirtualPad pad;
  pads->Poll(0);
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  std::vector<std::int64_t> sent;
  for (std::int64_t now = 1000; now <= 1400; now += 10)
    for (const PadCommand& command : pads->Poll(now)) {
      EXPECT_EQ(command, (PadCommand{Kind::kKey, 39}));
      sent.push_back(now);
    }
  EXPECT_EQ(sent, (std::vector<std::int64_t>{1000, 1250, 1300, 1350, 1400}));
  // Polled no later than the next repeat is due.
  EXPECT_LE(pads->PollDelayMs(1400), 10);
  EXPECT_EQ(pads->PollDelayMs(1445), 5);
  // Held long past the active time, it still repeats on time.
  EXPECT_EQ(pads->PollDelayMs(5000), 0);
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  EXPECT_TRUE(pads->Poll(1450).empty());
  EXPECT_TRUE(pads->Poll(1500).empty());
  // Let go: polled often for two seconds after the last input, then at the resting pace.
  EXPECT_EQ(pads->PollDelayMs(3449), SdlGamePads::kPollPadsMs);
  EXPECT_EQ(pads->PollDelayMs(3450), SdlGamePads::kRestingPollMs);
}

TEST(SdlGamePads, PadsPluggedInBeforeAndAfterTheStartAreSeenAndUnpluggingForgetsOnlyThatOne) {
  // Subsystem started by a first user, so the pad can be attached before the game's own start.
  auto first = SdlGamePads::Open("");
  ASSERT_NE(first, nullptr);
  VirtualPad before;
  auto pads = SdlGamePads::Open("");
  first.reset();
  pads->Poll(0);
  EXPECT_EQ(pads->connected(), 1);
  EXPECT_EQ(pads->PollDelayMs(0), SdlGamePads::kPollPadsMs);

  VirtualPad after;
  pads->Poll(10);
  EXPECT_EQ(pads->connected(), 2);
  after.Button(SDL_CONTROLLER_BUTTON_START, true);
  before.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(pads->Poll(20).size(), 2U);

  // Pulled out while its direction is held: nothing more comes from it, and the other pad works on.
  before.Unplug();
  EXPECT_TRUE(pads->Poll(30).empty());
  EXPECT_EQ(pads->connected(), 1);
  EXPECT_TRUE(pads->Poll(400).empty());
  after.Button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(pads->Poll(410), (std::vector<PadCommand>{{Kind::kAccept, 0}}));

  after.Unplug();
  pads->Poll(420);
  EXPECT_EQ(pads->connected(), 0);
}

// With no pad nothing is polled until the device folder changes; then the window looks four times a
// second while udev and SDL catch up, and goes back to waiting. Where nothing can be watched, it looks
// every two seconds.
TEST(SdlGamePads, WithNoPadOnlyAChangeInTheDeviceFolderStartsAShortSpellOfLooking) {
  const kvz::testing::TempDir scratch;
  const std::filesystem::path folder = std::filesystem::path(scratch.path()) / "input";
  std::filesystem::create_directories(folder);
  auto pads = SdlGamePads::Open("", folder.string());
  ASSERT_NE(pads, nullptr);
  ASSERT_GE(pads->wake_fd(), 0);
  pads->Poll(0);
  EXPECT_EQ(pads->PollDelayMs(0), PadSource::kUntilWoken);
  EXPECT_EQ(pads->PollDelayMs(600'000), PadSource::kUntilWoken);

  std::ofstream(folder / "event3") << "";
  pads->Poll(1000);
  EXPECT_EQ(pads->PollDelayMs(1000), SdlGamePads::kRestingPollMs);
  EXPECT_EQ(pads->PollDelayMs(1000 + SdlGamePads::kHotPlugSettleMs - 1), SdlGamePads::kRestingPollMs);
  EXPECT_EQ(pads->PollDelayMs(1000 + SdlGamePads::kHotPlugSettleMs), PadSource::kUntilWoken);
  // A poll with nothing new keeps the spell where it was.
  pads->Poll(2000);
  EXPECT_EQ(pads->PollDelayMs(1000 + SdlGamePads::kHotPlugSettleMs), PadSource::kUntilWoken);

  auto unwatched = SdlGamePads::Open("", (folder / "no" / "such" / "input").string());
  ASSERT_NE(unwatched, nullptr);
  EXPECT_EQ(unwatched->wake_fd(), -1);
  unwatched->Poll(0);
  EXPECT_EQ(unwatched->PollDelayMs(0), SdlGamePads::kLookForPadsMs);
}

TEST(SdlGamePads, MappingsComeFromTheSettingsFolderFileAndAreThereBeforeAnyPadOpens) {
  const kvz::testing::TempDir scratch;
  const std::string path = scratch.File("gamecontrollerdb.txt");
  {
    std::ofstream file(path);
    file << "# a comment line\n"
            "03000000aaaa0000bbbb000001000000,KavolenZ Mapped Pad,a:b0,b:b1,back:b6,start:b7,"
            "dpleft:h0.8,dpright:h0.2,dpup:h0.1,dpdown:h0.4,leftx:a0,lefty:a1,platform:Linux,\n";
  }
  auto pads = SdlGamePads::Open(path);
  ASSERT_NE(pads, nullptr);
  EXPECT_EQ(pads->file_mappings(), 1);
  const SDL_JoystickGUID guid = SDL_JoystickGetGUIDFromString("03000000aaaa0000bbbb000001000000");
  char* mapping = SDL_GameControllerMappingForGUID(guid);
  ASSERT_NE(mapping, nullptr);
  EXPECT_NE(std::string(mapping).find("KavolenZ Mapped Pad"), std::string::npos);
  SDL_free(mapping);
  std::remove(path.c_str());
  // A missing or unreadable file is no mapping and no failure.
  auto without = SdlGamePads::Open("/nonexistent/gamecontrollerdb.txt");
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->file_mappings(), 0);
}

}  // namespace
}  // namespace kvz
