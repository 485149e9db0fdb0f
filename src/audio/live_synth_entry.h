// The one function the live synthesiser's module exports: it makes a FluidSynth player that the caller
// owns. Looked up by name with dlsym, so it has C linkage.
#pragma once

namespace kvz {
class RenderingPlayer;
}

using LiveSynthFactory = kvz::RenderingPlayer* (*)(const char* soundfont_path, int sample_rate);
inline constexpr const char* kLiveSynthFactoryName = "kvz_make_live_synth";

extern "C" kvz::RenderingPlayer* kvz_make_live_synth(const char* soundfont_path, int sample_rate);
