// A global operator new that counts, for programs that must show the rules allocate nothing per tick.
// Link counting_new.cpp into the program itself (not through a library) so its operators replace the
// standard ones.
#pragma once

namespace kvz::testing {

// Allocations made by the whole program so far.
long AllocationCount();

}  // namespace kvz::testing
