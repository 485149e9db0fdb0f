// A whole random game played live through the real lifecycle on the driver's text ports, recorded as
// the window records it: what the live game printed, its final dump and the replay script.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "game_state.h"
#include "key_codes.h"
#include "lifecycle.h"
#include "null_ports.h"
#include "recorder.h"
#include "recording_ports.h"
#include "score_file.h"
#include "script.h"

namespace kvz::testing {

// A seeded generator standing in for the clock-seeded one.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  void Reseed() override {}
  double Draw() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

 private:
  std::mt19937_64 engine_;
};

class MemorySink final : public replay::ReplaySink {
 public:
  void StoreReplay(std::string_view header, std::string_view body, bool high_score) override {
    script = std::string(header) + std::string(body);
    ++kept;
    new_high_score = high_score;
  }
  std::string script;
  int kept = 0;
  bool new_high_score = false;
};

// Tells the driver's "gameover" line, then the recorder, as the lifecycle's one watcher.
class ChainedGameEnd final : public GameEnd {
 public:
  ChainedGameEnd(GameEnd& first, GameEnd& second) : first_(first), second_(second) {}
  void GameOver() override {
    first_.GameOver();
    second_.GameOver();
  }

 private:
  GameEnd& first_;
  GameEnd& second_;
};

struct RecordedGame {
  std::string script;  // the replay as kept
  std::string events;  // what the live game printed from the START click on, then its dump
  std::int16_t level = 0;
  long ticks = 0;
  bool name_asked = false;
  bool new_high_score = false;
};

class NoGameEnd final : public GameEnd {
 public:
  void GameOver() override {}
};

// How good a board looks to a simple player: points first, then blocks beside their own kind, then room
// near the side where pairs enter.
inline double PlacementScore(const GameState& state) {
  double score = 10.0 * state.Points;
  for (int row = kFieldFirst; row <= kFieldLast; ++row) {
    for (int column = kFieldFirst; column <= kFieldLast; ++column) {
      const std::int16_t kind = state.Board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Kind;
      if (kind == 0) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx != 0 || dy != 0) &&
              state.Board[static_cast<std::size_t>(row + dy)][static_cast<std::size_t>(column + dx)].Kind == kind) {
            score += 1.0;
          }
        }
      }
      // Distance from the entry side, 1 at the wall where pairs come in.
      const int from_entry = state.Gravity == 0   ? row
                             : state.Gravity == 2 ? 15 - row
                             : state.Gravity == 1 ? 15 - column
                                                  : column;
      if (from_entry <= 5) score -= 8.0 * (6 - from_entry);
    }
  }
  return score;
}

// The keys a player who looks one pair ahead would press for the falling pair: every first key (or none),
// every run of one key, every last key, tried on a copy of the game; the most points win.
inline std::vector<std::int16_t> PlannedKeys(const GameState& state, std::mt19937_64& player) {
  NullPortSet null;
  SeededRandom random{1};
  const Ports ports = null.With(random);
  NoGameEnd no_end;
  std::vector<std::int16_t> best;
  double best_score = -1;
  std::vector<std::int16_t> tried;
  for (std::int16_t first : {keys::kNone, keys::kLeft, keys::kUp, keys::kRight, keys::kDown}) {
    for (std::int16_t run : keys::kArrows) {
      for (int count = 0; count <= 7; ++count) {
        for (std::int16_t last : keys::kArrows) {
          tried.clear();
          if (first != keys::kNone) tried.push_back(first);
          tried.insert(tried.end(), static_cast<std::size_t>(count), run);
          tried.push_back(last);
          GameState trial = state;
          Game game(trial, ports, no_end);
          for (std::int16_t key : tried) game.HandleKey(key);
          // Ties go any way, so the games differ.
          const double score = PlacementScore(trial) + std::uniform_real_distribution<double>(0.0, 0.5)(player);
          if (score > best_score) {
            best_score = score;
            best = tried;
          }
        }
      }
    }
  }
  return best;
}

