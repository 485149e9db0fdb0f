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
#include "temp_dir.h"

namespace kvz::testing {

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
