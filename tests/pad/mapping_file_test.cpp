// Controller mappings files that a player or an attacker can leave in the settings folder, or name in
// SDL_GAMECONTROLLERCONFIG_FILE: none of them may hold the start, and only a bounded file is handed to SDL.
// Each case runs in a child of its own with an alarm, so a start that hangs fails instead of hanging the
// tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "mapping_file.h"
#include "sdl_game_pads.h"
#include "temp_dir.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;

// One valid Linux mapping line for a made-up pad numbered `n`.
std::string MappingLine(int n) {
  char guid[40];
  std::snprintf(guid, sizeof guid, "03000000%04x0000cccc000001000000", n & 0xffff);
  return std::string(guid) + ",KavolenZ Pad " + std::to_string(n) +
         ",a:b0,b:b1,back:b6,start:b7,leftx:a0,lefty:a1,platform:Linux,\n";
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += MappingLine(i);
  return text;
}

struct HostileFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool refused;  // told as a problem (a binary file is read, and SDL finds no mapping in it)
};

class MappingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ::unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
  }
  // Ends a case's child. Each child runs the test anew in a process of its own, so it made a scratch folder of
  // its own, which no destructor removes once the child leaves by _Exit.
  [[noreturn]] void LeaveChild(bool passed) const {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    std::_Exit(passed ? 0 : 1);
  }

  const testing::TempDir scratch_;
  const fs::path root_{scratch_.path()};
};

const HostileFile kHostileFiles[] = {
    {"a FIFO nobody writes to", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, true},
    {"a symlink to a FIFO",
     [](const fs::path& p) {
       ::mkfifo((p.string() + ".fifo").c_str(), 0600);
       fs::create_symlink(p.string() + ".fifo", p);
     },
     true},
    {"a folder", [](const fs::path& p) { fs::create_directory(p); }, true},
    {"a symlink to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true},
    {"a 1 GB file (sparse)",
     [](const fs::path& p) {
       Write(p, MappingLine(1));
       fs::resize_file(p, 1024LL * 1024 * 1024);
     },
     true},
    {"one line past the line limit", [](const fs::path& p) { Write(p, Lines(kMaxMappingLines + 1)); }, true},
    {"a line past the limit without its line break",
     [](const fs::path& p) {
       std::string text = Lines(kMaxMappingLines + 1);
       text.pop_back();
       Write(p, text);
     },
     true},
    {"binary bytes",
     [](const fs::path& p) {
       Write(p, std::string("\x7f"
                            "ELF\x02\x01\x01\0\0\0\xff\xfe,a:b0\n",
                            19));
     },
     false},
};

// Each hostile file in the settings folder, and named by SDL_GAMECONTROLLERCONFIG_FILE: the start goes on
// at once with no mapping from it and, but for the binary file, one problem told.
TEST_F(MappingFiles, NoHostileFileHoldsTheStartOrGivesAMapping) {
  for (const bool through_variable : {false, true}) {
    for (const HostileFile& c : kHostileFiles) {
      SCOPED_TRACE(std::string(c.name) + (through_variable ? " named by the variable" : " in the settings folder"));
      const fs::path path =
          root_ / (std::string(through_variable ? "named-" : "db-") + std::to_string(&c - kHostileFiles));
      c.make(path);
      EXPECT_EXIT(
          {
            ::alarm(20);
            if (through_variable) ::setenv("SDL_GAMECONTROLLERCONFIG_FILE", path.c_str(), 1);
            auto pads = SdlGamePads::Open(through_variable ? std::string() : path.string(), root_.string());
            if (pads == nullptr) {
              std::cerr << "no pads\n";
              LeaveChild(false);
            }
            const bool told = !pads->mapping_problems().empty();
            std::cerr << "mappings " << pads->file_mappings() << ", told " << told << ", variable "
                      << (std::getenv("SDL_GAMECONTROLLERCONFIG_FILE") != nullptr) << "\n";
            LeaveChild(pads->file_mappings() == 0 && told == c.refused &&
                       std::getenv("SDL_GAMECONTROLLERCONFIG_FILE") == nullptr);
          },
          ::testing::ExitedWithCode(0), "");
    }
  }
}

// The largest file allowed is used whole, from the settings folder and through the variable alike, and the
// variable is cleared so that SDL does not read the file again on its own.
TEST_F(MappingFiles, AFileAtTheLimitsGivesEveryMappingFromEitherPlace) {
  const fs::path db = root_ / "gamecontrollerdb.txt";
  Write(db, Lines(kMaxMappingLines));
  const fs::path named = root_ / "named.txt";
  Write(named, MappingLine(kMaxMappingLines));
  ASSERT_LE(fs::file_size(db), kMaxMappingBytes);
  EXPECT_EXIT(
      {
        ::alarm(60);
        ::setenv("SDL_GAMECONTROLLERCONFIG_FILE", named.c_str(), 1);
        auto pads = SdlGamePads::Open(db.string(), root_.string());
        std::cerr << "mappings " << (pads ? pads->file_mappings() : -1) << "\n";
        LeaveChild(pads && pads->file_mappings() == kMaxMappingLines + 1 && pads->mapping_problems().empty() &&
                   std::getenv("SDL_GAMECONTROLLERCONFIG_FILE") == nullptr);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MappingFile, AMissingFileIsNoProblemAndTheLimitsAreTold) {
  const MappingText missing = ReadMappingFile("/nonexistent/gamecontrollerdb.txt");
  EXPECT_TRUE(missing.bytes.empty());
  EXPECT_TRUE(missing.problem.empty());
  EXPECT_TRUE(ReadMappingFile("").problem.empty());

  const testing::TempDir scratch;
  const fs::path path = scratch.File("mappings.txt");
  Write(path, Lines(kMaxMappingLines + 1));
  EXPECT_EQ(ReadMappingFile(path.string()).problem, "more than 5000 lines");
  Write(path, std::string(kMaxMappingBytes + 1, '#'));
  EXPECT_EQ(ReadMappingFile(path.string()).problem, "larger than 1 MB");
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_EQ(ReadMappingFile(path.string()).problem, "not a regular file");
}

}  // namespace
}  // namespace kvz
