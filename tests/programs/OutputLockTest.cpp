#include "programs/OutputLock.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace vendil {
namespace {

// A file is held by one owner at a time, also when named through a link; giving it up frees it and
// leaves no lock file.
TEST(OutputLock, ASecondOwnerIsRefusedUntilTheFirstGivesUp) {
  const testsupport::TempFolder folder;
  std::filesystem::create_symlink("c.ckpt", folder / "link.ckpt");
  std::string reason;
  std::optional<OutputLock> first(std::in_place);
  ASSERT_TRUE(first->take(folder / "c.ckpt", reason)) << reason;
  OutputLock second;
  EXPECT_FALSE(second.take(folder / "link.ckpt", reason));
  EXPECT_EQ(reason, "another run is writing it");
  EXPECT_TRUE(second.take("-", reason));
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(folder / ".c.ckpt.lock"));
  EXPECT_TRUE(second.take(folder / "c.ckpt", reason)) << reason;
}

}  // namespace
}  // namespace vendil
