// Installed or portable: the marker in the data folder decides, and the data folder is found from the
// executable's own folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install_layout.h"
#include "test_support.h"

namespace kvz {
namespace {

using testing::TempDir;

TEST(GameLayout, InstalledCopyFindsItsDataThroughTheRelativePath) {
  TempDir root;
  std::filesystem::create_directories(root.File("usr/games"));
  std::filesystem::create_directories(root.File("usr/share/games/kavolenz"));
  root.Write(std::string("usr/share/games/kavolenz/") + kInstalledMarker, "x");
  const GameLayout layout = FindGameLayout(root.File("usr/games"), "../share/games/kavolenz");
  EXPECT_TRUE(layout.installed);
  EXPECT_EQ(std::filesystem::canonical(layout.data_dir),
            std::filesystem::canonical(root.File("usr/share/games/kavolenz")));
}

TEST(GameLayout, CopyWithoutTheMarkerIsPortableWithItsDataBesideIt) {
  TempDir root;
  std::filesystem::create_directories(root.File("games"));
  // The data folder alone, or a directory where the marker should be, does not make an install.
  std::filesystem::create_directories(root.File(std::string("share/games/kavolenz/") + kInstalledMarker));
  for (const std::string& relative :
       {std::string("../share/games/kavolenz"), std::string("../nowhere"), std::string()}) {
    const GameLayout layout = FindGameLayout(root.File("games"), relative);
    EXPECT_FALSE(layout.installed) << relative;
    EXPECT_EQ(layout.data_dir, root.File("games")) << relative;
  }
}

}  // namespace
}  // namespace kvz
