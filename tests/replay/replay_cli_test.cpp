// Bad replay files given to the game: each is refused before the window opens, with a message naming the
// file (and the line, where one is at fault) and exit status 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "temp_dir.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;

struct BadFile {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* message;  // what stderr must say after "kavolenz: <file>"
};

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class GameRun {
 public:
  fs::path File(const char* name) const { return root_ / name; }

  // Runs the game with these arguments, offscreen, with a home of its own; stops it after 20 s at most.
  int Run(const std::string& arguments, std::string& err) const {
    const std::string command = "cd '" + root_.string() + "' && HOME='" + root_.string() + "' XDG_DATA_HOME='" +
                                (root_ / "data").string() +
                                "' QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy timeout 20 '" KVZ_GAME_PATH "' " +
                                arguments + " > out.txt 2> err.txt";
    const int raw = std::system(command.c_str());
    std::ifstream in(root_ / "err.txt");
    err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

 private:
  const testing::TempDir scratch_;
  const fs::path root_{scratch_.path()};
};

TEST(ReplayFile, EveryBadFileIsRefusedBeforeTheWindowWithItsFileLineAndStatusTwo) {
  const BadFile cases[] = {
      {"binary.kvz",
       [](const fs::path& p) {
         Write(p, std::string("start\n\x7f"
                              "ELF\x02\x01\x01\0\0\0",
                              16));
       },
       ", line 2: a NUL byte: this is no replay but some other kind of file"},
      {"truncated-draws.kvz", [](const fs::path& p) { Write(p, "set HighPoint 5\nrandom 0.1 0.2\nstart\ntick 3\n"); },
       ", line 3: a draw from an empty random queue"},
      {"truncated-grid.kvz", [](const fs::path& p) { Write(p, "kinds\n................\n......"); },
       ", line 3: a grid line must hold exactly 16 characters"},
      {"huge-line.kvz",
       [](const fs::path& p) {
         std::ofstream out(p, std::ios::binary);
         out << "set HighPoint 5\n";
         const std::string chunk(1 << 20, '1');
         for (int i = 0; i < 100; ++i) out << chunk;
       },
       ", line 2: the line is longer than 65536 bytes"},
      {"long-line.kvz", [](const fs::path& p) { Write(p, "set HighPoint 5\ntick " + std::string(70'000, '1') + "\n"); },
       ", line 2: the line is longer than 65536 bytes"},
      {"unknown.kvz", [](const fs::path& p) { Write(p, "# a comment\nset HighPoint 5\njump\n"); },
       ", line 3: unknown command \"jump\""},
      {"out-of-range.kvz", [](const fs::path& p) { Write(p, "random 0.5 1.5\n"); },
       ", line 1: a random value must be a decimal from 0 up to but not including 1, got \"1.5\""},
      {"no-draws.kvz", [](const fs::path& p) { Write(p, "start\n"); }, ", line 1: a draw from an empty random queue"},
      {"missing.kvz", [](const fs::path&) {}, ": No such file or directory"},
      {"folder.kvz", [](const fs::path& p) { fs::create_directory(p); }, ": not a regular file"},
  };
  for (const BadFile& c : cases) {
    GameRun game;
    c.make(game.File(c.name));
    std::string err;
    const int status = game.Run(std::string("--replay ") + c.name + " --speed max", err);
    EXPECT_EQ(status, 2) << c.name << ": " << err;
    EXPECT_EQ(err, std::string("kavolenz: ") + c.name + c.message + "\n") << c.name;
  }
}

TEST(ReplayFile, BadSpeedsAreRefusedWithStatusTwo) {
  for (const char* arguments : {"--replay x.kvz --speed 0.2", "--replay x.kvz --speed 17",
                                "--replay x.kvz --speed fast", "--speed 2", "--replay"}) {
    GameRun game;
    std::string err;
    EXPECT_EQ(game.Run(arguments, err), 2) << arguments;
    EXPECT_TRUE(err.starts_with("kavolenz: ")) << err;
    EXPECT_NE(err.find("--"), std::string::npos) << err;
  }
}

TEST(ReplayFile, AGoodReplayPlaysUntilEndedAndLeavesNoFileBehind) {
  GameRun game;
  Write(game.File("good.kvz"),
        "set HighPoint 5\nhighname \"Ann\"\nrandom 0 0.3 0.5 0.8 0.1 0.2 0.4 0.6 0.8 0.1 0.3\n"
        "start\ntick 30\n");
  // The game copied into the folder, so a high-score file would be written beside it.
  fs::copy_file(KVZ_GAME_PATH, game.File("kavolenz"));
  const std::string command = std::string("cd '") + game.File("").string() +
                              "' && HOME=. XDG_DATA_HOME=./data "
                              "QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ./kavolenz --replay good.kvz "
                              "--speed max 2>err.txt & pid=$!; sleep 2; kill -TERM $pid; wait $pid";
  const int raw = std::system(command.c_str());
  // The signal's own status (128 + 15) says the playback was still on when the signal came.
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 143) << "the playback ended on its own or failed";
  EXPECT_FALSE(fs::exists(game.File("KvZ.INI")));
  EXPECT_FALSE(fs::exists(game.File("data")));
}

// A file of draws of one kind (the game never ends) and a tick run far beyond them kept the check busy for
// 45 s with nothing shown: the check gives up after 3 s and refuses the file at the line it reached.
TEST(ReplayFile, AFileWhoseCheckRunsPastItsTimeIsRefusedWithStatusTwo) {
  GameRun game;
  {
    std::ofstream out(game.File("endless.kvz"), std::ios::binary);
    out << "set HighPoint 5\n";
    std::string draws = "random";
    for (int i = 0; i < 4000; ++i) draws += " 0";
    draws += "\n";
    for (int i = 0; i < 4000; ++i) out << draws;
    out << "start\ntick 80000000\n";
  }
  std::string err;
  EXPECT_EQ(game.Run("--replay endless.kvz", err), 2) << err;
  // Which line the check had reached depends on the machine's speed (reading the draws alone takes a while).
  EXPECT_TRUE(err.starts_with("kavolenz: endless.kvz, line ")) << err;
  EXPECT_TRUE(err.ends_with(": checking the replay took longer than 3 s, so it is not played\n")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// One watch window per file: a second watch of a file already shown says so and ends at once, status 0;
// the first goes on.
TEST(ReplayFile, ASecondWatchOfAFileAlreadyShownOpensNoSecondWindow) {
  GameRun game;
  Write(game.File("good.kvz"),
        "set HighPoint 5\nhighname \"Ann\"\nrandom 0 0.3 0.5 0.8 0.1 0.2 0.4 0.6 0.8 0.1 0.3\n"
        "start\ntick 30\n");
  const std::string root = game.File("").string();
  const std::string command =
      "cd '" + root +
      "' && export HOME=. XDG_DATA_HOME=./data QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy; "
      "'" KVZ_GAME_PATH
      "' --replay good.kvz 2>first.txt & first=$!; sleep 2; "
      "timeout 20 '" KVZ_GAME_PATH
      "' --replay good.kvz 2>second.txt; echo $? > second-status.txt; "
      "kill -TERM $first; wait $first";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 143) << "the first watch did not go on";
  std::ifstream status(game.File("second-status.txt"));
  std::ifstream second(game.File("second.txt"));
  const std::string said{std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>()};
  int second_status = -1;
  status >> second_status;
  EXPECT_EQ(second_status, 0);
  EXPECT_EQ(said, "kavolenz: good.kvz is already being watched\n");
}

}  // namespace
}  // namespace kvz
