// The game object and the helpers its rule files share.
#include "game.h"

#include <array>
#include <charconv>
#include <string_view>

namespace kvz {

Game::Game(GameState& state, const Ports& ports, GameEnd& ending) : state_(state), ports_(ports), ending_(ending) {}

void Game::EndGame() {
  ports_.timer.SetInterval(0);
  ending_.GameOver();
}

void Game::ShowPoints() {
  // Digits then one space; a fixed buffer keeps the tick free of allocation.
  std::array<char, 16> text{};
  auto [end, error] = std::to_chars(text.data(), text.data() + text.size() - 1, state_.Points);
  (void)error;  // an int32 always fits
  *end++ = ' ';
  ports_.panel.SetCaption(Caption::lblPoints,
                          std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

}  // namespace kvz
