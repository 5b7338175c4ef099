#include <vendil/engine/Checkpoint.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/Host.h"
#include "support/TempFolder.h"

namespace vendil {
namespace {

// A host's genotype that cannot read back what it writes (the test counter has no read) would make a
// checkpoint that no run resumes: the write is refused, naming it, and no file is made.
TEST(Checkpoint, RefusesAGenotypeThatCannotBeReadBack) {
  testsupport::Host host;
  ASSERT_TRUE(host.initialize());
  const testsupport::TempFolder folder;
  std::string reason;
  EXPECT_FALSE(Checkpoint::write(*host.state, folder / "c.ckpt", &reason));
  EXPECT_EQ(reason, "the genotype Counter cannot be read back from a checkpoint");
  EXPECT_FALSE(std::filesystem::exists(folder / "c.ckpt"));
}

}  // namespace
}  // namespace vendil
