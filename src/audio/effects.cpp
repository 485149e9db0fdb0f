// The effect table and the wave-path rule.
#include "audio/effects.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kvz {

namespace {

// "out" borrows the bomb's file; the bomb itself is played by its path, never by an effect name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kEffects{{
    {"del", "delete.wav"},
    {"fall", "fall.wav"},
    {"gameover", "gameover.wav"},
    {"out", "bomb.wav"},
    {"safe", "safe.wav"},
    {"touch", "touch.wav"},
    {"title", "KavolenZ.wav"},
}};

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string EffectFileName(std::string_view name) {
  std::string lower(name);
  // Only ASCII letters fold, so a name's bytes outside A..Z can never alias a table entry.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [effect, file] : kEffects) {
    if (lower == effect) return std::string(file);
  }
  return {};
}

std::string EffectPath(const std::string& program_dir, std::string_view name) {
  return program_dir + "/" + EffectFileName(name);
}

std::string WaveFileFor(const std::string& path) {
  if (IsFile(path)) return path;
  const std::filesystem::path file_name = std::filesystem::path(path).filename();
  // A path ending in "/" names the directory: there is no file name to complete.
  if (file_name.empty() || file_name.has_extension()) return {};
  std::string completed = path + ".wav";
  return IsFile(completed) ? completed : std::string();
}

}  // namespace kvz
