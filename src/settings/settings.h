// The player's options and the small file that keeps them between runs.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvz {

// What the player can change; the defaults are the game as it always was.
struct Settings {
  static constexpr int kMinScale = 1;
  static constexpr int kMaxScale = 3;

  bool music = true;
  bool effects = true;
  bool pause_on_focus_loss = false;
  int scale = 1;

  bool operator==(const Settings&) const = default;
};

// One of the player's options as the file, the command line and the menu know it. An option is either
// on/off (`on_off` is the member it sets) or a whole number from `min` to `max` (`number` is).
struct Option {
  // The file's key.
  std::string_view key;
  bool Settings::*on_off = nullptr;
  int Settings::*number = nullptr;
  int min = 0;
  int max = 0;
  // The value with no file (an on/off option's as 0 or 1); Settings{} must hold the same, or the build stops.
  int default_value = 0;
  // The flag that sets it for one run, empty for none: an on/off option's turns it away from its default
  // ("--no-music"), a number's takes the number after it ("--scale N"); and the flag's line in --help.
  std::string_view flag = {};
  std::string_view flag_help = {};
  // An on/off option's item in the options menu: its text, with "&" before the key that picks it in the open
  // menu, and its shortcut as Qt names keys ("Ctrl+M"), empty for none.
  std::string_view menu_label = {};
  std::string_view menu_shortcut = {};

  constexpr bool IsOnOff() const { return on_off != nullptr; }
};

// Every option, in the order a new file lists them and the menu shows the on/off ones: an option added here
// is read and written, has its flag and, when on/off, its menu item. The window size is the menu's submenu
// of its own.
inline constexpr Option kOptions[] = {
    {.key = "music",
     .on_off = &Settings::music,
     .default_value = 1,
     .flag = "--no-music",
     .flag_help = "play without music for this run",
     .menu_label = "&Music",
     .menu_shortcut = "Ctrl+M"},
    {.key = "effects",
     .on_off = &Settings::effects,
     .default_value = 1,
     .flag = "--no-sound",
     .flag_help = "play without sound effects for this run",
     .menu_label = "Sound &effects",
     .menu_shortcut = "Ctrl+E"},
    {.key = "pause_on_focus_loss",
     .on_off = &Settings::pause_on_focus_loss,
     .default_value = 0,
     .menu_label = "&Pause when the window loses focus"},
    {.key = "scale",
     .number = &Settings::scale,
     .min = Settings::kMinScale,
     .max = Settings::kMaxScale,
     .default_value = 1,
     .flag = "--scale",
     .flag_help = "show the window N times larger (1, 2 or 3) for this run"},
};
inline constexpr std::size_t kOptionCount = std::size(kOptions);

// The place in kOptions of the option that sets `member`.
constexpr std::size_t OptionIndex(bool Settings::*member) {
  std::size_t at = 0;
  while (at < kOptionCount && kOptions[at].on_off != member) ++at;
  return at;
}
constexpr std::size_t OptionIndex(int Settings::*member) {
  std::size_t at = 0;
  while (at < kOptionCount && kOptions[at].number != member) ++at;
  return at;
}

// The option's value in `settings` (an on/off option's as 0 or 1).
constexpr int ValueOf(const Option& option, const Settings& settings) {
  return option.IsOnOff() ? static_cast<int>(settings.*option.on_off) : settings.*option.number;
}
void SetValue(const Option& option, int value, Settings& settings);
// The value as the file writes it: "on" or "off", or the number.
std::string ValueText(const Option& option, int value);
// The value a text stands for ("on"/"off", or a number of the option's range written as the file writes
// it); none for any other text.
std::optional<int> ReadValue(const Option& option, std::string_view text);
// The numbers a number option takes, for messages: "1, 2 or 3".
std::string RangeText(const Option& option);

// Options given for one run (on the command line); unset ones keep the saved value.
struct SettingsOverrides {
  // By the option's place in kOptions: this run's value (an on/off option's as 0 or 1).
  std::array<std::optional<int>, kOptionCount> values;
};

// A change the player makes to one option.
using SettingsEdit = std::function<void(Settings&)>;

// The options in force and the ones saved, which differ only by this run's overrides. A change the
// player makes applies to both and is saved at once, so an override never reaches the file unless
// the player chooses that option again in the menu.
class SettingsStore {
 public:
  // `unusable`, when not empty, is why the file found at the start could not be used: it is then never
  // written, and a change holds for this run only.
  SettingsStore(std::string path, const Settings& saved, const SettingsOverrides& overrides, std::string unusable = {});
  const Settings& in_force() const { return in_force_; }
  const Settings& saved() const { return saved_; }
  // Applies `edit` and, when the saved options changed, edits the lines of the options that changed in the
  // file (as SaveSettings, leaving a file that is unusable now or was at the start); returns why the change
  // was not saved, or empty.
  std::string Change(const SettingsEdit& edit);

 private:
  std::string path_;
  std::string unusable_;
  Settings saved_;
  Settings in_force_;
};

// The file's text: one "key=value" line per option.
std::string SettingsFileText(const Settings& settings);

// Parses a whole file. Blank lines and lines starting with "#" are skipped, and so are unknown keys
// (a later version may add some); a known key with a bad value, a key of other characters than small
// letters, digits and "_", or a line without "=" makes the whole
// file unusable, so a half-read file never mixes with the defaults. Empty when unusable.
std::optional<Settings> ParseSettings(const std::string& text);

// The outcome of reading the file: the settings to use, and a one-line reason when the file exists
// but could not be used (empty when it was used or is simply missing).
struct LoadedSettings {
  Settings settings;
  std::string problem;
};

// Files larger than this are not read at all: the real one is under a hundred bytes.
inline constexpr std::size_t kMaxSettingsFileBytes = 4096;

// Reads `path` without blocking on a FIFO, without following it into a device, and without reading
// more than kMaxSettingsFileBytes + 1 bytes, whatever lies there. First removes the temporary files a
// killed save left behind.
LoadedSettings LoadSettings(const std::string& path);

// Writes every option into the file at `path`: a missing file whole (its folder made first), a usable one
// by editing only the lines whose values differ and keeping every other byte, its mode and its owner, and
// through a link the file the link leads to. A file that is unusable or may not be written is left as it
// is. The replacement is atomic: on failure the old file stays whole. The reason, or empty on success.
std::string SaveSettings(const std::string& path, const Settings& settings);

// $XDG_CONFIG_HOME/kavolenz (an absolute one), else $HOME/.config/kavolenz; empty with neither.
std::string SettingsDirectory();
// The options file in that folder; empty with no folder.
std::string SettingsFilePath(const std::string& directory);

}  // namespace kvz
