// The installed-or-portable test: one look for the marker.
#include "install_layout.h"

#include <sys/stat.h>

namespace kvz {

GameLayout FindGameLayout(const std::string& program_dir, const std::string& installed_data) {
  const std::string data_dir = program_dir + "/" + installed_data;
  struct stat info {};
  if (!installed_data.empty() && ::stat((data_dir + "/" + kInstalledMarker).c_str(), &info) == 0 &&
      S_ISREG(info.st_mode)) {
    return {data_dir, true};
  }
  return {program_dir, false};
}

}  // namespace kvz
