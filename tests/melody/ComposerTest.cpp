#include "melody/Composer.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "melody/MelodicEval.h"
#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "melody/NoteVectorEval.h"
#include "support/TraceSplit.h"
#include <vendil/engine/Checkpoint.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

#include "support/Capture.h"
#include "support/FlatMelodyRun.h"

namespace {

tavrel::ComposeSettings smallRun(std::int32_t seed) {
  tavrel::ComposeSettings settings;
  settings.populationSize = 20;
  settings.generations = 10;
  settings.seed = seed;
  return settings;
}

double scoreOf(const std::vector<std::int8_t>& notes) {
  auto genotype = std::make_shared<tavrel::NoteVector>(tavrel::melodyLength);
  genotype->notes = notes;
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(genotype);
  return tavrel::NoteVectorEval().evaluate(individual)->value;
}

TEST(Compose, SeededRunIsReproducibleAndScoresItsOwnMelody) {
  const auto first = tavrel::compose(smallRun(17));
  const auto second = tavrel::compose(smallRun(17));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->notes, second->notes);
  EXPECT_EQ(first->fitness, second->fitness);
  EXPECT_EQ(first->notes.size(), tavrel::melodyLength);
  EXPECT_EQ(first->fitness, scoreOf(first->notes));

  // Were the seed ignored, two runs within the same clock second would agree as well.
  const auto other = tavrel::compose(smallRun(18));
  ASSERT_TRUE(other);
  EXPECT_NE(other->notes, first->notes);
}

// The run draws in the order it is defined by: over a few seeds and sizes it finds the melody and
// fitness of a flat loop written apart from the framework, on either generator (with n = 1 the
// tournament draws the same melody three times; with 0 generations one generation runs all the same).
TEST(Compose, SeededRunsMatchTheFlatLoop) {
  struct Case {
    std::uint32_t population;
    std::uint32_t generations;
    double mutation;
  };
  const Case cases[] = {{1, 1, 0.3}, {2, 0, 1.0}, {3, 4, 0.0}, {10, 5, 0.3}, {30, 30, 0.3}};
  for (const std::int32_t seed : {1, 77, -9}) {
    for (const Case& c : cases) {
      for (const tavrel::Generator generator : {tavrel::Generator::simple, tavrel::Generator::wide}) {
        const bool wide = generator == tavrel::Generator::wide;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << c.population << " melodies, "
                                        << c.generations << " generations, mutation " << c.mutation
                                        << (wide ? ", mt64" : ""));
        tavrel::ComposeSettings settings;
        settings.populationSize = c.population;
        settings.generations = c.generations;
        settings.mutationProbability = c.mutation;
        settings.seed = seed;
        settings.generator = generator;
        const auto melody = tavrel::compose(settings);
        ASSERT_TRUE(melody);
        const auto unsignedSeed = static_cast<std::uint32_t>(seed);
        const testsupport::FlatMelody flat =
            wide ? testsupport::flatMelodyRun(c.population, c.generations, c.mutation,
                                              testsupport::flat::Generator64{std::mt19937_64(unsignedSeed)})
                 : testsupport::flatMelodyRun(c.population, c.generations, c.mutation, unsignedSeed);
        EXPECT_EQ(melody->notes, flat.notes);
        EXPECT_EQ(melody->fitness, flat.fitness);
      }
    }
  }
}

TEST(Compose, TraceGoesToTheGivenStreamOnly) {
  testsupport::Capture out(std::cout);
  std::ostringstream trace;
  auto settings = smallRun(5);
  settings.trace = &trace;
  const auto traced = tavrel::compose(settings);
  settings.trace = nullptr;
  const auto silent = tavrel::compose(settings);
  EXPECT_EQ(out.text(), "");

  ASSERT_TRUE(traced && silent);
  EXPECT_EQ(traced->notes, silent->notes);
  const std::string text = trace.str();
  EXPECT_NE(text.find("Jedinke odabrane za krizanje: "), std::string::npos);
  EXPECT_NE(text.find("Best of run: \n"), std::string::npos);
  EXPECT_NE(text.find(">" + tavrel::noteNamesText(traced->notes) + "</NoteVector>"), std::string::npos);
  EXPECT_NE(text.find("Iznos standardne devijacije: "), std::string::npos);
}

