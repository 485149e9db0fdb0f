// Test helpers for the rules: boards from character grids, recording ports, and a fixture wiring them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "block.h"
#include "game.h"
#include "game_state.h"
#include "ports.h"

namespace kvz::test {

using Rows = std::vector<std::string>;

// Sixteen lines of sixteen characters, row 0 first: '.' or '0' empty, '1'..'9' the value.
inline std::vector<std::vector<std::int16_t>> ParseDigits(const Rows& rows) {
  EXPECT_EQ(rows.size(), 16U) << "a board has sixteen lines";
  std::vector<std::vector<std::int16_t>> values(16, std::vector<std::int16_t>(16, 0));
  for (std::size_t y = 0; y < rows.size() && y < 16; ++y) {
    EXPECT_EQ(rows[y].size(), 16U) << "line " << y << " needs sixteen characters";
    for (std::size_t x = 0; x < rows[y].size() && x < 16; ++x) {
      const char c = rows[y][x];
      if (c >= '1' && c <= '9') values[y][x] = static_cast<std::int16_t>(c - '0');
    }
  }
  return values;
}

// Kinds from one grid, locks from an optional second one.
inline Grid MakeBoard(const Rows& kinds, const Rows& locks = {}) {
  Grid board{};
  const auto k = ParseDigits(kinds);
  for (std::size_t y = 0; y < 16; ++y)
    for (std::size_t x = 0; x < 16; ++x) board[y][x].Kind = k[y][x];
  if (!locks.empty()) {
    const auto l = ParseDigits(locks);
    for (std::size_t y = 0; y < 16; ++y)
      for (std::size_t x = 0; x < 16; ++x) board[y][x].Lock = l[y][x];
  }
  return board;
}

// The board's kinds back as sixteen lines, for readable comparisons.
inline Rows KindRows(const Grid& board) {
  Rows rows;
  for (const auto& line : board) {
    std::string text;
    for (const Block& cell : line) text += cell.Kind == 0 ? '.' : static_cast<char>('0' + cell.Kind);
    rows.push_back(text);
  }
  return rows;
}

inline Rows MarkRows(const Grid& board) {
  Rows rows;
  for (const auto& line : board) {
    std::string text;
    for (const Block& cell : line) text += cell.Mark == kTrue ? 'x' : '.';
    rows.push_back(text);
  }
  return rows;
}

inline Rows EmptyRows() { return Rows(16, std::string(16, '.')); }

// Cell of a lane across gravity at a depth along it: depth 0 is the spawn side's wall line, 14 the floor
// line, 15 the wall beyond it; lanes 7 and 8 are the spawn lanes of blocks 0 and 1 under every gravity.
struct Xy {
  int x;
  int y;
  friend bool operator==(const Xy&, const Xy&) = default;
};
inline Xy CellAt(std::int16_t gravity, int depth, int lane) {
  switch (gravity) {
    case 0: return {lane, depth};
    case 1: return {15 - depth, lane};
    case 2: return {lane, 15 - depth};
    default: return {depth, lane};
  }
}

inline std::ostream& operator<<(std::ostream& out, const Xy& cell) {
  return out << "(" << cell.x << ", " << cell.y << ")";
}

// Every port at once; each call becomes one line of `log`, in call order.
class RecordingPorts final : public Display, public Panel, public Timer, public Window, public Boxes,
                             public Sound, public Music, public Random, public GameEnd {
 public:
  std::vector<std::string> log;
  bool record_tiles = true;
  std::deque<double> draws;       // values Draw hands out, in order; 0 once they run out
  const GameState* state = nullptr;
  std::vector<std::int16_t> gains_at_touch;  // GaugeGain whenever "Touch" plays, when `state` is set

  void DrawTile(std::string_view name, std::int16_t column, std::int16_t row) override {
    if (record_tiles) Add("tile " + std::string(name) + " " + std::to_string(column) + " " + std::to_string(row));
  }
  void RefreshAfterClear() override { Add("refresh clear"); }
  void RefreshAfterRedraw(int cells_drawn) override { Add("redraw " + std::to_string(cells_drawn)); }
  void DrawNextPair(const Pair& next, std::int16_t gravity) override {
    Add("next " + std::to_string(next[0].Kind) + " " + std::to_string(next[1].Kind) + " gravity " +
        std::to_string(gravity));
  }
  void DrawTitle() override { Add("title"); }
  void DrawGameOverText() override { Add("gameover text"); }

  void SetCaption(Caption control, std::string_view text) override {
    static constexpr const char* kNames[] = {"lblPoints", "lblHighIndex", "lblHighPoint"};
    Add(std::string("caption ") + kNames[static_cast<int>(control)] + " \"" + std::string(text) + "\"");
  }
  void SetBarWidth(Bar control, double pixels) override {
    std::ostringstream text;
    text << "width " << (control == Bar::shpG ? "shpG" : "shpD") << " " << pixels;
    Add(text.str());
  }
  void SetArrowVisible(std::int16_t gravity, bool visible) override {
    Add(std::string(visible ? "show" : "hide") + " imgG(" + std::to_string(gravity) + ")");
  }
  void SetEnabled(Button control, bool enabled) override {
    static constexpr const char* kNames[] = {"lblStart", "lblPause", "lblExit"};
    Add(std::string(enabled ? "enable " : "disable ") + kNames[static_cast<int>(control)]);
  }

  void SetInterval(std::int32_t milliseconds) override {
    interval = milliseconds;
    Add("interval " + std::to_string(milliseconds));
  }
  std::int32_t Interval() const override { return interval; }

  void CenterOnScreen() override { Add("center"); }
  void FocusGame() override { Add("focus"); }
  void Quit() override { Add("quit"); }

  bool AskSure() override { Add("ask sure"); return false; }
  std::string AskName(std::string_view) override { Add("ask name"); return {}; }
  void ShowSupport() override { Add("support"); }

  void PlayEffect(std::string_view name) override {
    if (state != nullptr && name == "Touch") gains_at_touch.push_back(state->GaugeGain);
    Add("sound " + std::string(name));
  }
  void PlayWaveSync(const std::string& path) override { Add("wave " + path); }
  void StartMusic(const std::string& path) override { Add("music " + path); }
  void StopMusic() override { Add("music stop"); }

  void Reseed() override { Add("reseed"); }
  double Draw() override {
    if (draws.empty()) return 0.0;
    const double r = draws.front();
    draws.pop_front();
    return r;
  }

  void GameOver() override { Add("gameover"); }

  // The log without the tile lines, which a test of call order rarely wants.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const std::string& line : log)
      if (line.rfind("tile ", 0) != 0) calls.push_back(line);
    return calls;
  }

