// The effect table and the rule that turns a requested path into a wave file to open.
#pragma once

#include <string>
#include <string_view>

namespace kvz {

// The wave file of an effect name, looked up lower-cased; empty for a name not in the table.
std::string EffectFileName(std::string_view name);

// The path PlayEffect asks for: directory + "/" + the effect's file (the directory alone + "/" when unknown).
std::string EffectPath(const std::string& program_dir, std::string_view name);

// The file a wave request opens: the path itself when it names a file; the path + ".wav" when it names
// none and its file name has no extension and that file exists; otherwise empty (nothing to play).
std::string WaveFileFor(const std::string& path);

}  // namespace kvz
