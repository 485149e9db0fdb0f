// Loading a module of ours, a shared object that keeps a heavy library (SDL, FluidSynth) out of the game's
// start, and finding the one C function it exports.
#pragma once

#include <string>

namespace kvz {

// The folder the game's modules lie in: the executable's own in a build tree or a portable copy, the
// private library folder (`installed_lib`, relative to the executable's folder) in an installed one.
std::string ModuleFolder(const std::string& program_dir, bool installed, const std::string& installed_lib);

// The C function `entry` of the module at `path`, loaded now if it is not yet; null when the module
// cannot be loaded or does not export it, with `why` saying which. A module is never unloaded: what it
// makes runs its code until the program ends.
void* FindModuleEntry(const std::string& path, const char* entry, std::string& why);

template <typename Function>
Function ModuleEntry(const std::string& path, const char* entry, std::string& why) {
  return reinterpret_cast<Function>(FindModuleEntry(path, entry, why));
}

}  // namespace kvz
