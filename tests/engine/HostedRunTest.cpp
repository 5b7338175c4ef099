// A run driven from memory: the configuration made of keys, the seed, the kept figures, and a run
// stopped at a checkpoint that goes on as the run that was never stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vendil/engine/HostedRun.h>
#include <vendil/engine/Kinds.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>

#include "support/TempFolder.h"

using namespace vendil;

namespace {

// Scores an individual by the number of set bits in its first genotype, so sixteen bits give 0 to
// 16. The cast is unchecked: it holds because the runs below set up a BitString as their genotype.
struct OneMax : EvaluateOp {
  FitnessP evaluate(const IndividualP& individual) override {
    const auto& bits = static_cast<const BitString&>(*individual->front()).bits;
    auto fitness = std::make_shared<FitnessMax>();
    fitness->value = static_cast<double>(std::count(bits.begin(), bits.end(), true));
    return fitness;
  }
};

// The library's own kinds, as a new context has them.
const KindTables& kinds() {
  // Built on the first call and shared by the later ones, so the returned reference stays valid
  // between tests.
  static const KindTables tables{genotypeKinds(), algorithmKinds(), operatorKinds()};
  return tables;
}

// The part of a key before the dot chooses its section: BitString and RouletteWheel are kinds,
// while population and term go to the registry. The 12 generations must stay above the 5 at which
// the checkpoint test stops, or nothing would be left to resume.
const std::vector<ConfigurationEntry> sixteenBits = {{"BitString.size", "16"},
                                                     {"population.size", "8"},
                                                     {"term.maxgen", "12"},
                                                     {"RouletteWheel.crxprob", "0.5"}};

// The figures without the seconds, which differ between equal runs.
std::vector<std::string> figures(const std::vector<GenerationReport>& history) {
  std::vector<std::string> lines;
  for (const GenerationReport& report : history) {
    // The doubles are printed with the stream's default six significant digits, so runs are
    // compared to that precision and not bit by bit.
    std::ostringstream line;
    line << report.generation << ' ' << report.evaluations;
    for (const DemeStatistics& deme : report.demes) {
      line << ' ' << deme.best << ' ' << deme.worst << ' ' << deme.mean << ' ' << deme.deviation;
    }
    lines.push_back(line.str());
  }
  return lines;
}

}  // namespace

// The keys come in mixed order on purpose. Binary.dimension and Binary.lbound are parted by two
// other keys and still share one section, the bare key Genotype gives an element without entries,
// and population.size, whose prefix is no kind, keeps its full name in the registry.
TEST(HostedRun, KeysBecomeTheSectionsOfTheirKinds) {
  const std::string text = configurationText({{"population.size", "8"},
                                              {"Binary.dimension", "3"},
                                              {"RouletteWheel.crxprob", "0.6"},
                                              {"Genotype", "BitString"},
                                              {"Binary.lbound", "-5"},
                                              {"term.maxgen", "2"}},
                                             kinds());
  EXPECT_EQ(
      text,
      "<Vendil>\n"
      "\t<Algorithm>\n\t\t<RouletteWheel>\n\t\t\t<Entry "
      "key=\"crxprob\">0.6</Entry>\n\t\t</RouletteWheel>\n\t</Algorithm>\n"
      "\t<Genotype>\n"
      "\t\t<Binary>\n\t\t\t<Entry key=\"dimension\">3</Entry>\n\t\t\t<Entry "
      "key=\"lbound\">-5</Entry>\n\t\t</Binary>\n"
      "\t\t<BitString/>\n"
      "\t</Genotype>\n"
      "\t<Registry>\n\t\t<Entry key=\"population.size\">8</Entry>\n\t\t<Entry key=\"term.maxgen\">2</Entry>\n"
      "\t</Registry>\n"
      "</Vendil>\n");
}

