// Reading and writing the options file. It is read once at start and written only when the player
// changes an option, so a file the game cannot use is left exactly as it was found.
#include "settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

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

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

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
  // O_NONBLOCK keeps a FIFO in the file's place from hanging the start; it is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) loaded.problem = Reason("cannot open");
    return loaded;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    loaded.problem = "not a regular file";
    return loaded;
  }
  std::string text;
  std::array<char, 1024> chunk;
  bool failed = false;
  // One byte past the limit is enough to know the file is too large, whatever its stated size says.
  while (text.size() <= kMaxSettingsFileBytes) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (failed) {
    loaded.problem = Reason("cannot read");
  } else if (text.size() > kMaxSettingsFileBytes) {
    loaded.problem = "larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes";
  } else if (auto parsed = ParseSettings(text)) {
    loaded.settings = *parsed;
  } else {
    loaded.problem = "not in the expected form";
  }
  return loaded;
}

std::string SaveSettings(const std::string& path, const Settings& settings) {
  if (path.empty()) return "no folder for the options (neither XDG_CONFIG_HOME nor HOME is set)";
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  // Creates each missing folder on the way; an existing one is fine.
  for (std::size_t at = 1; at <= directory.size(); ++at) {
    if (at != directory.size() && directory[at] != '/') continue;
    const std::string part = directory.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return Reason("cannot create the folder");
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return Reason("cannot write");
  const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, SettingsFileText(settings)) && ::fsync(fd) == 0;
  const std::string problem = written ? std::string() : Reason("cannot write");
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = problem.empty() ? Reason("cannot replace the file") : problem;
    ::unlink(temporary.c_str());
    return reason;
  }
  const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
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
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + "/kavolenz";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.config/kavolenz";
  return {};
}

std::string SettingsFilePath(const std::string& directory) {
  return directory.empty() ? std::string() : directory + "/kavolenz.conf";
}

}  // namespace kvz
