// Folders with POSIX calls; the XDG base directories, where a relative value is to be ignored.
#include "folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace kvz::files {

namespace {

// `variable` when it holds an absolute path, else $HOME + `under_home`; empty with neither.
std::string XdgFolder(const char* variable, const char* under_home) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') return value;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return std::string(home) + under_home;
  return {};
}

}  // namespace

std::string ParentFolder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FileName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

std::string DataHome() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

}  // namespace kvz::files
