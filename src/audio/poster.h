// How the audio layer hands work to the window's event thread without knowing the toolkit.
#pragma once

#include <functional>

namespace kvz {

// Queues a call to run later on the window's event thread. Must be safe to call from any thread
// (the end of an effect is noticed on the audio thread); the call never runs inside Post itself.
using Poster = std::function<void(std::function<void()>)>;

}  // namespace kvz
