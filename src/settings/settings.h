// The player's options and the small file that keeps them between runs.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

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

// Options given for one run (on the command line); unset ones keep the saved value.
struct SettingsOverrides {
  std::optional<bool> music;
  std::optional<bool> effects;
  std::optional<int> scale;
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
