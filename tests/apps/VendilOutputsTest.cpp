// The runner's files as a user meets them: checked before the run, followed through links, written
// in place on pipes and standard output, locked while a run writes them, and every failed write told.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

using testsupport::fileContents;
using testsupport::runProgram;

std::string example(const std::string& name) {
  return std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + name + ".xml";
}

class VendilOutputs : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::copy_file(example("onemax"), folder_ / "run.xml"); }
  testsupport::ProgramOutcome vendil(const std::vector<std::string>& arguments) {
    return runProgram(VENDIL_RUNNER, arguments, folder_.path());
  }
  // A shell line run in the folder; no single quotes inside.
  testsupport::ProgramOutcome shell(const std::string& line) {
    return runProgram("/bin/sh", {"-c", line}, folder_.path());
  }
  testsupport::TempFolder folder_;
};

// Each refusal is one line before any work, and an existing statistics file is left as it was.
TEST_F(VendilOutputs, OutputsThatCannotBeWrittenOrThatMeetAnotherFileAreRefusedBeforeTheRun) {
  struct Case {
    std::vector<std::string> options;
    int code;
    std::string errors;
  };
  const Case cases[] = {
      {{"--checkpoint", "nodir/c.ckpt"},
       1,
       "vendil: cannot write --checkpoint \"nodir/c.ckpt\": No such file or directory\n"},
      {{"--checkpoint", "run.xml"},
       1,
       "vendil: --checkpoint \"run.xml\" would overwrite the configuration file \"run.xml\"\n"},
      {{"--checkpoint", "onemax-milestone.xml"},
       1,
       "vendil: milestone.filename \"onemax-milestone.xml\" and --checkpoint \"onemax-milestone.xml\" are "
       "the "
       "same file\n"},
      {{"--checkpoint", "s.csv"},
       1,
       "vendil: --checkpoint \"s.csv\" and --stats \"s.csv\" are the same file\n"},
      {{"--set", "population.size=-3"},
       2,
       "vendil: --set \"population.size=-3\": not a value for population.size (unsigned 32-bit integer)\n"},
      {{"--set", "milestone.filename=nodir/m.xml"},
       1,
       "vendil: cannot write milestone.filename \"nodir/m.xml\": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::ofstream(folder_ / "s.csv") << "the previous run's records\n";
    std::vector<std::string> arguments = {"run.xml", "--quiet", "--stats", "s.csv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto outcome = vendil(arguments);
    EXPECT_EQ(outcome.code, c.code) << c.errors;
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(fileContents(folder_ / "s.csv"), "the previous run's records\n");
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "onemax-milestone.xml"));
}

// A full disk (a file-size limit, SIGXFSZ ignored) is told once with its reason; the run stops after
// that generation with its best of run and ends as failed.
TEST_F(VendilOutputs, AFailedStatisticsOrCheckpointWriteEndsTheRunAsFailed) {
  std::filesystem::copy_file(example("sphere"), folder_ / "sphere.xml");
  struct Case {
    std::string options;
    std::string errors;
  };
  const Case cases[] = {
      {"--stats s.csv", "vendil: cannot write statistics file \"s.csv\": File too large\n"},
      {"--stats s.jsonl", "vendil: cannot write statistics file \"s.jsonl\": File too large\n"},
      {"--checkpoint c.ckpt --checkpoint-every 5",
       "vendil: cannot write checkpoint \"c.ckpt\": File too large\n"},
  };
  for (const Case& c : cases) {
    const auto outcome =
        shell("ulimit -f 2; trap \"\" XFSZ; exec " VENDIL_RUNNER " sphere.xml --quiet --seed 3 " + c.options);
    EXPECT_EQ(outcome.code, 1) << c.options;
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.out.rfind("\nBest of run: \n", 0), 0u) << outcome.out;
  }
}

