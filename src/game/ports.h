// The small interfaces through which the rules and the lifecycle reach the outside world.
// The rules call them synchronously, in the game's own order; that order is part of the behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "block.h"

namespace kvz {

// The play surface picGame and the preview picNext. The core decides every tile; a port only copies pixels.
class Display {
 public:
  virtual ~Display() = default;
  // Copies the named 32 x 32 tile into cell (column, row) of picGame's picture; shows nothing yet.
  virtual void DrawTile(std::string_view name, std::int16_t column, std::int16_t row) = 0;
  // Ends ClearBoard: picGame shows what was drawn, at once.
  virtual void RefreshAfterClear() = 0;
  // Ends RedrawBoard: picGame shows what was drawn, at once; `cells_drawn` tiles were copied.
  virtual void RefreshAfterRedraw(int cells_drawn) = 0;
  // Draws the preview pair for the arrangement of `gravity` into picNext and shows it.
  virtual void DrawNextPair(const Pair& next, std::int16_t gravity) = 0;
  // Paints the title figure and the side panel's background, logo and separator (no sound).
  virtual void DrawTitle() = 0;
  // Prints "GameOver" over the field, where it stays until the next ClearBoard.
  virtual void DrawGameOverText() = 0;
};

enum class Caption { lblPoints, lblHighIndex, lblHighPoint };
enum class Bar { shpG, shpD };
// A bar width below one pixel, which shows the bar empty.
inline constexpr double kEmptyBar = 0.1;
enum class Button { lblStart, lblPause, lblExit };

// The side panel's labels, bars and gravity arrows.
class Panel {
 public:
  virtual ~Panel() = default;
  // Sets a label's caption exactly, trailing spaces included.
  virtual void SetCaption(Caption control, std::string_view text) = 0;
  // Sets a bar's width in pixels; below one pixel the bar shows empty.
  virtual void SetBarWidth(Bar control, double pixels) = 0;
  // Shows or hides the arrow imgG(gravity).
  virtual void SetArrowVisible(std::int16_t gravity, bool visible) = 0;
  // Enables or disables a button label; a disabled one ignores clicks.
  virtual void SetEnabled(Button control, bool enabled) = 0;
};

// The DrawTimer. The core owns no clock: the window's timer calls GameTick.
class Timer {
 public:
  virtual ~Timer() = default;
  // Sets the interval in milliseconds; 0 stops the ticks; a new interval restarts the wait.
  virtual void SetInterval(std::int32_t milliseconds) = 0;
  // The interval last set.
  virtual std::int32_t Interval() const = 0;
};

// The main window itself.
class Window {
 public:
  virtual ~Window() = default;
  // Centres the window on the screen without changing its size.
  virtual void CenterOnScreen() = 0;
  // Gives the keyboard focus to picGame.
  virtual void FocusGame() = 0;
  // Ends the program at once.
  virtual void Quit() = 0;
};

// The modal boxes.
class Boxes {
 public:
  virtual ~Boxes() = default;
  // The "Sure?" question; true when answered Yes.
  virtual bool AskSure() = 0;
  // The name entry, with its default text; empty when cancelled.
  virtual std::string AskName(std::string_view default_text) = 0;
  // The "Support Site" information box.
  virtual void ShowSupport() = 0;
};

// Wave effects.
class Sound {
 public:
  virtual ~Sound() = default;
  // Plays the effect of that name ("Touch", "safe", ...) and returns at once; case does not matter.
  virtual void PlayEffect(std::string_view name) = 0;
  // Plays the wave file at `path` and returns when it has finished.
  virtual void PlayWaveSync(const std::string& path) = 0;
};

// Background music.
class Music {
 public:
  virtual ~Music() = default;
  // Opens the MIDI file at `path` and plays it, looping until StopMusic.
  virtual void StartMusic(const std::string& path) = 0;
  // Pauses and closes whatever is open; harmless when nothing is.
  virtual void StopMusic() = 0;
};

// The pseudo-random generator.
class Random {
 public:
  virtual ~Random() = default;
  // Reseeds from the time of day; two reseeds in the same instant never restart the same sequence.
  virtual void Reseed() = 0;
  // A uniform value in [0, 1).
  virtual double Draw() = 0;
};

// How the rules hand the end of a game to the lifecycle.
class GameEnd {
 public:
  virtual ~GameEnd() = default;
  // Called with the tick already stopped.
  virtual void GameOver() = 0;
};

// Everything outside the rules, gathered once at the root.
struct Ports {
  Display& display;
  Panel& panel;
  Timer& timer;
  Window& window;
  Boxes& boxes;
  Sound& sound;
  Music& music;
  Random& random;
};

}  // namespace kvz
