// A game pad through the window, with SDL's virtual joystick: its directions do what the arrow keys do
// under every gravity, START and BACK click the enabled labels, A and B answer the boxes, and a pad
// pulled out mid-game loses nothing.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pad_driver.h"
#include "rig.h"
#include "sdl_game_pads.h"
#include "temp_dir.h"
#include "virtual_pad.h"

namespace kvz::test {
namespace {

class PadRig {
 public:
  PadRig() : pads(SdlGamePads::Open("", device_folder)) {
    rig.life.Load();
    rig.window.show();
    pad = std::make_unique<VirtualPad>();
    driver = std::make_unique<PadDriver>(rig.window, *pads, [this] { return now_ms; });
    driver->PollNow();
  }
  // Presses and lets go of a button, polling after each as the window's timer does.
  void Press(SDL_GameControllerButton button) {
    pad->Button(button, true);
    Poll();
    pad->Button(button, false);
    Poll();
  }
  void Poll() {
    now_ms += 10;
    driver->PollNow();
  }

  // A device folder of the test's own, standing for /dev/input.
  std::string DeviceFolder() const {
    const std::filesystem::path folder = std::filesystem::path(scratch.path()) / "input";
    std::filesystem::create_directories(folder);
    return folder.string();
  }

  const kvz::testing::TempDir scratch;
  const std::string device_folder = DeviceFolder();
  Rig rig;
  std::unique_ptr<SdlGamePads> pads;
  std::unique_ptr<VirtualPad> pad;
  std::unique_ptr<PadDriver> driver;
  std::int64_t now_ms = 0;
};

struct Case {
  std::int16_t gravity;
  const char* input;
  SDL_GameControllerButton button;  // the d-pad button, or
  SDL_GameControllerAxis axis;      // the stick axis pushed to `value` when button is INVALID
  Sint16 value;
  Qt::Key arrow;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "gravity " << c.gravity << ", " << c.input; }

class PadDirections : public ::testing::TestWithParam<Case> {};

// The same game driven once by the pad and once by the arrow key ends in the same state.
TEST_P(PadDirections, ActAsTheArrowKeyOfTheirScreenDirection) {
  const Case& c = GetParam();
  PadRig by_pad;
  ASSERT_TRUE(by_pad.pad->attached());
  Rig by_key;
  by_key.life.Load();
  by_key.window.show();
  for (Rig* rig : {&by_pad.rig, &by_key}) {
    rig->Click(rig->window.lblStart);
    for (int i = 0; i < 4; ++i) rig->life.game().GameTick();
    // The pair stands well inside the field; only the meaning of the keys turns with gravity.
    rig->state.Gravity = c.gravity;
  }
  if (c.button != SDL_CONTROLLER_BUTTON_INVALID)
    by_pad.pad->Button(c.button, true);
  else
    by_pad.pad->Axis(c.axis, c.value);
  by_pad.Poll();
  by_key.Key(c.arrow);

  EXPECT_EQ(by_pad.rig.state.CurPair, by_key.state.CurPair);
  EXPECT_EQ(by_pad.rig.state.Board, by_key.state.Board);
  EXPECT_EQ(by_pad.rig.state.Landed, by_key.state.Landed);
  EXPECT_EQ(by_pad.rig.state.Points, by_key.state.Points);
  // And something did happen: the keyboard's arrow is no no-op here.
  Rig untouched;
  untouched.life.Load();
  untouched.Click(untouched.window.lblStart);
  for (int i = 0; i < 4; ++i) untouched.life.game().GameTick();
  untouched.state.Gravity = c.gravity;
  EXPECT_FALSE(untouched.state.CurPair == by_key.state.CurPair && untouched.state.Board == by_key.state.Board);
}

std::vector<Case> AllCases() {
  struct Input {
    const char* name;
    SDL_GameControllerButton button;
    SDL_GameControllerAxis axis;
    Sint16 value;
    Qt::Key arrow;
  };
  const Input inputs[] = {
      {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_AXIS_INVALID, 0, Qt::Key_Left},
      {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_AXIS_INVALID, 0, Qt::Key_Up},
      {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_AXIS_INVALID, 0, Qt::Key_Right},
      {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_AXIS_INVALID, 0, Qt::Key_Down},
      {"stick left", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTX, -32768, Qt::Key_Left},
      {"stick up", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTY, -32768, Qt::Key_Up},
      {"stick right", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTX, 32767, Qt::Key_Right},
      {"stick down", SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_AXIS_LEFTY, 32767, Qt::Key_Down},
  };
  std::vector<Case> cases;
  for (std::int16_t gravity = 0; gravity < 4; ++gravity)
    for (const Input& input : inputs)
      cases.push_back({gravity, input.name, input.button, input.axis, input.value, input.arrow});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(GravityByInput, PadDirections, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = "Gravity" + std::to_string(param.param.gravity);
                           for (const char* c = param.param.input; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

TEST(PadButtons, StartStartsThenPausesAndResumesAndBackActsOnlyWhereExitIsEnabled) {
  PadRig q;
  q.Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(q.rig.window.lblStart->isEnabled());
  EXPECT_EQ(q.rig.qt.timer.Interval(), 200);
  q.Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(q.rig.qt.timer.Interval(), 0);
  EXPECT_EQ(q.rig.state.SavedInterval, 200);
  // BACK during a game: EXIT is disabled, nothing is asked.
  q.Press(SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  q.Press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(q.rig.qt.timer.Interval(), 200);
  EXPECT_EQ(q.rig.state.SavedInterval, 0);
}

TEST(PadButtons, BackAsksSureAndBAnswersNoThenAAnswersYes) {
  PadRig p;
  // The box runs its own event loop; the pad's timer goes on polling inside it.
  WhenModalOpens([&p](QWidget*) { p.pad->Button(SDL_CONTROLLER_BUTTON_B, true); });
  p.Press(SDL_CONTROLLER_BUTTON_BACK);
  p.pad->Button(SDL_CONTROLLER_BUTTON_B, false);
  p.Poll();
  EXPECT_EQ(p.rig.quits, 0);
  EXPECT_EQ(p.rig.scores.saves, 0);

  WhenModalOpens([&p](QWidget*) { p.pad->Button(SDL_CONTROLLER_BUTTON_A, true); });
  p.Press(SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_EQ(p.rig.quits, 1);
  EXPECT_EQ(p.rig.scores.saves, 1);
}

TEST(PadButtons, ANameEntryTakesTheTypedTextOnAAndBCancelsTheSupportBox) {
  PadRig p;
  p.rig.state.HighPoint = -1;  // any score is a new high score, so the name entry opens
  p.Press(SDL_CONTROLLER_BUTTON_START);
  WhenModalOpens([&p](QWidget* box) {
    auto* entry = static_cast<QInputDialog*>(box);
    // Typed on the keyboard; the pad's A only confirms it.
    QTest::keyClicks(entry->findChild<QLineEdit*>(), QStringLiteral("Pad"));
    p.pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  });
  for (int i = 0; i < 400 && p.rig.qt.timer.Interval() != 0; ++i) {
    p.rig.Key(Qt::Key_Down);
    p.rig.life.game().GameTick();
  }
  ASSERT_EQ(p.rig.qt.timer.Interval(), 0);
  p.pad->Button(SDL_CONTROLLER_BUTTON_A, false);
  p.Poll();
  EXPECT_EQ(p.rig.state.HighName, "Pad");

  // The support box has only OK; B closes it as Escape would. Without that the click would not return.
  WhenModalOpens([&p](QWidget*) { p.pad->Button(SDL_CONTROLLER_BUTTON_B, true); });
  p.rig.Click(p.rig.window.lblCopy);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PadHotPlug, APadPluggedInMidGameIsSeenAndPullingItOutLosesNothing) {
  PadRig p;
  p.pad->Unplug();
  p.Poll();
  ASSERT_EQ(p.pads->connected(), 0);
  // No pad: nothing polls until the device folder changes.
  EXPECT_EQ(p.driver->next_delay_ms(), PadSource::kUntilWoken);
  p.rig.Click(p.rig.window.lblStart);

  // The new node wakes the driver, which finds the pad by itself.
  VirtualPad later;
  std::ofstream(std::filesystem::path(p.device_folder) / "event5") << "";
  QCoreApplication::processEvents();
  EXPECT_EQ(p.pads->connected(), 1);
  EXPECT_EQ(p.driver->next_delay_ms(), SdlGamePads::kPollPadsMs);
  const auto pair = p.rig.state.CurPair;
  later.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  p.Poll();
  EXPECT_EQ(p.rig.state.Landed, -1);
  EXPECT_NE(p.rig.state.CurPair, pair);

  // Pulled out while held: the game runs on unpaused, with its score and board.
  const auto board = p.rig.state.Board;
  const auto points = p.rig.state.Points;
  later.Unplug();
  p.Poll();
  p.now_ms += 1000;
  p.Poll();
  EXPECT_EQ(p.pads->connected(), 0);
  EXPECT_EQ(p.rig.qt.timer.Interval(), 200);
  EXPECT_TRUE(p.rig.qt.timer.running());
  EXPECT_EQ(p.rig.state.SavedInterval, 0);
  EXPECT_EQ(p.rig.state.Board, board);
  EXPECT_EQ(p.rig.state.Points, points);
}

}  // namespace
}  // namespace kvz::test