TEST(HostedRun, KeysThatNameNoKindOrTwoAlgorithmsAreRefused) {
  struct Case {
    std::vector<ConfigurationEntry> entries;
    const char* message;
  };
  const Case table[] = {
      {{{"Algorithm", "Hill"}}, "configuration key \"Algorithm\": \"Hill\" is no known algorithm"},
      {{{"Genotype", "Real"}}, "configuration key \"Genotype\": \"Real\" is no known genotype"},
      {{{"RouletteWheel.crxprob", "1"}, {"SteadyStateTournament.tsize", "3"}},
       "configuration key \"SteadyStateTournament.tsize\" chooses the algorithm SteadyStateTournament, but "
       "another "
       "key chose RouletteWheel"},
  };
  for (const Case& c : table) {
    try {
      configurationText(c.entries, kinds());
      // Reached only when nothing was thrown. Without it a configuration that is wrongly accepted
      // would pass the test.
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Compares three runs: one of 12 generations, one with the same settings and seed that is stopped
// at 5, and one that goes on from the checkpoint of the second.
TEST(HostedRun, AStoppedRunGoesOnFromItsCheckpointAsTheWholeRun) {
  const testsupport::TempFolder folder;
  HostedRun whole(std::make_shared<OneMax>());
  whole.useConfigurationEntries(sixteenBits);
  whole.useSeed(3);
  std::ostringstream errors;
  ASSERT_TRUE(whole.run(errors)) << errors.str();

  HostedRun first(std::make_shared<OneMax>());
  first.useConfigurationEntries(sixteenBits);
  first.useSeed(3);
  first.useCheckpoints(folder / "run.ckpt", 0);
  first.addGenerationObserver([&first](const GenerationReport& report) {
    // The stop is asked for while generation 5 is being reported and takes hold before generation
    // 6, as the state's generation shows afterwards.
    if (report.generation == 5) {
      first.requestStop();
    }
  });
  ASSERT_TRUE(first.run(errors)) << errors.str();
  EXPECT_TRUE(first.stoppedEarly());
  EXPECT_EQ(first.state()->generation(), 5u);

  // Gets neither entries nor a seed: the checkpoint has to supply both, and the seed 3 is checked
  // after the run.
  HostedRun rest(std::make_shared<OneMax>());
  rest.resumeFrom(folder / "run.ckpt");
  ASSERT_TRUE(rest.run(errors)) << errors.str();
  EXPECT_FALSE(rest.stoppedEarly());
  EXPECT_EQ(rest.seed(), 3u);

  std::vector<std::string> joined = figures(first.history());
  const std::vector<std::string> after = figures(rest.history());
  // The two histories must meet without a gap or an overlap. A generation 5 reported by both, or a
  // generation 6 by neither, would make the joined list differ from the whole one.
  joined.insert(joined.end(), after.begin(), after.end());
  EXPECT_EQ(joined, figures(whole.history()));
  EXPECT_EQ(rest.state()->hallOfFame()->members().front()->fitness->value,
            whole.state()->hallOfFame()->members().front()->fitness->value);
}

// The seed is asked for after the run, and zero would mean that none was told.
TEST(HostedRun, ARunGivenNoSeedDrawsOneAndTellsIt) {
  HostedRun run(std::make_shared<OneMax>());
  run.useConfigurationEntries(sixteenBits);
  std::ostringstream errors;
  ASSERT_TRUE(run.run(errors)) << errors.str();
  EXPECT_NE(run.seed(), 0u);
}

// The failure comes back as false with its text in the given stream, not as an exception.
TEST(HostedRun, ACheckpointThatCannotBeReadFailsTheRunWithOneLine) {
  const testsupport::TempFolder folder;
  HostedRun run(std::make_shared<OneMax>());
  run.resumeFrom(folder / "none.ckpt");
  std::ostringstream errors;
  EXPECT_FALSE(run.run(errors));
  const std::string said = errors.str();
  // A search from the end limited to position 0 can match only at the start, so this checks the
  // prefix and leaves the reason after the colon open.
  EXPECT_EQ(said.rfind("cannot resume from \"" + folder / "none.ckpt" + "\": ", 0), 0u) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