// Links stay links, a pipe is written as it comes, "-" is standard output, and a resumed run reads
// only regular files.
TEST_F(VendilOutputs, LinksPipesAndStandardOutputAreWrittenThrough) {
  std::filesystem::create_directory(folder_ / "kept");
  std::filesystem::create_symlink("kept/s.csv", folder_ / "s.csv");
  std::filesystem::create_symlink("kept/c.ckpt", folder_ / "c.ckpt");
  ASSERT_EQ(mkfifo((folder_ / "fifo.csv").c_str(), 0600), 0);
  const auto linked = vendil(
      {"run.xml", "--quiet", "--stats", "s.csv", "--checkpoint", "c.ckpt", "--checkpoint-every", "50"});
  EXPECT_EQ(linked.code, 0) << linked.errors;
  for (const char* name : {"s.csv", "c.ckpt"}) {
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / name)) << name;
  }
  EXPECT_NE(fileContents(folder_ / "kept/s.csv").find("\n100,0,4040,"), std::string::npos);
  EXPECT_NE(fileContents(folder_ / "kept/c.ckpt").find("generation=\"50\""), std::string::npos);
  // Opened for reading and writing at the end, the pipe lets the reader go whatever the run did.
  const auto piped = shell("cat fifo.csv > got.csv & " VENDIL_RUNNER
                           " run.xml --quiet --stats fifo.csv; : <>fifo.csv; wait");
  EXPECT_EQ(piped.code, 0) << piped.errors;
  EXPECT_EQ(fileContents(folder_ / "got.csv").rfind("generation,deme,", 0), 0u);
  const auto dash = vendil({"run.xml", "--quiet", "--stats", "-"});
  EXPECT_EQ(dash.code, 0) << dash.errors;
  EXPECT_EQ(dash.out.rfind("generation,deme,evaluations,best,worst,mean,stddev,seconds\n0,0,40,", 0), 0u);
  EXPECT_NE(dash.out.find("\n100,0,4040,"), std::string::npos);
  EXPECT_NE(dash.out.find("\nBest of run: \n"), std::string::npos);
  for (const char* resumed : {"fifo.csv", "kept"}) {
    const auto refused = vendil({"--resume", resumed});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.errors,
              std::string("vendil: cannot resume from \"") + resumed + "\": not a regular file\n");
  }
}

// A checkpoint or statistics file that another run holds is refused.
TEST_F(VendilOutputs, ASecondRunOnTheSameFileIsRefused) {
  for (const std::string option : {"--checkpoint", "--stats"}) {
    const std::string name = option == "--stats" ? "s.csv" : "c.ckpt";
    const auto outcome = shell("exec 9>." + name + ".lock; flock -n 9 && " VENDIL_RUNNER " run.xml --quiet " +
                               option + " " + name);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.errors,
              "vendil: cannot write " + option + " \"" + name + "\": another run is writing it\n");
  }
}

// A run given no seed draws one, says it, and records it in its statistics; the seed repeats the run.
TEST_F(VendilOutputs, ADrawnSeedIsToldAndRecordedAndRepeatsTheRun) {
  std::string configuration = fileContents(folder_ / "run.xml");
  configuration =
      std::regex_replace(configuration, std::regex("<Entry key=\"randomizer.seed\">7</Entry>"), "");
  std::ofstream(folder_ / "unseeded.xml") << configuration;
  const auto drawn = vendil({"unseeded.xml", "--quiet", "--stats", "s.csv"});
  ASSERT_EQ(drawn.code, 0) << drawn.errors;
  std::smatch seed;
  ASSERT_TRUE(std::regex_match(drawn.errors, seed, std::regex("seed: ([1-9][0-9]*)\n"))) << drawn.errors;
  const std::string records = fileContents(folder_ / "s.csv");
  EXPECT_EQ(records.rfind("# seed: " + seed[1].str() + "\ngeneration,", 0), 0u);
  const auto repeated = vendil({"unseeded.xml", "--quiet", "--seed", seed[1].str(), "--stats", "t.csv"});
  EXPECT_EQ(repeated.errors, "");
  EXPECT_EQ(repeated.out, drawn.out);
  // The same figures but for the seconds column.
  const std::regex seconds(",[^,\n]*\n");
  EXPECT_EQ(std::regex_replace(records.substr(records.find('\n') + 1), seconds, "\n"),
            std::regex_replace(fileContents(folder_ / "t.csv"), seconds, "\n"));
}

}  // namespace
