// The device folder's watch: what wakes it, a folder that appears only later, one that goes away and
// comes back, and a place that cannot be watched at all.
#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device_folder_watch.h"
#include "temp_dir.h"

namespace kvz {
namespace {

namespace fs = std::filesystem;

// A fresh, empty scratch folder per test; the device folder is made inside it when a test wants one.
fs::path Scratch() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  static const kvz::testing::TempDir process_scratch;
  const fs::path path = fs::path(process_scratch.path()) / info->name();
  fs::create_directories(path);
  return path;
}

bool Readable(int fd) {
  pollfd polled{fd, POLLIN, 0};
  return poll(&polled, 1, 0) == 1;
}

void Touch(const fs::path& path) { std::ofstream(path) << ""; }

TEST(DeviceFolderWatch, ANodeCreatedChangedOrRemovedWakesItAndDrainingQuietsIt) {
  const fs::path input = Scratch() / "input";
  fs::create_directory(input);
  DeviceFolderWatch watch(input.string());
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(Readable(watch.fd()));
  EXPECT_FALSE(watch.Drain());

  Touch(input / "event7");
  EXPECT_TRUE(Readable(watch.fd()));
  EXPECT_TRUE(watch.Drain());
  EXPECT_FALSE(Readable(watch.fd()));

  fs::permissions(input / "event7", fs::perms::owner_read);  // udev giving the node its permissions
  EXPECT_TRUE(watch.Drain());
  fs::remove(input / "event7");
  EXPECT_TRUE(watch.Drain());
  EXPECT_FALSE(watch.Drain());
}

TEST(DeviceFolderWatch, AFolderThatAppearsLaterIsWatchedFromItsParentThenItself) {
  const fs::path scratch = Scratch();
  const fs::path input = scratch / "input";
  DeviceFolderWatch watch(input.string() + "/");
  ASSERT_GE(watch.fd(), 0);

  // Its neighbours are no news.
  Touch(scratch / "tty9");
  fs::create_directory(scratch / "snd");
  EXPECT_FALSE(watch.Drain());

  fs::create_directory(input);
  EXPECT_TRUE(watch.Drain());
  Touch(input / "event0");
  EXPECT_TRUE(Readable(watch.fd()));
  EXPECT_TRUE(watch.Drain());

  // Gone and back again: still watched.
  fs::remove_all(input);
  EXPECT_TRUE(watch.Drain());
  fs::create_directory(input);
  EXPECT_TRUE(watch.Drain());
  Touch(input / "event1");
  EXPECT_TRUE(watch.Drain());
}

TEST(DeviceFolderWatch, APlaceThatCannotBeWatchedGivesNoDescriptor) {
  DeviceFolderWatch watch((Scratch() / "no" / "such" / "input").string());
  EXPECT_EQ(watch.fd(), -1);
  EXPECT_FALSE(watch.Drain());
}

}  // namespace
}  // namespace kvz
