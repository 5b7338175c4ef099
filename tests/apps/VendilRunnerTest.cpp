// Runs the built vendil runner on every shipped example, and on bad command lines.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ProgramRun.h"

namespace {

using testsupport::runProgram;

// A new folder for the run's files: the examples write their milestones into the working directory,
// and tests run side by side.
std::string freshDirectory() {
  // mkdtemp overwrites the six X characters in place, so it needs a writable string. The slash
  // added to the result lets callers append a file name directly. Each caller removes the folder
  // itself.
  std::string pattern = testing::TempDir() + "vendil-runner-XXXXXX";
  return std::string(mkdtemp(pattern.data())) + "/";
}

// VENDIL_SOURCE_DIR has to be set before the tests start, and to an absolute path, since most runs
// are started in a temporary folder and the example must be found from there.
std::string example(const std::string& name) {
  return std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/examples/" + name + ".xml";
}

// The parameter is the bare name of an example, without folder or extension.
class VendilExample : public testing::TestWithParam<const char*> {};

TEST_P(VendilExample, RunsAndReportsTheBestOfTheRun) {
  const std::string directory = freshDirectory();
  const auto outcome = runProgram(VENDIL_RUNNER, {example(GetParam())}, directory);
  // The output is already held in strings, so the folder goes before the checks and a failed one
  // leaves nothing behind. Most tests here keep this order.
  std::filesystem::remove_all(directory);
  EXPECT_EQ(outcome.code, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors, "");
  EXPECT_NE(outcome.out.find("\nBest of run: \n<HallOfFame size=\"1\">"), std::string::npos);
  EXPECT_NE(outcome.out.find("Iznos standardne devijacije: "), std::string::npos);
}

// A new example is not run by this suite until its name is added to the list.
INSTANTIATE_TEST_SUITE_P(Examples, VendilExample,
                         testing::Values("onemax", "sphere", "rastrigin", "regression", "islands"));

TEST(VendilRunner, OneMaxExampleWritesItsMilestone) {
  const std::string directory = freshDirectory();
  // The exit code is asserted first, since a failed run would leave no milestone worth reading.
  ASSERT_EQ(runProgram(VENDIL_RUNNER, {example("onemax")}, directory).code, 0);
  const std::string milestone = testsupport::fileContents(directory + "onemax-milestone.xml");
  EXPECT_EQ(milestone.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Vendil>\n\t<HallOfFame", 0),
            0u);
  // This size counts demes, not individuals: the example has 40 individuals in a single deme,
  // whose own size stands on the Deme element.
  EXPECT_NE(milestone.find("<Population size=\"1\">"), std::string::npos);
  std::filesystem::remove_all(directory);
}

TEST(VendilRunner, CommandLineErrorsAreUsageErrors) {
  EXPECT_EQ(runProgram(VENDIL_RUNNER, {}).code, 2);
  // Two configuration files are refused for their number. A file that cannot be opened would give
  // 1, so the 2 shows that the command line is judged before either is read.
  EXPECT_EQ(runProgram(VENDIL_RUNNER, {"a.xml", "b.xml"}).code, 2);
  const auto help = runProgram(VENDIL_RUNNER, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("CONFIG.xml"), std::string::npos);
}

// Overrides are checked once the configuration is read: each refusal is one line and exit code 2.
TEST(VendilRunner, RefusedOverridesAreUsageErrors) {
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  // The bounds are exact: 4294967296 is 2 to the 32nd, one more than an unsigned 32-bit integer
  // holds. "0.5x" begins as a valid number, so the whole text must be consumed. An empty key and
  // an empty value are both refused as malformed, before the key is looked up. The seed case
  // reports the option as typed but names the key it stands for.
  const Case cases[] = {
      {{"--set", "population.sise=20"},
       "vendil: --set \"population.sise=20\": unknown key population.sise; closest declared keys: "
       "population.size, population.demes, migration.size\n"},
      {{"--set", "population.size=-3"},
       "vendil: --set \"population.size=-3\": not a value for population.size (unsigned 32-bit integer)\n"},
      {{"--set", "term.maxgen=4294967296"},
       "vendil: --set \"term.maxgen=4294967296\": not a value for term.maxgen (unsigned 32-bit integer)\n"},
      {{"--set", "mutation.indprob=0.5x"},
       "vendil: --set \"mutation.indprob=0.5x\": not a value for mutation.indprob (64-bit real number)\n"},
      {{"--set", "BitString.size1=8"},
       "vendil: --set \"BitString.size1=8\": unknown key BitString.size1; closest declared keys: "
       "BitString.size, migration.size, population.size\n"},
      {{"--set", "population.size"}, "vendil: --set \"population.size\": expected KEY=VALUE\n"},
      {{"--set", "=5"}, "vendil: --set \"=5\": expected KEY=VALUE\n"},
      {{"--set", "problem="}, "vendil: --set \"problem=\": expected KEY=VALUE\n"},
      {{"--seed", "-1"},
       "vendil: --seed \"-1\": not a value for randomizer.seed (unsigned 32-bit integer)\n"},
      // The first refusal is the only message.
      {{"--set", "term.maxgen=x", "--set", "nokey=1"},
       "vendil: --set \"term.maxgen=x\": not a value for term.maxgen (unsigned 32-bit integer)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    // A real example is needed here: overrides are checked after the file is read, so a missing
    // file would end the run with 1 instead of the refusal under test.
    arguments.push_back(example("onemax"));
    const auto outcome = runProgram(VENDIL_RUNNER, arguments);
    EXPECT_EQ(outcome.code, 2) << c.message;
    // Comparing the whole stream, not a part of it, proves that nothing else was said before or
    // after the one line.
    EXPECT_EQ(outcome.errors, c.message);
    EXPECT_EQ(outcome.out, "") << c.message;
  }
}

// The later of two assignments wins, a genotype's key is known once its section is read, and the
// milestone moves into the output folder, which is created.
TEST(VendilRunner, OverridesReplaceTheFilesValues) {
  const std::string directory = freshDirectory();
  // The size is given as 7 and then as 5, so a deme of 5 in the milestone shows that the later one
  // won. The output folder is relative and two levels deep, and neither level exists when the run
  // starts.
  const auto outcome =
      runProgram(VENDIL_RUNNER,
                 {"--set", "population.size=7", "--set", "population.size=5", "--set", "BitString.size=8",
                  "--set", "milestone.filename=m.xml", "--out-dir", "runs/a", example("onemax")},
                 directory);
  EXPECT_EQ(outcome.code, 0) << outcome.errors;
  const std::string milestone = testsupport::fileContents(directory + "runs/a/m.xml");
  EXPECT_NE(milestone.find("<Deme size=\"5\">"), std::string::npos) << milestone;
  EXPECT_NE(milestone.find("<BitString size=\"8\">"), std::string::npos);
  // The milestone must be moved, not written twice: the working folder itself stays without one.
  EXPECT_FALSE(std::filesystem::exists(directory + "m.xml"));
  std::filesystem::remove_all(directory);
}

TEST(VendilRunner, SeedOptionIsTheSeedKey) {
  const std::string directory = freshDirectory();
  // The example's own seed is 7.
  const auto fromFile = runProgram(VENDIL_RUNNER, {example("onemax")}, directory);
  const auto fromSet =
      runProgram(VENDIL_RUNNER, {"--set", "randomizer.seed=3", example("onemax")}, directory);
  // The seed option comes after an assignment of 1 to the same key, so this run also shows that
  // the two forms follow one rule, the later one winning. Its options stand after the
  // configuration file, unlike in the run before.
  const auto fromSeed =
      runProgram(VENDIL_RUNNER, {example("onemax"), "--set", "randomizer.seed=1", "--seed", "3"}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(fromSet.code, 0) << fromSet.errors;
  EXPECT_EQ(fromSeed.out, fromSet.out);
  // Without this check the test would pass if both options were ignored, since all three runs
  // would then use the seed of 7.
  EXPECT_NE(fromSeed.out, fromFile.out);
}

// Quiet leaves out the trace and nothing else: its output is the end of the full output.
TEST(VendilRunner, QuietPrintsOnlyTheBestOfRunAndTheStatistics) {
  const std::string directory = freshDirectory();
  // The two runs can be compared byte for byte because the example fixes its seed.
  const auto full = runProgram(VENDIL_RUNNER, {example("regression")}, directory);
  const auto quiet = runProgram(VENDIL_RUNNER, {"--quiet", example("regression")}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(quiet.code, 0) << quiet.errors;
  ASSERT_EQ(quiet.out.rfind("\nBest of run: \n<HallOfFame", 0), 0u) << quiet.out;
  // The start of the tail is found by an unsigned subtraction, which would wrap around if the full
  // output were the shorter one. Being strictly longer also shows that there was a trace to leave
  // out.
  ASSERT_GT(full.out.size(), quiet.out.size());
  EXPECT_EQ(full.out.substr(full.out.size() - quiet.out.size()), quiet.out);
}

TEST(VendilRunner, AnOutputFolderThatCannotBeMadeEndsTheRun) {
  const std::string directory = freshDirectory();
  // An ordinary file stands where a parent folder is needed, so creating "file/sub" fails whatever
  // rights the user has. The temporary stream is closed at the end of the statement, before the
  // program starts.
  std::ofstream(directory + "file") << "x";
  const auto outcome = runProgram(VENDIL_RUNNER, {"--out-dir", directory + "file/sub", example("onemax")});
  std::filesystem::remove_all(directory);
  EXPECT_EQ(outcome.code, 1);
  // The text is compared up to the colon; the system's reason after it is left open.
  EXPECT_EQ(outcome.errors.rfind("vendil: cannot create output folder \"" + directory + "file/sub\": ", 0),
            0u)
      << outcome.errors;
  EXPECT_EQ(outcome.out, "");
}

TEST(VendilRunner, AConfigurationThatFailsExitsWithOne) {
  // A file that cannot be opened is a failed run with code 1, not a usage error with code 2. The
  // two messages are searched for separately, so other text may stand around them.
  const auto missing = runProgram(VENDIL_RUNNER, {"/nonexistent/config.xml"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.errors.find("Error opening file /nonexistent/config.xml: No such file or directory\n"),
            std::string::npos);
  EXPECT_NE(missing.errors.find("Initialization failed (screaming in horror).\n"), std::string::npos);
}

// Strict reading turns each warning about the file into the end of the run.
TEST(VendilRunner, StrictRefusesUnknownNamesInTheFile) {
  const std::string directory = freshDirectory();
  const std::string config = directory + "typo.xml";
  std::ofstream(config) << "<Vendil><Genotype><BitString><Entry key=\"size\">8</Entry></BitString></Genotype>"
                           "<Registry><Entry key=\"term.maxgn\">3</Entry></Registry></Vendil>";
  // The seed is given because a run that draws its own announces it on standard error, which would
  // break the exact comparisons below. Without strict reading the misspelt key is reported and the
  // run still succeeds.
  const auto lenient = runProgram(VENDIL_RUNNER, {"--quiet", "--seed", "2", config}, directory);
  const auto strict = runProgram(VENDIL_RUNNER, {"--quiet", "--seed", "2", "--strict", config}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(lenient.code, 0);
  EXPECT_EQ(lenient.errors, "Kljuc term.maxgn nije registriran.\n");
  EXPECT_EQ(strict.code, 1);
  // The same warning comes first in both modes; strict reading adds the failure line after it.
  EXPECT_EQ(strict.errors,
            "Kljuc term.maxgn nije registriran.\nInitialization failed (screaming in horror).\n");
  EXPECT_EQ(strict.out, "");
}

// One statistics record, as either format gives it back.
struct Record {
  // The order is that of the CSV columns, and both readers fill the record by position, so a field
  // moved here must be moved in both. Whole numbers are held as doubles too, which lets one type
  // serve all the columns.
  double generation, deme, evaluations, best, worst, mean, stddev, seconds;
};

std::vector<Record> readCsv(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  // The header must be the very first line. A run that drew its seed puts a comment line with the
  // seed above it, so this reader suits runs whose seed was given.
  std::getline(lines, line);
  EXPECT_EQ(line, "generation,deme,evaluations,best,worst,mean,stddev,seconds");
  std::vector<Record> records;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string field;
    std::vector<double> numbers;
    while (std::getline(fields, field, ',')) {
      // A field that is empty or does not begin with a number makes stod throw, which fails the
      // test.
      numbers.push_back(std::stod(field));
    }
    EXPECT_EQ(numbers.size(), 8u) << line;
    // An assertion cannot be used in a function that returns a value, so a wrong count is reported
    // and the list is then brought to eight entries to keep the indexing below in range.
    numbers.resize(8);
    records.push_back(
        {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], numbers[6], numbers[7]});
  }
  return records;
}

std::vector<Record> readJsonLines(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<Record> records;
  while (std::getline(lines, line)) {
    // Each line is a complete JSON document, with no header and no enclosing array; a line cut
    // short makes parse throw.
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json.size(), 8u) << line;
    // Fields are fetched by name, so their order within the line does not matter, while the size
    // check above catches an extra one.
    records.push_back({json["generation"], json["deme"], json["evaluations"], json["best"], json["worst"],
                       json["mean"], json["stddev"], json["seconds"]});
  }
  return records;
}

// The figure that follows the label in the run's report.
std::string reported(const std::string& out, const std::string& label) {
  // The first occurrence of the label counts, and the figure runs to the end of that line:
  // "Srednja vrijednost: 31.5" followed by a newline gives "31.5".
  const std::size_t at = out.find(label);
  EXPECT_NE(at, std::string::npos) << label;
  const std::size_t start = at + label.size();
  return out.substr(start, out.find('\n', start) - start);
}

// A stream's default precision is six significant digits, so 12.3456789 becomes "12.3457" and 48
// stays "48". The report's figures have this form, so the fuller values from the statistics are
// rounded to it before they are compared as text.
std::string sixDigits(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Both formats hold a record per deme per generation, and the last generation of a one-deme run
// holds the figures of the run's own final statistics, in both directions of fitness.
TEST(VendilRunner, StatisticsFilesHoldEveryDemeOfEveryGeneration) {
  struct Case {
    const char* example;
    const char* file;
    bool maximised;
    double size;
  };
  // The size is the example's population and serves as the least number of evaluations in
  // generation 0. One case maximises and the other minimises, each in a different format.
  const Case cases[] = {{"onemax", "s.csv", true, 40}, {"sphere", "s.jsonl", false, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string directory = freshDirectory();
    const auto run = runProgram(
        VENDIL_RUNNER,
        {"--quiet", "--set", "term.maxgen=6", "--stats", c.file, "--out-dir", "out", example(c.example)},
        directory);
    // The second run writes straight into the working folder and the first into "out", so files of
    // the same name do not meet.
    const auto split = runProgram(VENDIL_RUNNER,
                                  {"--quiet", "--set", "term.maxgen=6", "--set", "population.demes=3",
                                   "--stats", c.file, example(c.example)},
                                  directory);
    const std::string text = testsupport::fileContents(directory + "out/" + c.file);
    const std::string splitText = testsupport::fileContents(directory + c.file);
    std::filesystem::remove_all(directory);
    ASSERT_EQ(run.code, 0) << run.errors;
    const bool csv = std::string(c.file).find(".csv") != std::string::npos;
    const std::vector<Record> records = csv ? readCsv(text) : readJsonLines(text);
    // Generation 0 is recorded as well, so a limit of 6 gives 7 records for one deme and 21 for
    // three.
    ASSERT_EQ(records.size(), 7u);
    for (std::size_t g = 0; g < records.size(); ++g) {
      EXPECT_EQ(records[g].generation, g);
      EXPECT_EQ(records[g].deme, 0);
      // Evaluations are a running total. Generation 0 must reach at least the population size, for
      // onemax more than 39, and each later record must exceed the one before it.
      EXPECT_GT(records[g].evaluations, g == 0 ? c.size - 1 : records[g - 1].evaluations);
    }
    const Record& last = records.back();
    // The statistics speak of best and worst, the report of largest and smallest. When fitness is
    // minimised, as in sphere, the best is the smallest value, so the two pairs are matched
    // crosswise.
    EXPECT_EQ(sixDigits(c.maximised ? last.best : last.worst),
              reported(run.out, "Maksimalna vrijednost fitness funkcije: "));
    EXPECT_EQ(sixDigits(c.maximised ? last.worst : last.best),
              reported(run.out, "Minimalna vrijednost fitness funkcije: "));
    EXPECT_EQ(sixDigits(last.mean), reported(run.out, "Srednja vrijednost: "));
    EXPECT_EQ(sixDigits(last.stddev), reported(run.out, "Iznos standardne devijacije: "));

    ASSERT_EQ(split.code, 0) << split.errors;
    const std::vector<Record> splitRecords = csv ? readCsv(splitText) : readJsonLines(splitText);
    ASSERT_EQ(splitRecords.size(), 21u);
    for (std::size_t r = 0; r < splitRecords.size(); ++r) {
      // Records go by generation and then by deme: with three demes, record 7 is generation 2,
      // deme 1.
      EXPECT_EQ(splitRecords[r].generation, r / 3);
      EXPECT_EQ(splitRecords[r].deme, r % 3);
      // Time is compared with the same deme one generation earlier, three records back. Equal
      // times are accepted, as a generation can be shorter than the clock shows.
      EXPECT_GE(splitRecords[r].seconds, r < 3 ? 0.0 : splitRecords[r - 3].seconds);
    }
  }
}

TEST(VendilRunner, StatisticsFileNameMustSayItsFormat) {
  // The name is judged as a usage error, with code 2, because the ending alone selects the format.
  const auto outcome = runProgram(VENDIL_RUNNER, {"--stats", "s.txt", example("onemax")});
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.errors,
            "vendil: --stats \"s.txt\": the name must end in .csv or .jsonl, or be - for standard output\n");
}

// The progress line is for a terminal only: into a file, standard error stays as it was.
TEST(VendilRunner, ProgressStaysOffTheStreamsOfAScript) {
  const std::string directory = freshDirectory();
  const auto plain = runProgram(VENDIL_RUNNER, {example("sphere")}, directory);
  // Standard error is captured here and so is no terminal, which is the case under test. The equal
  // outputs also show that the option does not disturb the run itself.
  const auto progress = runProgram(VENDIL_RUNNER, {"--progress", example("sphere")}, directory);
  std::filesystem::remove_all(directory);
  EXPECT_EQ(progress.code, 0);
  EXPECT_EQ(progress.errors, "");
  EXPECT_EQ(progress.out, plain.out);
}

// A rule that fires ends the run after the generation it fired in, says so in one line before the
// report, and its generation is the first one whose statistics reach the target.
TEST(VendilRunner, StoppingRulesEndTheRunAndSayWhy) {
  struct Case {
    const char* example;
    const char* setting;
    bool maximised;
    double target;
  };
  const Case cases[] = {
      {"onemax", "term.fitnessval=48", true, 48},
      {"sphere", "term.fitnessval=2.5", false, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string directory = freshDirectory();
    const auto run = runProgram(
        VENDIL_RUNNER, {"--quiet", "--set", c.setting, "--stats", "s.csv", example(c.example)}, directory);
    const std::vector<Record> records = readCsv(testsupport::fileContents(directory + "s.csv"));
    std::filesystem::remove_all(directory);
    ASSERT_EQ(run.code, 0) << run.errors;
    // At least three records means that the target was not met in generation 0 or 1, so the rule
    // had to wait for it. It also makes the access to the last record but one valid.
    ASSERT_GE(records.size(), 3u);
    // Reaching the target means climbing to it when fitness is maximised and falling to it when it
    // is minimised; meeting it exactly counts in both directions.
    const auto reached = [&](const Record& r) {
      return c.maximised ? r.best >= c.target : r.best <= c.target;
    };
    EXPECT_TRUE(reached(records.back()));
    EXPECT_FALSE(reached(records[records.size() - 2]));
    // With one deme, the last record's index is its generation, so 8 records mean generation 7.
    // Position 15 is the "=" after "term.fitnessval", and replacing it turns "term.fitnessval=48"
    // into the "term.fitnessval 48" of the message. A case with a key of another length would need
    // another position.
    const std::string line = "Run stopped after generation " + std::to_string(records.size() - 1) + ": " +
                             std::string(c.setting).replace(15, 1, " ") + " reached (best " +
                             sixDigits(records.back().best) + ")\n";
    EXPECT_EQ(run.out.rfind(line + "\nBest of run: \n", 0), 0u) << run.out;
  }
  // A limit of zero seconds has already passed at the first check, yet the run ends after
  // generation 1, not 0. The text in the parentheses is left out of the comparison.
  const auto timed = runProgram(VENDIL_RUNNER, {"--quiet", "--set", "term.maxtime=0", example("sphere")});
  EXPECT_EQ(timed.out.rfind("Run stopped after generation 1: term.maxtime 0 s reached (", 0), 0u)
      << timed.out;
}

}  // namespace