// Plays one game from START to its end: mostly ticks, keys (accepted and not), now and then a pause,
// names of any length for the name entry. Below level `plan_below_level` each pair is placed by
// PlannedKeys first. With `close_after_ticks` > 0 the window closes after that many ticks unless the game
// ended before.
inline RecordedGame PlayRecordedGame(std::uint64_t seed, std::int32_t high_point, long close_after_ticks = 0,
                                     std::int16_t plan_below_level = 0) {
  std::ostringstream log;
  GameState state;
  state.HighPoint = high_point;
  state.HighName = "Ann";
  // The driver's own ports print each call in its words; the generator and the boxes are decorated as the
  // window decorates its own.
  sim::RecordingPorts ports{log};
  SeededRandom inner_random{seed};
  MemorySink sink;
  replay::Recorder recorder{state, sink};
  replay::RecordedRandom random{inner_random, recorder};
  replay::RecordedBoxes boxes{ports, recorder};
  ChainedGameEnd watcher{ports, recorder};
  NullScoreFile no_file;
  sim::RecordingScoreFile scores{ports, no_file};
  Lifecycle lifecycle(state, Ports{ports, ports, ports, ports, boxes, ports, ports, random}, scores, "/nonexistent",
                      &watcher);
  std::mt19937_64 player(seed ^ 0x9E3779B97F4A7C15ULL);
  const auto pick = [&player](int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(player);
  };
  constexpr std::array<const char*, 5> kNames{"Zed", "", "Bartholomew", "Q", "Ole"};

  recorder.Record(replay::Entry::kStart, 0, [&] { lifecycle.ClickStart(); });
  RecordedGame game;
  bool pair_planned = false;
  long ticks = 0;
  while (recorder.recording()) {
    if (close_after_ticks > 0 && ticks == close_after_ticks) {
      // The replay dumps before its close, after which the driver reads nothing.
      sim::WriteDump(log, state, ports.Interval());
      recorder.Record(replay::Entry::kClose, 0, [&] { lifecycle.Close(); });
      ports.Quit();
      break;
    }
    // A pair moves sideways only once it has left the wall it entered through.
    const auto inside = [](const Block& block) {
      return block.X >= kFieldFirst && block.X <= kFieldLast && block.Y >= kFieldFirst && block.Y <= kFieldLast;
    };
    if (state.Level < plan_below_level && state.KeyReady == kTrue && !pair_planned && inside(state.CurPair[0]) &&
        inside(state.CurPair[1])) {
      for (std::int16_t key : PlannedKeys(state, player)) {
        recorder.Record(replay::Entry::kKey, key, [&] { lifecycle.game().HandleKey(key); });
      }
      pair_planned = true;
    }
    if (state.KeyReady == kFalse) pair_planned = false;
    const int roll = pick(0, 99);
    if (roll < 75) {
      // The window's timer delivers nothing while the interval is 0.
      if (ports.Interval() == 0) continue;
      ports.SetNextAnswer(kNames[static_cast<std::size_t>(pick(0, 4))]);
      recorder.Record(replay::Entry::kTick, 0, [&] { lifecycle.game().GameTick(); });
      ++ticks;
    } else if (roll < 93) {
      const auto key = keys::kAll[static_cast<std::size_t>(pick(0, 7))];
      recorder.Record(replay::Entry::kKey, key, [&] { lifecycle.game().HandleKey(key); });
    } else if (roll < 98) {
      const auto key = static_cast<std::int16_t>(pick(0, 255));
      recorder.Record(replay::Entry::kKey, key, [&] { lifecycle.game().HandleKey(key); });
    } else if (ports.Enabled(Button::lblPause)) {
      recorder.Record(replay::Entry::kPause, 0, [&] { lifecycle.ClickPause(); });
    }
    game.level = std::max(game.level, state.Level);
  }
  if (!ports.ended()) sim::WriteDump(log, state, ports.Interval());
  game.script = sink.script;
  game.events = log.str();
  game.name_asked = game.events.find("\ninput \"") != std::string::npos;
  game.new_high_score = sink.new_high_score;
  game.ticks = ticks;
  return game;
}

}  // namespace kvz::testing
