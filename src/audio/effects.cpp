// The effect table and the wave-path rule.
#include "audio/effects.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <utility>

#include "media_names.h"

namespace kvz {

namespace {

// Each effect name and the sound it plays. "out" borrows the bomb's sound; the bomb itself is played by
// its path, never by an effect name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kEffects{{
    {"del", "delete"},
    {"fall", "fall"},
    {"gameover", "gameover"},
    {"out", "bomb"},
    {"safe", "safe"},
    {"touch", "touch"},
    {"title", "KavolenZ"},
}};

constexpr bool EverySoundIsMade() {
  for (const auto& effect : kEffects)
    if (std::find(media::kSounds.begin(), media::kSounds.end(), effect.second) == media::kSounds.end()) return false;
  return true;
}
static_assert(EverySoundIsMade(), "an effect plays a sound that assets/media.cmake does not list");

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
  for (const auto& [effect, sound] : kEffects) {
    if (lower == effect) return std::string(sound) + ".wav";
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
