// For tests with a table of expectations per sound or per song: the table must hold one row for each
// name in the build's list, so a sound or a song added to the list cannot go untested.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kvz {

// `key` gives a row's name as the list spells it (e.g. "touch" for a row of "touch.wav").
template <typename Row, std::size_t Rows, std::size_t Names, typename Key>
::testing::AssertionResult OneRowForEachName(const Row (&rows)[Rows], const std::array<std::string_view, Names>& names,
                                             Key key) {
  std::vector<std::string> have, want(names.begin(), names.end());
  for (const Row& row : rows) have.emplace_back(key(row));
  std::sort(have.begin(), have.end());
  std::sort(want.begin(), want.end());
  if (have == want) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "rows:";
  for (const std::string& name : have) failure << ' ' << name;
  failure << "; the list:";
  for (const std::string& name : want) failure << ' ' << name;
  return failure;
}

}  // namespace kvz
