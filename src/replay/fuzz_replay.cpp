// The replay check under libFuzzer: any bytes at all are read, played on silent ports and refused or
// accepted without a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static_cast<void>(kvz::replay::ReadOpening(text));
  static_cast<void>(kvz::replay::CheckReplay(text));
  return 0;
}
