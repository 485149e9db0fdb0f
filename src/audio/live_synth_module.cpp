// The live synthesiser's module: FluidSynth and the soundfont's player, loaded by the game only for a
// song that has no sound rendered from it.
#include "audio/fluidsynth_player.h"
#include "audio/live_synth_entry.h"

extern "C" __attribute__((visibility("default"))) kvz::RenderingPlayer* kvz_make_live_synth(const char* soundfont_path,
                                                                                            int sample_rate) {
  try {
    return new kvz::FluidSynthPlayer(soundfont_path, sample_rate);
  } catch (...) {
    return nullptr;
  }
}
