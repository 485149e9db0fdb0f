// Helpers shared by the lifecycle tests: a temporary directory and a lifecycle wired to text ports.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_state.h"
#include "headless_ports.h"
#include "ini_score_file.h"
#include "lifecycle.h"

namespace kvz::testing {

// A fresh directory under $TMPDIR, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvz-life-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    // Traversable by anyone, so a test that drops to another user meets the file's own permissions.
    ::chmod(path_.c_str(), 0755);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::string path_;
};

// Drops root to the "nobody" user inside a child process, so file permissions bind again; a no-op for
// an ordinary user. Returns false when it could not.
inline bool ActAsOrdinaryUser() {
  if (::geteuid() != 0) return true;
  constexpr gid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// The lifecycle on the driver's text ports: every call lands as one line in `log`, in call order.
struct LifecycleRig {
  explicit LifecycleRig(const std::string& program_dir)
      : file(program_dir + "/KvZ.INI"),
        lifecycle(state, Ports{display, panel, timer, window, boxes, sound, music, random}, file, program_dir) {}

  // The lines logged since the last call.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(log.str());
    while (std::getline(in, line)) lines.push_back(line);
    log.str("");
    return lines;
  }

  std::ostringstream log;
  GameState state;
  sim::TextDisplay display{log};
  sim::TextPanel panel{log};
  sim::TextTimer timer{log};
  sim::TextWindow window{log};
  sim::ScriptedBoxes boxes{log};
  sim::TextSound sound{log};
  sim::TextMusic music{log};
  sim::QueuedRandom random;
  IniScoreFile file;
  Lifecycle lifecycle;
};

}  // namespace kvz::testing
