// A batched evaluator gets what the algorithms evaluate together in one call, and the run it scores
// is the run that scoring one by one makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vendil/algorithms/BatchEvaluateOp.h>
#include <vendil/engine/HostedRun.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

using namespace vendil;

namespace {

// Shared by both evaluators, so a difference between their runs can come only from the batching.
// The cast needs the first genotype to be a BitString, which the configurations here make it. Bits
// 1, 0, 1, 1 score 3.
FitnessP onesOf(const IndividualP& individual) {
  const auto& bits = static_cast<const BitString&>(*individual->front()).bits;
  auto fitness = std::make_shared<FitnessMax>();
  fitness->value = static_cast<double>(std::count(bits.begin(), bits.end(), true));
  return fitness;
}

struct OneByOne : EvaluateOp {
  FitnessP evaluate(const IndividualP& individual) override { return onesOf(individual); }
};

// Scores a batch as OneByOne does, keeping the size of every batch; drop leaves that many out.
struct Batched : BatchEvaluateOp {
  std::vector<FitnessP> evaluateBatch(const std::vector<IndividualP>& batch) override {
    sizes.push_back(batch.size());
    std::vector<FitnessP> fitness;
    std::transform(batch.begin(), batch.end(), std::back_inserter(fitness), onesOf);
    // The min keeps the unsigned subtraction from wrapping: a drop of 3 leaves 7 of 10, and of a
    // batch of 2 nothing.
    fitness.resize(fitness.size() - std::min(drop, fitness.size()));
    return fitness;
  }
  std::vector<std::size_t> sizes;
  std::size_t drop = 0;
};

// Seed, population and length are fixed, so two calls differ only in evaluator and algorithm, and
// their traces can be compared as text.
std::string runTrace(const EvaluateOpP& evaluator, const ConfigurationEntry& algorithm) {
  HostedRun run(evaluator);
  run.useConfigurationEntries(
      {algorithm, {"BitString.size", "24"}, {"population.size", "10"}, {"term.maxgen", "4"}});
  run.useSeed(5);
  std::ostringstream trace;
  std::ostringstream errors;
  run.useTrace(&trace);
  EXPECT_TRUE(run.run(errors)) << errors.str();
  return trace.str();
}

}  // namespace

TEST(BatchEvaluateOp, BatchesWhatTheAlgorithmEvaluatesTogetherAndMakesTheSameRun) {
  struct Case {
    ConfigurationEntry algorithm;
    std::size_t largestAfterTheFirst;  // the roulette wheel's children of 5 pairs; the tournament's one child
  };
  for (const Case& c :
       {Case{{"RouletteWheel.crxprob", "1"}, 10}, Case{{"Algorithm", "SteadyStateTournament"}, 1}}) {
    auto batched = std::make_shared<Batched>();
    const std::string& name = c.algorithm.first;
    EXPECT_EQ(runTrace(batched, c.algorithm), runTrace(std::make_shared<OneByOne>(), c.algorithm)) << name;
    // Guards front() and begin() + 1 below, which need a first batch.
    ASSERT_FALSE(batched->sizes.empty());
    EXPECT_EQ(batched->sizes.front(), 10u) << name << ": the initial population in one call";
    // The first batch is left out, since its 10 individuals would hide the tournament's largest of
    // 1.
    EXPECT_EQ(*std::max_element(batched->sizes.begin() + 1, batched->sizes.end()), c.largestAfterTheFirst)
        << name;
  }
}

// The count is wrong from the first batch on, the initial population of 10 with 3 left out, so the
// exception passes through run.run before any generation, and no algorithm, seed or limit needs
// setting.
TEST(BatchEvaluateOp, AnAnswerOfTheWrongCountIsThrownNamingBothCounts) {
  auto batched = std::make_shared<Batched>();
  batched->drop = 3;
  HostedRun run(batched);
  run.useConfigurationEntries({{"BitString.size", "8"}, {"population.size", "10"}});
  std::ostringstream errors;
  try {
    run.run(errors);
    FAIL() << "no exception";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "the batched evaluator returned 7 fitness values for 10 individuals");
  }
}
