// The command line: each accepted form, each fault with its message and exit status, and the help.
#include <gtest/gtest.h>

#include <sstream>

#include "command_line.h"

namespace kvz {
namespace {

using Action = CommandLine::Action;

// One row of the parameterised table: the arguments, the action expected, and the three overrides
// expected, where an empty optional means the line leaves that setting alone.
struct Case {
  std::vector<std::string> arguments;
  Action action;
  std::optional<bool> music, effects;
  std::optional<int> scale;
  std::string error_part;  // a piece of the error text, for errors
};

// gtest prints a failing row with this, each argument in brackets so an empty one still shows:
// {"--scale=", "2"} prints "[--scale=] [2] ".
void PrintTo(const Case& c, std::ostream* os) {
  for (const auto& a : c.arguments) *os << "[" << a << "] ";
}

class ACommandLine : public ::testing::TestWithParam<Case> {};

// Every row checks the action and all three overrides, even for errors; the error text is checked
// only as a contained piece, so the wording around it can change.
TEST_P(ACommandLine, ParsesAsExpected) {
  const Case& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  EXPECT_EQ(line.action, c.action);
  // The overrides are read by each setting's position, found from its Settings member.
  const auto& overridden = line.overrides.values;
  EXPECT_EQ(overridden[OptionIndex(&Settings::music)], c.music);
  EXPECT_EQ(overridden[OptionIndex(&Settings::effects)], c.effects);
  EXPECT_EQ(overridden[OptionIndex(&Settings::scale)], c.scale);
  if (c.action == Action::kError) {
    EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
  }
}

// The rows pin the order rules: the last --scale counts, so "--scale=1 --scale 2" gives 2. The
// first of help, version or a fault decides the action, and overrides seen before it are still
// kept: "--no-music --version --bogus" is version with music off, but "--bogus --help" is an
// error. After "--scale" the next argument is always taken as its value, even "--no-music".
INSTANTIATE_TEST_SUITE_P(
    Lines, ACommandLine,
    ::testing::Values(Case{{}, Action::kPlay, {}, {}, {}, ""}, Case{{"--no-music"}, Action::kPlay, false, {}, {}, ""},
                      Case{{"--no-sound", "--no-music"}, Action::kPlay, false, false, {}, ""},
                      Case{{"--scale", "2"}, Action::kPlay, {}, {}, 2, ""},
                      Case{{"--scale=3", "--no-sound"}, Action::kPlay, {}, false, 3, ""},
                      Case{{"--scale=1", "--scale", "2"}, Action::kPlay, {}, {}, 2, ""},  // the last one counts
                      Case{{"--help"}, Action::kHelp, {}, {}, {}, ""},
                      Case{{"--no-music", "--version", "--bogus"}, Action::kVersion, false, {}, {}, ""},
                      Case{{"--bogus"}, Action::kError, {}, {}, {}, "unknown option \"--bogus\""},
                      Case{{"-h"}, Action::kError, {}, {}, {}, "unknown option"},
                      Case{{"game.ini"}, Action::kError, {}, {}, {}, "unknown option \"game.ini\""},
                      Case{{"--scale"}, Action::kError, {}, {}, {}, "--scale needs a value (N)"},
                      Case{{"--scale", "4"}, Action::kError, {}, {}, {}, "1, 2 or 3, not \"4\""},
                      Case{{"--scale", "0"}, Action::kError, {}, {}, {}, "not \"0\""},
                      Case{{"--scale=", "2"}, Action::kError, {}, {}, {}, "not \"\""},
                      Case{{"--scale", "22"}, Action::kError, {}, {}, {}, "not \"22\""},
                      Case{{"--scale", "--no-music"}, Action::kError, {}, {}, {}, "not \"--no-music\""},
                      Case{{"--no-music=yes"}, Action::kError, {}, {}, {}, "--no-music takes no value"},
                      Case{{"--help", "--bogus"}, Action::kHelp, {}, {}, {}, ""},
                      Case{{"--bogus", "--help"}, Action::kError, {}, {}, {}, "--bogus"}));

TEST(CommandLineRun, HelpAndVersionGoToStandardOutputAndErrorsExitWithStatusTwo) {
  std::ostringstream out, err;
  // An empty optional means no exit: the program goes on to open its window, having written
  // nothing.
  EXPECT_EQ(RunWithoutWindow(ParseCommandLine({}), "kavolenz", out, err), std::nullopt);
  EXPECT_EQ(out.str() + err.str(), "");

  EXPECT_EQ(RunWithoutWindow(ParseCommandLine({"--version"}), "kavolenz", out, err), 0);
  EXPECT_EQ(out.str(), "KavolenZ 0.202\n");
  // Output is emptied so the next check sees only its own text; err stays empty from the checks
  // above.
  out.str("");

  // A fault writes nothing to standard output; it writes the program name, the message and a hint
  // to run --help, and exits with 2.
  EXPECT_EQ(RunWithoutWindow(ParseCommandLine({"--scale", "9"}), "kavolenz", out, err), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "kavolenz: --scale takes 1, 2 or 3, not \"9\"\nTry 'kavolenz --help'.\n");
}

TEST(CommandLineRun, HelpListsEveryOptionAndTheControls) {
  std::ostringstream out, err;
  EXPECT_EQ(RunWithoutWindow(ParseCommandLine({"--help"}), "kavolenz", out, err), 0);
  const std::string help = out.str();
  // Each piece is searched as a substring, so the help's layout may change as long as every
  // option, control and file name appears.
  for (const char* part : {"--no-music", "--no-sound", "--scale N", "--help", "--version", "arrow keys", "game pad",
                           "START", "BACK", "Ctrl+M", "Ctrl+E", "Shift+F10", "kavolenz.conf", "gamecontrollerdb.txt",
                           "F2, Ctrl+N", "P, Pause", "F1", "Ctrl+Q"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_EQ(err.str(), "");
}

// "--replay FILE [--speed S]", in either order; a speed without a file, or out of its range, is an error.
TEST(ReplayCommandLine, ReadsTheFileAndTheSpeedOrSaysWhatIsWrong) {
  // One replay line and what it should give; speed is compared only when fastest is false.
  struct ReplayCase {
    std::vector<std::string> arguments;
    std::string file;
    double speed;
    bool fastest;
    std::string error_part;  // empty when the line is good
  };
  // The rows fix the edges: 0.25 and 16 are accepted, 0.2 and 17 are not. Without --speed the
  // speed is 1.0, and "max" sets fastest.
  const ReplayCase cases[] = {
      {{"--replay", "last.kvz"}, "last.kvz", 1.0, false, ""},
      {{"--replay=a b.kvz", "--speed", "0.25"}, "a b.kvz", 0.25, false, ""},
      {{"--speed", "16", "--replay", "x.kvz"}, "x.kvz", 16.0, false, ""},
      {{"--replay", "x.kvz", "--speed=max", "--no-music"}, "x.kvz", 1.0, true, ""},
      {{"--speed", "2"}, "", 0, false, "--speed needs --replay FILE"},
      {{"--replay"}, "", 0, false, "--replay needs a value (FILE)"},
      {{"--replay="}, "", 0, false, "--replay needs a file name"},
      {{"--replay", "x.kvz", "--speed", "0.2"}, "", 0, false, "not \"0.2\""},
      {{"--replay", "x.kvz", "--speed", "17"}, "", 0, false, "not \"17\""},
      {{"--replay", "x.kvz", "--speed", "fast"}, "", 0, false, "not \"fast\""},
  };
  for (const ReplayCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // Failing rows check only the action and the error piece, since nothing else is defined for
    // them.
    if (!c.error_part.empty()) {
      EXPECT_EQ(line.action, Action::kError) << c.arguments[0];
      EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
      continue;
    }
    // ASSERT stops this test here, before line.replay is dereferenced without a value.
    ASSERT_EQ(line.action, Action::kPlay) << line.error;
    ASSERT_TRUE(line.replay.has_value());
    EXPECT_EQ(line.replay->file, c.file);
    EXPECT_EQ(line.replay->fastest, c.fastest);
    // With --speed=max only fastest is compared; the row's speed value is not checked.
    if (!c.fastest) {
      EXPECT_EQ(line.replay->speed, c.speed);
    }
  }
  // A line without --replay leaves the replay empty, so play starts normally.
  EXPECT_FALSE(ParseCommandLine({"--no-music"}).replay.has_value());
}

}  // namespace
}  // namespace kvz