// A melody run saved after generation 4 and resumed in a context its host built the same way prints
// what the run never stopped printed after generation 4, and ends with the same best melody.
TEST(Compose, ResumedFromACheckpointGoesOnAsTheRunNeverStopped) {
  const std::string path = testing::TempDir() + "composer-checkpoint-" + std::to_string(::getpid()) + ".xml";
  std::ostringstream whole;
  tavrel::ComposeSettings settings = smallRun(23);
  settings.trace = &whole;
  const vendil::StateP uninterrupted = tavrel::prepareComposition(settings);
  bool written = false;
  uninterrupted->addGenerationObserver([&](const vendil::GenerationReport& report) {
    if (report.generation == 4) {
      written = vendil::Checkpoint::write(*uninterrupted, path, nullptr);
    }
  });
  ASSERT_TRUE(uninterrupted->run());
  ASSERT_TRUE(written);

  std::ostringstream rest;
  const vendil::StateP resumed = tavrel::prepareComposition(smallRun(99));
  vendil::Checkpoint checkpoint;
  std::string reason;
  ASSERT_TRUE(checkpoint.read(path, &reason)) << reason;
  std::filesystem::remove(path);
  EXPECT_EQ(checkpoint.configuration(), "");
  ASSERT_TRUE(checkpoint.restoreRun(*resumed, &reason)) << reason;
  resumed->useTrace(&rest);
  ASSERT_TRUE(resumed->run());
  EXPECT_EQ(resumed->generation(), 10u);
  EXPECT_EQ(rest.str(), testsupport::traceAfter(whole.str(), 4, 1, 20));
}

// The melodic style scores the run's melodies by the melodic features, publishes its name under
// the shared key, and leaves the draws as they were: with a single melody selection has no choice,
// so the melody comes out the same under either style.
TEST(Compose, MelodicStyleScoresByTheMelodicFeaturesAndNamesItself) {
  auto settings = smallRun(17);
  settings.style = tavrel::MelodyStyle::melodic;
  const auto melodic = tavrel::compose(settings);
  ASSERT_TRUE(melodic);
  EXPECT_EQ(melodic->fitness, tavrel::melodicScore(melodic->notes));
  const auto again = tavrel::compose(settings);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->notes, melodic->notes);

  EXPECT_EQ(tavrel::prepareComposition(settings)->registry()->get<std::string>(tavrel::melodyStyleKey),
            "melodic");
  EXPECT_EQ(tavrel::prepareComposition(smallRun(17))->registry()->get<std::string>(tavrel::melodyStyleKey),
            "intervals");

  auto first = smallRun(5);
  first.populationSize = 1;
  first.generations = 0;
  const auto byIntervals = tavrel::compose(first);
  first.style = tavrel::MelodyStyle::melodic;
  const auto byFeatures = tavrel::compose(first);
  ASSERT_TRUE(byIntervals && byFeatures);
  EXPECT_EQ(byFeatures->notes, byIntervals->notes);
}

// With rhythm every melody of every seed fills four bars of 4/4, its notes never across a bar line,
// and its fitness is the score of its notes with their lengths.
TEST(Compose, WithRhythmEveryMelodyFillsFourBarsExactly) {
  for (const tavrel::MelodyStyle style : tavrel::melodyStyles) {
    for (std::int32_t seed = 1; seed <= 12; ++seed) {
      auto settings = smallRun(seed);
      settings.rhythm = true;
      settings.style = style;
      const auto melody = tavrel::compose(settings);
      ASSERT_TRUE(melody) << seed;
      ASSERT_EQ(melody->lengths.size(), melody->notes.size()) << seed;
      int time = 0;
      for (const std::int8_t length : melody->lengths) {
        EXPECT_TRUE(length == tavrel::eighth || length == tavrel::quarter ||
                    length == tavrel::dottedQuarter || length == tavrel::half)
            << seed;
        EXPECT_EQ(time / tavrel::eighthsPerBar, (time + length - 1) / tavrel::eighthsPerBar) << seed;
        time += length;
      }
      EXPECT_EQ(time, tavrel::eighthsPerMelody) << seed;
      if (style == tavrel::MelodyStyle::melodic) {
        EXPECT_EQ(melody->fitness, tavrel::melodicScore(melody->notes, {}, melody->lengths)) << seed;
      }
    }
  }
  // Without rhythm, sixteen notes and no lengths.
  const auto plain = tavrel::compose(smallRun(3));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->notes.size(), tavrel::melodyLength);
  EXPECT_TRUE(plain->lengths.empty());
}

TEST(Compose, EmptyPopulationGivesNoMelody) {
  auto settings = smallRun(3);
  settings.populationSize = 0;
  EXPECT_FALSE(tavrel::compose(settings));
}

std::vector<std::vector<std::int8_t>> melodiesOf(const vendil::State& state) {
  std::vector<std::vector<std::int8_t>> melodies;
  for (const vendil::IndividualP& member : *state.population()->front()) {
    melodies.push_back(static_cast<const tavrel::NoteVector&>(*(*member)[0]).notes);
  }
  return melodies;
}

