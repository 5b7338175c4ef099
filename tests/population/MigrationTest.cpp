/*
 * Checks migration between the demes of a population on a ring. A helper writes a configuration to
 * a temporary file, prepares a context from it and scores the individuals, since migrants are
 * chosen by score; a test then initializes a Migration from that context and calls migrate().
 * Copies of the numbers taken beforehand give the expected demes. Further tests cover a single
 * deme, the interval, and settings refused while the context is being prepared.
 */
#include <vendil/population/Migration.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

#include "support/Capture.h"
#include "support/Host.h"
#include "support/TempFile.h"

namespace vendil {
namespace {

using testsupport::Capture;
using testsupport::Counter;
using testsupport::Host;
using testsupport::TempFile;

std::string registry(const std::string& entries) {
  return testsupport::configuration("<Registry><Entry key=\"randomizer.seed\">17</Entry>" + entries +
                                    "</Registry>");
}

// The value goes in unescaped, so it must not contain XML special characters.
std::string entry(const char* key, const std::string& value) {
  return std::string("<Entry key=\"") + key + "\">" + value + "</Entry>";
}

// A prepared context whose individuals are scored by their numbers.
struct Islands {
  Islands(std::uint32_t demes, std::uint32_t size, std::uint32_t migrants)
      : host(size),
        file("migration.xml",
             registry(entry("population.demes", std::to_string(demes)) + entry("migration.interval", "1") +
                      entry("migration.size", std::to_string(migrants)))) {
    // EXPECT and not ASSERT: a fatal check returns from its function in a way that does not
    // compile in a constructor.
    EXPECT_TRUE(host.initialize(file.path()));
    for (const DemeP& deme : *host.state->population()) {
      for (const IndividualP& individual : *deme) {
        individual->fitness = host.evaluator->evaluate(individual);
      }
    }
  }

  Host host;
  TempFile file;
};

std::vector<std::int32_t> numbers(const Deme& deme) {
  std::vector<std::int32_t> result;
  for (const IndividualP& individual : deme) {
    result.push_back(static_cast<const Counter&>(*individual->front()).value);
  }
  return result;
}

TEST(Migration, TheBestOfEachDemeReplaceTheWorstOfTheNextAroundTheRing) {
  Islands islands(3, 6, 2);
  const Population& population = *islands.host.state->population();
  std::vector<std::vector<std::int32_t>> before;
  for (const DemeP& deme : population) {
    before.push_back(numbers(*deme));
  }
  Migration migration;
  ASSERT_TRUE(migration.initialize(islands.host.state));
  migration.migrate(*islands.host.state);

  for (std::size_t d = 0; d < 3; ++d) {
    // With 3 demes, (d + 2) % 3 is the one before d: deme 0 receives from 2, 1 from 0 and 2 from
    // 1. The sender is taken as it was before migrating, so an arrival must not travel on in the
    // same call.
    std::vector<std::int32_t> sender = before[(d + 2) % 3];
    std::sort(sender.rbegin(), sender.rend());
    std::vector<std::size_t> worstFirst(before[d].size());
    for (std::size_t p = 0; p < worstFirst.size(); ++p) {
      worstFirst[p] = p;
    }
    // Sorts positions and not numbers, to find the slots to overwrite. Being stable, it takes the
    // earlier position as the worse of two equals: numbers 4, 1, 1 give positions 1, 2, 0.
    std::stable_sort(worstFirst.begin(), worstFirst.end(),
                     [&](std::size_t a, std::size_t b) { return before[d][a] < before[d][b]; });
    // The worst gives way to the best arrival, the second worst to the second best.
    std::vector<std::int32_t> expected = before[d];
    expected[worstFirst[0]] = sender[0];
    expected[worstFirst[1]] = sender[1];
    EXPECT_EQ(numbers(*population[d]), expected) << "deme " << d;
    for (std::uint32_t p = 0; p < population[d]->size(); ++p) {
      // An arrival takes the index of the slot it fills, not the one it had in its old deme.
      EXPECT_EQ((*population[d])[p]->index, p);
    }
  }
  // Migrants are copies: changing every member of one deme leaves the others as they were.
  const std::vector<std::int32_t> first = numbers(*population[0]);
  const std::vector<std::int32_t> last = numbers(*population[2]);
  // Deme 1 receives from 0 and sends to 2, so an individual shared with either neighbour would
  // show there once it is changed.
  for (const IndividualP& individual : *population[1]) {
    static_cast<Counter&>(*individual->front()).value = -1;
  }
  EXPECT_EQ(numbers(*population[0]), first);
  EXPECT_EQ(numbers(*population[2]), last);
}

TEST(Migration, ASingleDemeOfASingleIslandStaysAsItIs) {
  Islands islands(1, 5, 2);
  const Deme& deme = *islands.host.state->population()->front();
  // Pointers are compared at the end, so even an equal copy put in a member's place would fail.
  const std::vector<IndividualP> before(deme.begin(), deme.end());
  Migration migration;
  ASSERT_TRUE(migration.initialize(islands.host.state));
  migration.migrate(*islands.host.state);
  EXPECT_EQ(std::vector<IndividualP>(deme.begin(), deme.end()), before);
}

TEST(Migration, IsDueEveryIntervalAndNeverForZero) {
  Migration migration;
  migration.interval = 3;
  EXPECT_FALSE(migration.isDue(2));
  EXPECT_TRUE(migration.isDue(3));
  EXPECT_TRUE(migration.isDue(6));
  // 0 switches migration off; it needs handling apart, as a remainder by 0 is undefined.
  migration.interval = 0;
  EXPECT_FALSE(migration.isDue(3));
}

TEST(Migration, SettingsThatDoNotFitThePopulationAreRefused) {
  struct Case {
    std::string entries;
    const char* message;
  };
  const Case cases[] = {
      {entry("migration.size", "0"), "Error: migration.size must be from 1 to population.size (5), not 0\n"},
      {entry("migration.size", "6"), "Error: migration.size must be from 1 to population.size (5), not 6\n"},
      {entry("migration.topology", "star"), "Error: unknown migration.topology \"star\" (known: ring)\n"},
  };
  for (const Case& c : cases) {
    Host host(5);
    TempFile file("refused.xml", registry(entry("migration.interval", "2") + c.entries));
    // Installed before initialize(), so the message is caught; comparing the whole text also rules
    // out further output.
    Capture err(std::cerr);
    EXPECT_FALSE(host.initialize(file.path())) << c.entries;
    EXPECT_EQ(err.text(), c.message);
  }
  // Without an interval the other keys are not looked at.
  Host host(5);
  TempFile file("never.xml", registry(entry("migration.size", "9")));
  EXPECT_TRUE(host.initialize(file.path()));
}

}  // namespace
}  // namespace vendil
