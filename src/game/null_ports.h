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

}  // namespace kvz