// A start melody takes member 0's place after the population is drawn: the others are the same
// members as without it.
TEST(Compose, StartMelodyTakesTheFirstPlaceOfTheDrawnPopulation) {
  const std::vector<std::int8_t> edited = {0, 2, 4, 7, 9, 7, 4, 2, 0, 2, 4, 7, 9, 7, 4, 0};
  auto settings = smallRun(23);
  const auto drawn = melodiesOf(*tavrel::prepareComposition(settings));
  settings.startMelody = edited;
  const auto seeded = melodiesOf(*tavrel::prepareComposition(settings));
  ASSERT_EQ(seeded.size(), drawn.size());
  EXPECT_EQ(seeded[0], edited);
  EXPECT_NE(drawn[0], edited);
  EXPECT_EQ(std::vector(seeded.begin() + 1, seeded.end()), std::vector(drawn.begin() + 1, drawn.end()));
}

// The best melody so far is reported from the initial population on, never worse than the start
// melody and never worse than before, and ends as the run's melody.
TEST(Compose, WatchBestFollowsTheRunToItsMelody) {
  auto settings = smallRun(29);
  settings.startMelody = {0, 4, 7, 4, 0, 4, 7, 11, 7, 4, 0, 4, 7, 4, 2, 0};
  std::vector<tavrel::Melody> seen;
  settings.watchBest = [&seen](const tavrel::Melody& best) { seen.push_back(best); };
  const auto melody = tavrel::compose(settings);
  ASSERT_TRUE(melody);
  ASSERT_EQ(seen.size(), settings.generations + 1);
  EXPECT_GE(seen.front().fitness, scoreOf(settings.startMelody));
  for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_GE(seen[k].fitness, seen[k - 1].fitness) << k;
  EXPECT_EQ(seen.back().notes, melody->notes);
  EXPECT_EQ(seen.back().fitness, melody->fitness);
}

TEST(Compose, GeneratorReachIsExceededOnlyBySimpleDrawsOverAPopulationOf32768) {
  struct Case {
    std::uint32_t population;
    tavrel::Generator generator;
    bool beyond;
  };
  for (const Case& c :
       {Case{32768, tavrel::Generator::simple, false}, Case{32769, tavrel::Generator::simple, true},
        Case{50000, tavrel::Generator::wide, false}}) {
    tavrel::ComposeSettings settings;
    settings.populationSize = c.population;
    settings.generator = c.generator;
    EXPECT_EQ(tavrel::beyondGeneratorReach(settings), c.beyond) << c.population;
  }
}

// With 50000 members, the simple generator's draws leave those beyond 32768 as they were drawn;
// the 64-bit generator reaches every member, so even the worst improves well beyond chance.
TEST(Compose, TheWideGeneratorEvolvesEveryMemberOfALargePopulation) {
  const auto worstAfterRun = [](tavrel::Generator generator) {
    tavrel::ComposeSettings settings;
    settings.populationSize = 50000;
    settings.generations = 30;
    settings.seed = 11;
    settings.generator = generator;
    std::vector<double> worst;
    settings.watch = [&worst](const vendil::GenerationReport& report) {
      worst.push_back(report.demes.front().worst);
      return true;
    };
    EXPECT_TRUE(tavrel::compose(settings));
    return std::make_pair(worst.front(), worst.back());
  };
  const auto [simpleFirst, simpleLast] = worstAfterRun(tavrel::Generator::simple);
  const auto [wideFirst, wideLast] = worstAfterRun(tavrel::Generator::wide);
  EXPECT_LE(simpleLast, simpleFirst + 100);
  EXPECT_GT(wideLast, wideFirst + 300);
}

TEST(PopulationFitsInMemory, RefusesWhatTheMachineCannotHold) {
  EXPECT_TRUE(tavrel::populationFitsInMemory(1));
  EXPECT_TRUE(tavrel::populationFitsInMemory(1000));
  EXPECT_FALSE(tavrel::populationFitsInMemory(std::uint64_t{1} << 40));
  EXPECT_FALSE(tavrel::populationFitsInMemory(std::numeric_limits<std::uint64_t>::max()));
  // Melodies with lengths are larger: clearly fewer of them fit. The bounds are compared with room to
  // spare, since the memory the process may use moves while other processes run.
  const auto mostThatFit = [](bool rhythm) {
    std::uint64_t low = 1;
    std::uint64_t high = std::uint64_t{1} << 40;
    while (high - low > 1) {
      const std::uint64_t middle = low + (high - low) / 2;
      (tavrel::populationFitsInMemory(middle, rhythm) ? low : high) = middle;
    }
    return low;
  };
  EXPECT_LT(mostThatFit(true), mostThatFit(false) / 10 * 9);
}

}  // namespace
