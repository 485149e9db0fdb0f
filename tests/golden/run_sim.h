// Runs the built kavolenz-sim on a script in a fresh directory and collects what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace kvz::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SimRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A directory that stands in for the program's directory, with the run's output files beside it.
class SimSandbox {
 public:
  SimSandbox() { std::filesystem::create_directory(program_dir()); }
  SimSandbox(const SimSandbox&) = delete;
  SimSandbox& operator=(const SimSandbox&) = delete;

  std::filesystem::path program_dir() const { return root_ / "program"; }

  // Runs the driver with `script` on standard input and the program directory as --dir and as the
  // working directory.
  SimRun Run(const std::string& script) const {
    const auto script_path = root_ / "script.sim";
    std::ofstream(script_path, std::ios::binary) << script;
    const std::string command = "cd '" + program_dir().string() + "' && '" KVZ_SIM_PATH "' --dir '" +
                                program_dir().string() + "' < '" + script_path.string() + "' > '" +
                                (root_ / "stdout").string() + "' 2> '" + (root_ / "stderr").string() + "'";
    const int raw = std::system(command.c_str());
    SimRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(root_ / "stdout");
    run.err = ReadFile(root_ / "stderr");
    return run;
  }

 private:
  const TempDir scratch_;
  const std::filesystem::path root_{scratch_.path()};
};

}  // namespace kvz::testing
