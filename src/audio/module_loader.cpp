// dlopen and dlsym for the game's own modules.
#include "audio/module_loader.h"

#include <dlfcn.h>

namespace kvz {

std::string ModuleFolder(const std::string& program_dir, bool installed, const std::string& installed_lib) {
  return installed ? program_dir + "/" + installed_lib : program_dir;
}

void* FindModuleEntry(const std::string& path, const char* entry, std::string& why) {
  // Local: the libraries a module brings stay out of the game's own symbol lookups.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    why = error ? error : path + ": cannot be loaded";
    return nullptr;
  }
  void* function = dlsym(module, entry);
  if (function == nullptr) why = path + " is not the game's module: it has no " + entry;
  return function;
}

}  // namespace kvz
