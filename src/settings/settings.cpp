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

// Keys are written by the game: small letters, digits and "_". Anything else is not an options file.
bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::string Reason(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

// Settings{} is what a missing file gives, so it has to be the table's defaults.
constexpr bool DefaultsAreTheTables() {
  for (const Option& option : kOptions)
    if (ValueOf(option, Settings{}) != option.default_value) return false;
  return true;
}
static_assert(DefaultsAreTheTables(), "Settings{} and kOptions disagree on a default");

std::string Text(const Option& option, const Settings& settings) {
  return ValueText(option, ValueOf(option, settings));
}

// Sets one option from its text; false when the key is known and the value is not one of its own.
bool Apply(std::string_view key, std::string_view value, Settings& settings) {
  for (const Option& option : kOptions) {
    if (option.key != key) continue;
    const std::optional<int> read = ReadValue(option, value);
    if (read) SetValue(option, *read, settings);
    return read.has_value();
  }
  return true;
}

// `text` (a usable options file) with the value of each option that differs between `before` and `after`
// (every option without `before`) set to `after`'s on each of its lines; an option without a line gets one
// at the end. Every other byte stays as it was: comments, unknown keys, spaces, line ends.
std::string EditSettingsText(const std::string& text, const Settings* before, const Settings& after) {
  bool wanted[kOptionCount] = {};
  bool found[kOptionCount] = {};
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    wanted[i] = before == nullptr || ValueOf(kOptions[i], *before) != ValueOf(kOptions[i], after);
  }
  std::string edited;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t stop = newline == std::string::npos ? text.size() : newline + 1;
    const std::string_view line(text.data() + at, stop - at);
    at = stop;
    const auto equals = line.find('=');
    const std::string_view key = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
    std::size_t option = 0;
    while (option < kOptionCount && !(wanted[option] && kOptions[option].key == key)) ++option;
    if (line.empty() || Trim(line).starts_with('#') || option == kOptionCount) {
      edited.append(line);
      continue;
    }
    found[option] = true;
    // The value between the spaces around it; what comes before and after it (a CR LF too) stays.
    std::size_t first = line.find_first_not_of(" \t\r\n", equals + 1);
    std::size_t last = line.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos || last < first) first = last = equals;
    edited.append(line.substr(0, first == equals ? equals + 1 : first));
    edited += Text(kOptions[option], after);
    edited.append(line.substr(last + 1));
  }
  const std::string line_end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    if (!wanted[i] || found[i]) continue;
    if (!edited.empty() && edited.back() != '\n') edited += line_end;
    edited += std::string(kOptions[i].key) + "=" + Text(kOptions[i], after) + line_end;
  }
  return edited;
}

// Writes `after` into the file at `path`: a new file whole, an existing usable one by editing the lines of
// the options that changed since `before` (all of them without it). A file that is not usable now, or
// that the player may not write, is not written; the reason is returned, empty on success.
std::string SaveOptions(const std::string& path, const Settings* before, const Settings& after) {
  if (path.empty()) return "no folder for the options (neither XDG_CONFIG_HOME nor HOME is set)";
  const files::ReadResult file = files::ReadWholeFile(path, kMaxSettingsFileBytes);
  std::string text;
  switch (file.status) {
    case files::ReadStatus::kMissing:
      if (!files::MakeFolders(files::ParentFolder(path))) return Reason("cannot create the folder", errno);
      text = SettingsFileText(after);
      break;
    case files::ReadStatus::kRead:
      if (!ParseSettings(file.bytes)) return "not saved: the file is no longer in the expected form";
      text = EditSettingsText(file.bytes, before, after);
      if (text == file.bytes) return {};
      break;
    case files::ReadStatus::kUnopenable:
    case files::ReadStatus::kReadError: return "not saved: " + Reason("cannot read the file", file.error);
    case files::ReadStatus::kNotRegular: return "not saved: not a regular file";
    case files::ReadStatus::kTooLarge:
      return "not saved: larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
  }
  files::ReplaceOptions options;
  options.follow_link = true;  // a link, as dotfile managers make, stays a link to the changed file
  options.only_if_writable = true;
  return files::ReplaceFile(path, {text}, options).Problem();
}

}  // namespace

void SetValue(const Option& option, int value, Settings& settings) {
  if (option.IsOnOff())
    settings.*option.on_off = value != 0;
  else
    settings.*option.number = value;
}

std::string ValueText(const Option& option, int value) {
  if (option.IsOnOff()) return value != 0 ? "on" : "off";
  return std::to_string(value);
}

std::optional<int> ReadValue(const Option& option, std::string_view text) {
  // Only the value's own spelling: "02" or "+2" would be a file the game did not write.
  const int first = option.IsOnOff() ? 0 : option.min;
  const int last = option.IsOnOff() ? 1 : option.max;
  for (int value = first; value <= last; ++value)
    if (text == ValueText(option, value)) return value;
  return std::nullopt;
}

std::string RangeText(const Option& option) {
  std::string text;
  for (int value = option.min; value <= option.max; ++value) {
    if (value > option.min) text += value == option.max ? " or " : ", ";
    text += std::to_string(value);
  }
  return text;
}

std::string SettingsFileText(const Settings& settings) {
  std::string text = "# KavolenZ options, written by the game when one changes\n";
  for (const Option& option : kOptions) text += std::string(option.key) + "=" + Text(option, settings) + "\n";
  return text;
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
  // A save killed before its rename leaves its temporary file beside the file it replaces (the link's
  // target, for a link).
  files::RemoveStaleTemporaries(path);
  if (const std::string target = files::FollowLinks(path); target != path) files::RemoveStaleTemporaries(target);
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
  return SaveOptions(path, nullptr, settings);
}

SettingsStore::SettingsStore(std::string path, const Settings& saved, const SettingsOverrides& overrides,
                             std::string unusable)
    : path_(std::move(path)), unusable_(std::move(unusable)), saved_(saved), in_force_(saved) {
  for (std::size_t i = 0; i < kOptionCount; ++i)
    if (overrides.values[i]) SetValue(kOptions[i], *overrides.values[i], in_force_);
}

std::string SettingsStore::Change(const SettingsEdit& edit) {
  edit(in_force_);
  Settings changed = saved_;
  edit(changed);
  if (changed == saved_) return {};
  const Settings before = saved_;
  saved_ = changed;
  if (!unusable_.empty()) {
    return "not saved, as the file was not usable at the start (" + unusable_ + "); the change holds for this run";
  }
  return SaveOptions(path_, &before, saved_);
}

std::string SettingsDirectory() {
  const std::string config = files::ConfigHome();
  return config.empty() ? std::string() : config + "/kavolenz";
}

std::string SettingsFilePath(const std::string& directory) {
  return directory.empty() ? std::string() : directory + "/kavolenz.conf";
}

}  // namespace kvz