  std::int32_t interval = 200;

 private:
  void Add(std::string line) { log.push_back(std::move(line)); }
};

// A game on a recording port set; a board is loaded so that the screen already shows it.
class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    state.Level = 1;
    state.GaugeGain = 20;
    ports.state = &state;
  }

  void Load(const Rows& kinds, const Rows& locks = {}) {
    state.Board = MakeBoard(kinds, locks);
    state.ShownBoard = state.Board;
  }

  // Puts a falling pair on the board at two cells, as a previous step would have left it.
  void PlaceFallingPair(Xy block0, std::int16_t kind0, Xy block1, std::int16_t kind1) {
    state.CurPair[0] = Block{static_cast<std::int16_t>(block0.x), static_cast<std::int16_t>(block0.y), kind0, 0, 0};
    state.CurPair[1] = Block{static_cast<std::int16_t>(block1.x), static_cast<std::int16_t>(block1.y), kind1, 0, 0};
    state.Board[static_cast<std::size_t>(block0.y)][static_cast<std::size_t>(block0.x)].Kind = kind0;
    state.Board[static_cast<std::size_t>(block1.y)][static_cast<std::size_t>(block1.x)].Kind = kind1;
    state.ShownBoard = state.Board;
    state.Landed = kFalse;
    state.KeyReady = kTrue;
  }

  Block& At(int x, int y) { return state.Board[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]; }

  GameState state;
  RecordingPorts ports;
  Ports bundle{ports, ports, ports, ports, ports, ports, ports, ports};
  Game game{state, bundle, ports};
};

using Lines = std::vector<std::string>;

}  // namespace kvz::test
