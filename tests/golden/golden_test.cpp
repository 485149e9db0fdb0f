// Each <case>.sim of this folder runs through kavolenz-sim; its output must equal <case>.out byte for
// byte. A <case>.ini is put in place as "KvZ.INI" first, and a <case>.after.ini must equal the file after.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_sim.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

const fs::path kCases = KVZ_GOLDEN_DIR;

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases)) {
    if (entry.path().extension() == ".sim") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, PrintsExactlyTheRecordedEvents) {
  const fs::path base = kCases / GetParam();
  testing::SimSandbox sandbox;
  const fs::path ini = kCases / (GetParam() + ".ini");
  if (fs::exists(ini)) fs::copy_file(ini, sandbox.program_dir() / "KvZ.INI");

  const testing::SimRun run = sandbox.Run(ReadFile(fs::path(base) += ".sim"));

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const fs::path expected = fs::path(base) += ".out";
  ASSERT_TRUE(fs::exists(expected)) << expected;
  EXPECT_EQ(run.out, ReadFile(expected));
  const fs::path after = kCases / (GetParam() + ".after.ini");
  if (fs::exists(after)) {
    EXPECT_EQ(ReadFile(sandbox.program_dir() / "KvZ.INI"), ReadFile(after));
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenCase, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                           std::string name = test.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace kvz
