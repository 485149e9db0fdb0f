// Helpers shared by the lifecycle tests: a temporary directory and a lifecycle wired to the recording ports.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game_state.h"
#include "ini_score_file.h"
#include "lifecycle.h"
#include "recording_ports.h"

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

// The lifecycle on the recording ports: every call lands as one line of the log, in call order.
struct LifecycleRig {
  explicit LifecycleRig(const std::string& program_dir)
      : file(program_dir + "/KvZ.INI"),
        lifecycle(state, Ports{ports, ports, ports, ports, ports, ports, ports, ports}, file, program_dir) {}

  // The lines logged since the last call.
  std::vector<std::string> TakeLog() { return std::exchange(ports.log, {}); }

  GameState state;
  sim::RecordingPorts ports;
  IniScoreFile file;
  Lifecycle lifecycle;
};

}  // namespace kvz::testing
