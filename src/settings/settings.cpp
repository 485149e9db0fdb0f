// Reading and writing the options file. It is read once at start and written only when the player
// changes an option, so a file the game cannot use is left exactly as it was found.
#include "settings.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "folders.h"
#include "read_file.h"
#include "replace_file.h"

namespace kvz {

namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<bool> OnOff(std::string_view value) {
  if (value == "on") return true;
  if (value == "off") return false;
  return std::nullopt;
}

// Keys are written by the game: small letters, digits and "_". Anything else is not an options file.
bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Sets one option from its text; false when the key is known and the value is not one of its own.
bool Apply(std::string_view key, std::string_view value, Settings& settings) {
  bool* flag = nullptr;
  if (key == "music") flag = &settings.music;
  if (key == "effects") flag = &settings.effects;
  if (key == "pause_on_focus_loss") flag = &settings.pause_on_focus_loss;
  if (flag != nullptr) {
    const auto on = OnOff(value);
    if (on) *flag = *on;
    return on.has_value();
  }
  if (key == "scale") {
    if (value.size() != 1 || value[0] < '0' + Settings::kMinScale || value[0] > '0' + Settings::kMaxScale) return false;
    settings.scale = value[0] - '0';
  }
  return true;
}

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::string SettingsFileText(const Settings& settings) {
  auto on_off = [](bool on) { return on ? "on" : "off"; };
  return std::string("# KavolenZ options, written by the game when one changes\n") + "music=" + on_off(settings.music) +
         "\n" + "effects=" + on_off(settings.effects) + "\n" +
         "pause_on_focus_loss=" + on_off(settings.pause_on_focus_loss) + "\n" +
         "scale=" + std::to_string(settings.scale) + "\n";
}

std::optional<Settings> ParseSettings(const std::string& text) {
  Settings settings;
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos || !IsKey(Trim(line.substr(0, equals)))) return std::nullopt;
    if (!Apply(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), settings)) return std::nullopt;
  }
  return settings;
}

LoadedSettings LoadSettings(const std::string& path) {
  LoadedSettings loaded;
  if (path.empty()) return loaded;
  const files::ReadResult file = files::ReadWholeFile(path, kMaxSettingsFileBytes);
  switch (file.status) {
    case files::ReadStatus::kRead:
      if (auto parsed = ParseSettings(file.bytes)) {
        loaded.settings = *parsed;
      } else {
        loaded.problem = "not in the expected form";
      }
      break;
    case files::ReadStatus::kMissing: break;
    case files::ReadStatus::kUnopenable: loaded.problem = Reason("cannot open", file.error); break;
    case files::ReadStatus::kNotRegular: loaded.problem = "not a regular file"; break;
    case files::ReadStatus::kTooLarge:
      loaded.problem = "larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
      break;
    case files::ReadStatus::kReadError: loaded.problem = Reason("cannot read", file.error); break;
  }
  return loaded;
}

std::string SaveSettings(const std::string& path, const Settings& settings) {
  if (path.empty()) return "no folder for the options (neither XDG_CONFIG_HOME nor HOME is set)";
  if (!files::MakeFolders(files::ParentFolder(path))) return Reason("cannot create the folder", errno);
  return files::ReplaceFile(path, {SettingsFileText(settings)}).Problem();
}

SettingsStore::SettingsStore(std::string path, const Settings& saved, const SettingsOverrides& overrides)
    : path_(std::move(path)), saved_(saved), in_force_(saved) {
  if (overrides.music) in_force_.music = *overrides.music;
  if (overrides.effects) in_force_.effects = *overrides.effects;
  if (overrides.scale) in_force_.scale = *overrides.scale;
}

std::string SettingsStore::Change(const SettingsEdit& edit) {
  edit(in_force_);
  Settings changed = saved_;
  edit(changed);
  if (changed == saved_) return {};
  saved_ = changed;
  return SaveSettings(path_, saved_);
}

std::string SettingsDirectory() {
  const std::string config = files::ConfigHome();
  return config.empty() ? std::string() : config + "/kavolenz";
}

std::string SettingsFilePath(const std::string& directory) {
  return directory.empty() ? std::string() : directory + "/kavolenz.conf";
}

}  // namespace kvz
