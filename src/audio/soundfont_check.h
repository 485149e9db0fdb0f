// A look at a soundfont file before FluidSynth is given it.
#pragma once

#include <string>

namespace kvz {

// Whether `path` is a regular file that starts as a whole SoundFont 2 does: a RIFF chunk of form "sfbk"
// whose stated size fits the file. FluidSynth prints its own complaints about an empty or cut-off
// file, and the game's music fails silently instead.
bool LooksLikeWholeSoundFont(const std::string& path);

}  // namespace kvz
