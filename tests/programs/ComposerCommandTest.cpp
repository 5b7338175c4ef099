#include "programs/ComposerCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "melody/Composer.h"
#include "melody/NoteVector.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string errors;
};

Outcome command(const tavrel::ComposeOptions& options) {
  std::ostringstream out;
  std::ostringstream errors;
  const int code = tavrel::composeCommand(options, out, errors);
  return {code, out.str(), errors.str()};
}

tavrel::ComposeOptions seeded(bool quiet) {
  tavrel::ComposeOptions options;
  options.population = "12";
  options.generations = "4";
  options.seed = "9";
  options.quiet = quiet;
  return options;
}

TEST(ComposeCommand, RefusesBadValuesWithOneLineAndNoRun) {
  struct Case {
    const char* option;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"population", "abc", "--population \"abc\": not a whole number\n"},
      {"population", "", "--population \"\": not a whole number\n"},
      {"population", "12x", "--population \"12x\": not a whole number\n"},
      {"population", "1.5", "--population \"1.5\": not a whole number\n"},
      {"population", "12 ", "--population \"12 \": not a whole number\n"},
      {"population", "0", "--population \"0\": must be at least 1\n"},
      {"population", "-3", "--population \"-3\": must be at least 1\n"},
      {"population", "4294967296",
       "--population \"4294967296\": too large for the memory this process may use\n"},
      {"population", "99999999999999999999999",
       "--population \"99999999999999999999999\": too large for the memory this process may use\n"},
      {"generations", "ten", "--generations \"ten\": not a whole number\n"},
      {"generations", "-1", "--generations \"-1\": must not be negative\n"},
      {"generations", "4294967296", "--generations \"4294967296\": must be at most 4294967295\n"},
      {"mutation", "half", "--mutation \"half\": not a real number\n"},
      {"mutation", "1.5", "--mutation \"1.5\": must lie between 0 and 1\n"},
      {"mutation", "-0.1", "--mutation \"-0.1\": must lie between 0 and 1\n"},
      {"mutation", "nan", "--mutation \"nan\": must lie between 0 and 1\n"},
      {"mutation", "inf", "--mutation \"inf\": must lie between 0 and 1\n"},
      {"seed", "x1", "--seed \"x1\": not a whole number\n"},
      {"seed", "2147483648", "--seed \"2147483648\": must fit a signed 32-bit integer\n"},
      {"seed", "-2147483649", "--seed \"-2147483649\": must fit a signed 32-bit integer\n"},
      {"tempo", "fast", "--tempo \"fast\": not a whole number\n"},
      {"tempo", "19", "--tempo \"19\": must lie between 20 and 300\n"},
      {"tempo", "301", "--tempo \"301\": must lie between 20 and 300\n"},
      {"instrument", "-1", "--instrument \"-1\": must lie between 0 and 127\n"},
      {"instrument", "128", "--instrument \"128\": must lie between 0 and 127\n"},
      {"generator", "mt19937", "--generator \"mt19937\": must be simple or mt64\n"},
      {"generator", "", "--generator \"\": must be simple or mt64\n"},
  };
  for (const Case& c : cases) {
    tavrel::ComposeOptions options = seeded(false);
    const std::string option = c.option;
    (option == "population"    ? options.population
     : option == "generations" ? options.generations
     : option == "mutation"    ? options.mutation
     : option == "tempo"       ? options.tempo
     : option == "instrument"  ? options.instrument
     : option == "generator"   ? options.generator
                               : options.seed) = c.value;
    const Outcome outcome = command(options);
    EXPECT_EQ(outcome.code, tavrel::exitBadUsage) << c.option << " " << c.value;
    EXPECT_EQ(outcome.errors, c.message);
    EXPECT_EQ(outcome.out, "") << c.option << " " << c.value;
  }
}

TEST(ComposeCommand, AcceptsTheEdgesOfEachRange) {
  tavrel::ComposeOptions options = seeded(true);
  options.population = " 1";
  options.generations = "0";
  options.mutation = "1";
  options.seed = "-2147483648";
  options.tempo = "20";
  options.instrument = "0";
  EXPECT_EQ(command(options).code, tavrel::exitSuccess);
  options.mutation = "0";
  options.seed = "2147483647";
  options.tempo = "300";
  options.instrument = "127";
  EXPECT_EQ(command(options).code, tavrel::exitSuccess);
}

TEST(ComposeCommand, QuietPrintsTheMelodyAndItsFitnessOnly) {
  tavrel::ComposeSettings settings;
  settings.populationSize = 12;
  settings.generations = 4;
  settings.seed = 9;
  const auto melody = tavrel::compose(settings);
  ASSERT_TRUE(melody);

  const Outcome outcome = command(seeded(true));
  EXPECT_EQ(outcome.code, tavrel::exitSuccess);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.out, tavrel::noteNamesText(melody->notes) + "\nNajbolji fitness: " +
                             std::to_string(static_cast<int>(melody->fitness)) + "\n");
}

TEST(ComposeCommand, FullOutputIsTheRunFollowedByTheFitnessLine) {
  const Outcome quiet = command(seeded(true));
  const Outcome full = command(seeded(false));
  EXPECT_EQ(full.code, tavrel::exitSuccess);
  const std::string last = quiet.out.substr(quiet.out.find("Najbolji fitness: "));
  ASSERT_GT(full.out.size(), last.size());
  EXPECT_EQ(full.out.substr(full.out.size() - last.size()), last);
  EXPECT_NE(full.out.find("\nBest of run: \n<HallOfFame"), std::string::npos);
}

// The seed shown for a run given none composes the same melody when given back.
TEST(ComposeCommand, WithoutASeedAFreshOneIsShownAndRepeatsTheRun) {
  tavrel::ComposeOptions options = seeded(true);
  options.seed = "0";
  const Outcome fresh = command(options);
  EXPECT_EQ(fresh.code, tavrel::exitSuccess);
  ASSERT_EQ(fresh.errors.rfind("Sjeme: ", 0), 0u) << fresh.errors;
  ASSERT_EQ(fresh.errors.back(), '\n');
  options.seed = fresh.errors.substr(7, fresh.errors.size() - 8);
  const Outcome again = command(options);
  EXPECT_EQ(again.errors, "");
  EXPECT_EQ(again.out, fresh.out);
  // Two fresh seeds drawn at once differ.
  EXPECT_NE(tavrel::freshSeed(), tavrel::freshSeed());
}

// Every file is written after the result is printed and changes nothing before it; a file that
// cannot be written costs only itself.
TEST(ComposeCommand, FilesLeaveTheOutputAsItWasAndAFailureCostsOnlyItsOwnFile) {
  const std::string folder = testing::TempDir() + "compose-files-" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  tavrel::ComposeOptions options = seeded(false);
  options.files.midi = folder + "/m.mid";
  options.files.musicXml = folder;  // a folder: refused
  options.files.wav = folder + "/m.wav";
  const Outcome withFiles = command(options);
  EXPECT_EQ(withFiles.code, tavrel::exitFileFailed);
  EXPECT_EQ(withFiles.out, command(seeded(false)).out);
  EXPECT_EQ(withFiles.errors, "--musicxml \"" + folder + "\": not written: Is a directory\n");
  struct stat status;
  EXPECT_EQ(::stat((folder + "/m.mid").c_str(), &status), 0);
  EXPECT_EQ(::stat((folder + "/m.wav").c_str(), &status), 0);
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
