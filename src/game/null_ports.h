// Ports that do nothing: a game without sound, music or a window still runs its rules.
#pragma once

#include "ports.h"

namespace kvz {

class NullSound final : public Sound {
 public:
  void PlayEffect(std::string_view) override {}
  void PlayWaveSync(const std::string&) override {}
};

class NullMusic final : public Music {
 public:
  void StartMusic(const std::string&) override {}
  void StopMusic() override {}
};

// The rest serve runs where nothing is shown: the replay check, a script's host, the tests and benchmarks.
class NullDisplay final : public Display {
 public:
  void DrawTile(std::string_view, std::int16_t, std::int16_t) override {}
  void RefreshAfterClear() override {}
  void RefreshAfterRedraw(int) override {}
  void DrawNextPair(const Pair&, std::int16_t) override {}
  void DrawTitle() override {}
  void DrawGameOverText() override {}
};

class NullPanel final : public Panel {
 public:
  void SetCaption(Caption, std::string_view) override {}
  void SetBarWidth(Bar, double) override {}
  void SetArrowVisible(std::int16_t, bool) override {}
  void SetEnabled(Button, bool) override {}
};

// Keeps the interval, so a caller can still tell a stopped game.
class NullTimer final : public Timer {
 public:
  void SetInterval(std::int32_t milliseconds) override { interval_ = milliseconds; }
  std::int32_t Interval() const override { return interval_; }

 private:
  std::int32_t interval_ = 0;
};

class NullWindow final : public Window {
 public:
  void CenterOnScreen() override {}
  void FocusGame() override {}
  void Quit() override {}
};

// Answers No and cancels the name entry.
class NullBoxes final : public Boxes {
 public:
  bool AskSure() override { return false; }
  std::string AskName(std::string_view) override { return {}; }
  void ShowSupport() override {}
};

// Every port doing nothing, kept together: whatever runs the rules with some of their surroundings missing takes
// the missing ones from here. One that watches a port builds its Ports from the others and its own.
struct NullPortSet {
  // The rules' ports on these, drawing from `random`.
  Ports With(Random& random) { return Ports{display, panel, timer, window, boxes, sound, music, random}; }

  NullDisplay display;
  NullPanel panel;
  NullTimer timer;
  NullWindow window;
  NullBoxes boxes;
  NullSound sound;
  NullMusic music;
};

}  // namespace kvz
