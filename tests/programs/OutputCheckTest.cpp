/*
 * Runs checkOutputs over a table of output lists in a temporary folder, with one configuration
 * file that no output may replace. The cases share that folder and run in order, and each compares
 * both the verdict and the exact message text. The directory they name is inspected once, after
 * the last case.
 */
#include "programs/OutputCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace vendil {
namespace {

// Each refusal is one line naming both files; what is written in place may be named twice.
TEST(OutputCheck, RefusesOutputsThatCannotBeMadeOrThatMeetAnotherFile) {
  const testsupport::TempFolder folder;
  std::ofstream(folder / "run.xml") << "<Vendil/>";
  std::filesystem::create_directory(folder / "out");
  // The target is relative to the link's own folder, so out/x.csv and link-to-out/x.csv are one
  // file under two spellings, though it does not exist yet.
  std::filesystem::create_symlink("out", folder / "link-to-out");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  const NamedFile configuration{"the configuration file", folder / "run.xml"};
  struct Case {
    std::vector<NamedFile> outputs;
    std::string errors;  // empty when accepted
  };
  const Case cases[] = {
      {{{"--stats", folder / "out/s.csv"}, {"--checkpoint", folder / "out/c.ckpt"}}, ""},
      {{{"--checkpoint", folder / "missing/c.ckpt"}},
       "vendil: cannot write --checkpoint \"" + folder / "missing/c.ckpt" +
           "\": No such file or directory\n"},
      {{{"--stats", folder / "out/x.csv"}, {"--checkpoint", folder / "link-to-out/x.csv"}},
       "vendil: --stats \"" + folder / "out/x.csv" + "\" and --checkpoint \"" + folder / "link-to-out/x.csv" +
           "\" are the same file\n"},
      {{{"--checkpoint", folder / "out/../run.xml"}},
       "vendil: --checkpoint \"" + folder / "out/../run.xml" +
           "\" would overwrite the configuration file \"" + folder / "run.xml" + "\"\n"},
      {{{"--stats", "-"}, {"--checkpoint", "-"}, {"--midi", folder / "fifo"}, {"--wav", folder / "fifo"}},
       ""},
  };
  for (const Case& c : cases) {
    std::ostringstream errors;
    // An empty expected message doubles as the expected verdict: true must come with no output,
    // false with exactly the text given.
    EXPECT_EQ(checkOutputs(c.outputs, {configuration}, "vendil", errors), c.errors.empty());
    EXPECT_EQ(errors.str(), c.errors);
  }
  // Even the accepted s.csv and c.ckpt must be absent, since checking an output may not create it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "out"), {}), 0)
      << "a trial file was left";
}

}  // namespace
}  // namespace vendil
