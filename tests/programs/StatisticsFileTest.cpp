#include "programs/StatisticsFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempFile.h"
#include "support/TempFolder.h"

namespace vendil {
namespace {

using testsupport::fileContents;

GenerationReport reportAt(std::uint32_t generation, double deviation = 0.5) {
  GenerationReport report;
  report.generation = generation;
  report.evaluations = 10 * (generation + 1);
  report.seconds = 0.25;
  report.demes.push_back({1, 3.0, 1.0, 2.0, deviation, {}, {}, 0.0});
  return report;
}

// The start of a file: the drawn seed in the form each reader skips, then the header row.
TEST(StatisticsFile, StartsWithTheDrawnSeedAndWritesNotANumberAsNan) {
  const testsupport::TempFolder folder;
  struct Case {
    const char* name;
    std::optional<std::uint32_t> seed;
    std::string contents;
  };
  const Case cases[] = {
      {"given.csv", std::nullopt,
       "generation,deme,evaluations,best,worst,mean,stddev,seconds\n0,0,10,3,1,2,nan,0.25\n"},
      {"drawn.csv", 77,
       "# seed: 77\ngeneration,deme,evaluations,best,worst,mean,stddev,seconds\n0,0,10,3,1,2,nan,0.25\n"},
      {"drawn.jsonl", 77,
       "{\"seed\":77}\n{\"generation\":0,\"deme\":0,\"evaluations\":10,\"best\":3.0,\"worst\":1.0,"
       "\"mean\":2.0,\"stddev\":null,\"seconds\":0.25}\n"},
  };
  for (const Case& c : cases) {
    StatisticsFile file;
    std::ostringstream errors;
    ASSERT_TRUE(file.open(folder / c.name, *StatisticsFile::formatOf(c.name), std::nullopt, c.seed, errors));
    // A deviation of one member carries the sign bit, which must not reach the file.
    ASSERT_TRUE(file.write(reportAt(0, -std::nan(""))));
    EXPECT_EQ(fileContents(folder / c.name), c.contents) << c.name;
  }
}

// A deme scored on several objectives adds each objective's figures, its front and the front's
// hypervolume to its JSON record; CSV keeps its columns.
TEST(StatisticsFile, ARecordOfSeveralObjectivesCarriesTheFront) {
  const testsupport::TempFolder folder;
  GenerationReport report = reportAt(2);
  report.demes[0].objectives = {{1, 3, 2, 0.5}, {0.5, 4, 2.25, std::nan("")}};
  report.demes[0].front = {{1, 4}, {3, 0.5}};
  for (const double hypervolume : {0.75, std::nan("")}) {
    report.demes[0].hypervolume = hypervolume;
    StatisticsFile file;
    std::ostringstream errors;
    ASSERT_TRUE(file.open(folder / "front.jsonl", StatisticsFile::Format::JsonLines, std::nullopt, std::nullopt, errors));
    ASSERT_TRUE(file.write(report));
    EXPECT_EQ(fileContents(folder / "front.jsonl"),
              "{\"generation\":2,\"deme\":0,\"evaluations\":30,\"best\":3.0,\"worst\":1.0,\"mean\":2.0,"
              "\"stddev\":0.5,\"seconds\":0.25,\"objectives\":[{\"best\":1.0,\"worst\":3.0,\"mean\":2.0,"
              "\"stddev\":0.5},{\"best\":0.5,\"worst\":4.0,\"mean\":2.25,\"stddev\":null}],\"hypervolume\":" +
                  std::string(hypervolume == hypervolume ? "0.75" : "null") + ",\"front\":[[1.0,4.0],[3.0,0.5]]}\n");
  }
  StatisticsFile file;
  std::ostringstream errors;
  ASSERT_TRUE(file.open(folder / "front.csv", StatisticsFile::Format::Csv, std::nullopt, std::nullopt, errors));
  ASSERT_TRUE(file.write(report));
  EXPECT_EQ(fileContents(folder / "front.csv"),
            "generation,deme,evaluations,best,worst,mean,stddev,seconds\n2,0,30,3,1,2,0.5,0.25\n");
}

// A resumed run keeps the seed and the records up to its checkpoint, and drops a cut-off line.
TEST(StatisticsFile, AResumedRunKeepsTheSeedAndTheRecordsUpToItsCheckpoint) {
  const testsupport::TempFolder folder;
  const std::string start = "# seed: 5\ngeneration,deme,evaluations,best,worst,mean,stddev,seconds\n";
  std::ofstream(folder / "s.csv") << start << "0,0,10,3,1,2,0.5,0.25\n1,0,20,3,1,2,0.5,0.25\n2,0,30,3";
  StatisticsFile file;
  std::ostringstream errors;
  ASSERT_TRUE(file.open(folder / "s.csv", StatisticsFile::Format::Csv, 0, std::nullopt, errors));
  ASSERT_TRUE(file.write(reportAt(1)));
  EXPECT_EQ(fileContents(folder / "s.csv"), start + "0,0,10,3,1,2,0.5,0.25\n1,0,20,3,1,2,0.5,0.25\n");
  EXPECT_EQ(errors.str(), "");
}

// A file without the records up to the checkpoint is told, then written on.
TEST(StatisticsFile, AResumedRunToldOfTheRecordsItsFileLacks) {
  const testsupport::TempFolder folder;
  std::ofstream(folder / "s.csv")
      << "generation,deme,evaluations,best,worst,mean,stddev,seconds\n0,0,10,3,1,2,0,0\n";
  struct Case {
    const char* name;
    std::string errors;
  };
  const Case cases[] = {
      {"s.csv",
       "lacks the records of generations 1 to 4; the resumed run's records follow from generation 5\n"},
      {"new.csv",
       "lacks the records of generations 0 to 4; the resumed run's records follow from generation 5\n"},
  };
  for (const Case& c : cases) {
    StatisticsFile file;
    std::ostringstream errors;
    ASSERT_TRUE(file.open(folder / c.name, StatisticsFile::Format::Csv, 4, std::nullopt, errors));
    EXPECT_EQ(errors.str(), "vendil: statistics file \"" + folder / c.name + "\" " + c.errors);
  }
}

// A full disk (a file-size limit, SIGXFSZ ignored) fails the write with the system's reason, once.
TEST(StatisticsFile, AWriteThatFailsGivesTheSystemsReasonAndWritesNoMore) {
  const testsupport::TempFolder folder;
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{200, 200};
    setrlimit(RLIMIT_FSIZE, &limit);
    StatisticsFile file;
    std::ostringstream errors;
    if (!file.open(folder / "s.csv", StatisticsFile::Format::Csv, std::nullopt, std::nullopt, errors))
      _exit(2);
    std::uint32_t generation = 0;
    while (file.write(reportAt(generation))) ++generation;
    const bool stays = !file.write(reportAt(generation + 1));
    _exit(file.failure() == "File too large" && stays && generation > 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LE(std::filesystem::file_size(folder / "s.csv"), 200u);
}

// A link stays a link, and the file it points to takes the records.
TEST(StatisticsFile, ALinkIsFollowed) {
  const testsupport::TempFolder folder;
  std::filesystem::create_directory(folder / "kept");
  std::filesystem::create_symlink("kept/s.csv", folder / "s.csv");
  StatisticsFile file;
  std::ostringstream errors;
  ASSERT_TRUE(file.open(folder / "s.csv", StatisticsFile::Format::Csv, std::nullopt, std::nullopt, errors));
  ASSERT_TRUE(file.write(reportAt(0)));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "s.csv"));
  EXPECT_NE(fileContents(folder / "kept/s.csv").find("\n0,0,10,"), std::string::npos);
}

}  // namespace
}  // namespace vendil
