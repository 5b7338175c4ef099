/*
 * Drives the crossover and mutation managers with scripted draws, so that a test can state both
 * the resulting genotypes and the draws they cost. The managers' operator lists are filled first,
 * then initialize reads the parameters and hands the context to the operators, and then mate or
 * mutate runs. Afterwards the tests look at the numbers or bits and at whether the fitness is
 * still valid. Counter serves where plain arithmetic shows the parents' order and the draw;
 * BitString serves where operators are picked by name and share.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
#include <vendil/genotypes/Genotype.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>
#include <vendil/xml/xmlparser.h>

using namespace vendil;
using namespace testsupport;

namespace {

// Managers filled with the counter's operators, as the context fills them, and initialised.
struct Managers {
  explicit Managers(std::shared_ptr<ScriptedRandomizer> source, double indProbability = 0.5)
      : randomizer(std::move(source)), state(counterState(randomizer)) {
    // Declared ahead of the manager's own declaration, as a host does it, so that this value
    // stands in place of the default 0.3.
    declareDouble(state, "mutation.indprob", indProbability);
    mutation.declareParameters(state);
    crossover.declareParameters(state);
    // The operators are objects of their own that keep no link to the genotype, so this one may go
    // out of scope with the constructor.
    Counter counter;
    crossover.operators.push_back(counter.crossoverOperators());
    mutation.operators.push_back(counter.mutationOperators());
    // Must follow the filling of the lists: the counter's mutation draws through the state pointer
    // that initialize gives it.
    mutation.initialize(state);
    crossover.initialize(state);
  }

  // Stands before state because members are built in declaration order and state is made from it.
  // Keeping it here also lets a test read the log of draws afterwards.
  std::shared_ptr<ScriptedRandomizer> randomizer;
  StateP state;
  Crossover crossover;
  Mutation mutation;
};

// Leaves the child as it was.
class IdleCrossover : public CrossoverOp {
 public:
  bool mate(const GenotypeP&, const GenotypeP&, const GenotypeP&) override { return true; }
};

// Reports success without touching the genotype, so a fitness found invalid afterwards was
// invalidated by the manager and not by a change of value.
class IdleMutation : public MutationOp {
 public:
  bool mutate(const GenotypeP&) override { return true; }
};

// Leaves declareParameters, write and the spare members to the base class, which is how the test
// of the base's defaults reaches them.
class BareGenotype : public Genotype {
 public:
  bool initialize(const StateP&) override { return true; }
  GenotypeP copy() const override { return std::make_shared<BareGenotype>(*this); }
  std::vector<CrossoverOpP> crossoverOperators() override { return {std::make_shared<IdleCrossover>()}; }
  std::vector<MutationOpP> mutationOperators() override { return {std::make_shared<IdleMutation>()}; }
};

}  // namespace

TEST(Mutation, EachDecisionDrawsRightBeforeItsOwnMutation) {
  Managers managers(scripted({4, 6}, {0.2, 0.7, 0.4}), 0.5);
  std::vector<IndividualP> pool = {individualOf(1, 10), individualOf(2, 20), individualOf(3, 30)};

  // With probability 0.5, the draw 0.2 hits and adds 4 to 10, 0.7 misses and leaves 20, and 0.4
  // hits and adds 6 to 30. The result counts the two individuals mutated.
  EXPECT_EQ(managers.mutation.mutate(pool), 2u);

  EXPECT_EQ(counterOf(pool[0]), 14);
  EXPECT_EQ(counterOf(pool[1]), 20);
  EXPECT_EQ(counterOf(pool[2]), 36);
  EXPECT_FALSE(pool[0]->fitness->isValid());
  EXPECT_TRUE(pool[1]->fitness->isValid());
  EXPECT_FALSE(pool[2]->fitness->isValid());
  // The log shows the interleaving: deciding for the whole pool first would give three unit draws
  // in a row and shift the random sequence of a seeded run.
  EXPECT_EQ(managers.randomizer->calls,
            (std::vector<std::string>{"unit", "int 1 9", "unit", "unit", "int 1 9"}));
}

TEST(Mutation, ADrawEqualToTheProbabilityIsAHit) {
  struct Case {
    double indProbability;
    double draw;
    std::uint32_t mutated;
  };
  // The comparison is draw <= probability, so even probability 0 mutates on a draw of exactly 0,
  // while 1/32767 is already a miss. A strict comparison would break the first three rows.
  const Case table[] = {
      {1.0, 1.0, 1}, {0.5, 0.5, 1}, {0.0, 0.0, 1}, {0.5, 0.50001, 0}, {0.0, 1.0 / 32767, 0}};
  for (const Case& c : table) {
    // The scripted 1 is the step a hit adds; on a miss it stays unused, which is why exhaustion is
    // not checked here.
    Managers managers(scripted({1}, {c.draw}), c.indProbability);
    EXPECT_EQ(managers.mutation.mutate(std::vector<IndividualP>{individualOf(0)}), c.mutated)
        << "probability " << c.indProbability << ", draw " << c.draw;
  }
}

TEST(Mutation, AnEmptyPoolDrawsNothing) {
  Managers managers(scripted({}, {}));
  EXPECT_EQ(managers.mutation.mutate(std::vector<IndividualP>{}), 0u);
  EXPECT_TRUE(managers.randomizer->calls.empty());
}

TEST(Mutation, ReadsIndividualProbabilityAndOnlyAnAssignedGeneProbability) {
  Managers declared(scripted({}, {}), 0.25);
  EXPECT_EQ(declared.mutation.indProbability, 0.25);
  EXPECT_EQ(declared.mutation.geneProbability, 0.0) << "the declared 0.01 never reaches the field";

  Managers assigned(scripted({}, {}));
  assigned.state->registry()->assign("mutation.geneprob", double(0.05));
  // The constructor has already run initialize, so it runs again to pick up the value assigned
  // since.
  assigned.mutation.initialize(assigned.state);
  EXPECT_EQ(assigned.mutation.geneProbability, 0.05);
}

TEST(Mutation, DeclaresItsDefaults) {
  // Built without the Managers helper, which would declare mutation.indprob itself and hide the
  // default.
  StateP state = counterState(scripted({}, {}));
  Mutation mutation;
  mutation.declareParameters(state);
  EXPECT_EQ(state->registry()->typeOf("mutation.indprob"), ParamDouble);
  EXPECT_EQ(state->registry()->get<double>("mutation.indprob"), 0.3);
  EXPECT_EQ(state->registry()->get<double>("mutation.geneprob"), 0.01);
}

TEST(Variation, ManagersHandTheContextToEveryOperator) {
  Managers managers(scripted({}, {}));
  BareGenotype second;
  // These lists arrive after the helper's initialize, so their operators have no context until the
  // managers are initialised again below.
  managers.crossover.operators.push_back(second.crossoverOperators());
  managers.mutation.operators.push_back(second.mutationOperators());
  managers.crossover.initialize(managers.state);
  managers.mutation.initialize(managers.state);
  for (const auto& list : managers.crossover.operators) {
    EXPECT_EQ(list.at(0)->state, managers.state.get());
  }
  for (const auto& list : managers.mutation.operators) {
    EXPECT_EQ(list.at(0)->state, managers.state.get());
  }
  EXPECT_EQ(managers.mutation.state, managers.state.get());
}

TEST(Variation, MateAndMutateInvalidateEvenWhenNothingChanges) {
  StateP state = counterState(scripted({}, {}));
  declareDouble(state, "mutation.indprob", 0.3);
  Crossover crossover;
  Mutation mutation;
  BareGenotype bare;
  crossover.operators.push_back(bare.crossoverOperators());
  mutation.operators.push_back(bare.mutationOperators());
  crossover.initialize(state);
  mutation.declareParameters(state);
  mutation.initialize(state);

  IndividualP parent = individualOf(1, 1);
  IndividualP child = individualOf(2, 2);
  // One individual serves as both parents, and its fitness must survive: mate invalidates the
  // child alone.
  EXPECT_TRUE(crossover.mate(parent, parent, child));
  EXPECT_FALSE(child->fitness->isValid());
  EXPECT_TRUE(parent->fitness->isValid());

  IndividualP mutant = individualOf(3, 3);
  // Mutating a single individual skips the probability decision that a pool makes for each member;
  // with the empty script, a unit draw here would fail the test.
  EXPECT_TRUE(mutation.mutate(mutant));
  EXPECT_FALSE(mutant->fitness->isValid());
}

TEST(Variation, OnlyGenotypeZeroIsCrossedAndMutated) {
  // The one scripted integer is the mutation's step; the counter's crossover draws nothing.
  Managers managers(scripted({5}, {}));
  auto twoGenotypes = [](int first, int second) {
    IndividualP individual = individualOf(0, first);
    individual->push_back(std::make_shared<Counter>(second));
    return individual;
  };
  IndividualP parent1 = twoGenotypes(1, 100);
  IndividualP parent2 = twoGenotypes(2, 200);
  IndividualP child = twoGenotypes(0, 300);

  managers.crossover.mate(parent1, parent2, child);
  // The first numbers join as 10 * 1 + 2 = 12, and the step of 5 then makes 17. The child's second
  // number stays 300 through both calls, so nothing is copied from the parents' 100 and 200.
  EXPECT_EQ(counterOf(child, 0), 12);
  EXPECT_EQ(counterOf(child, 1), 300);

  managers.mutation.mutate(child);
  EXPECT_EQ(counterOf(child, 0), 17);
  EXPECT_EQ(counterOf(child, 1), 300);
}

TEST(Variation, AChildMayBeItsOwnParent) {
  Managers managers(scripted({}, {}));
  IndividualP self = individualOf(0, 6);
  managers.crossover.mate(self, self, self);
  // 10 * 6 + 6: both parents are read before the child is overwritten.
  EXPECT_EQ(counterOf(self), 66);
}

TEST(Variation, WithoutOperatorsTheManagersDoNothing) {
  Crossover crossover;
  Mutation mutation;
  IndividualP individual = individualOf(1, 1);
  // Neither manager was initialised or given an operator list. Both must answer false and leave
  // the fitness valid, since no operator ran.
  EXPECT_FALSE(crossover.mate(individual, individual, individual));
  EXPECT_FALSE(mutation.mutate(individual));
  EXPECT_EQ(counterOf(individual), 1);
  EXPECT_TRUE(individual->fitness->isValid());
}

TEST(GenotypeBase, DefaultsLeaveEverythingAsItWas) {
  StateP state = counterState(scripted({}, {}));
  BareGenotype genotype;
  genotype.declareParameters(state);
  EXPECT_FALSE(state->registry()->isDeclared("Bare.size"));
  genotype.spareHook();
  EXPECT_EQ(genotype.spareQuery(), 0);

  // The default write is tried on a named element and on an empty one: it must neither replace the
  // first nor create content in the second.
  XmlElement element = XmlElement::createTopElement("Kept");
  genotype.write(element);
  EXPECT_STREQ(element.elementName(), "Kept");
  XmlElement none;
  genotype.write(none);
  EXPECT_TRUE(none.isEmpty());
}

namespace {

// Managers over BitString's operators with "crossover.operators" and "mutation.operators" set as a
// configuration sets them; initialize's result and lines are kept.
struct Chosen {
  // The managers declare their keys before the texts are assigned to them. A negative
  // geneProbability means that the key is left unassigned.
  Chosen(const std::string& crossoverText, const std::string& mutationText,
         std::vector<std::int32_t> draws = {}, double geneProbability = -1)
      : randomizer(scripted(std::move(draws))), state(makeState()) {
    state->useRandomizer(randomizer);
    mutation.declareParameters(state);
    crossover.declareParameters(state);
    Registry& registry = *state->registry();
    registry.assign("crossover.operators", crossoverText);
    registry.assign("mutation.operators", mutationText);
    if (geneProbability >= 0) {
      registry.assign("mutation.geneprob", geneProbability);
    }
    BitString bits(4);
    crossover.operators.push_back(bits.crossoverOperators());
    mutation.operators.push_back(bits.mutationOperators());
    // Set before initialize, so that the managers' messages land in lines and can be compared word
    // for word.
    state->useErrors(lines);
    // Mutation goes first, and a failure there skips crossover's initialize, so errors then holds
    // the mutation's message alone.
    initialized = mutation.initialize(state) && crossover.initialize(state);
    errors = lines.str();
  }

  // Declared first and so destroyed last, after the state that was handed this stream.
  std::ostringstream lines;
  std::shared_ptr<ScriptedRandomizer> randomizer;
  StateP state;
  Crossover crossover;
  Mutation mutation;
  bool initialized = false;
  std::string errors;
};

// The size goes to the constructor but the bits are pushed one by one from the text, first
// character first; a character other than 1 counts as 0.
IndividualP bitsIndividual(const std::string& text) {
  auto genotype = std::make_shared<BitString>(static_cast<std::uint32_t>(text.size()));
  for (const char c : text) genotype->bits.push_back(c == '1');
  auto individual = std::make_shared<Individual>();
  individual->push_back(genotype);
  individual->fitness = std::make_shared<FitnessMax>();
  return individual;
}

std::string bitsOf(const IndividualP& individual) {
  std::string text;
  for (const bool bit : static_cast<const BitString&>(*individual->front()).bits) text += bit ? '1' : '0';
  return text;
}

}  // namespace

TEST(VariationByName, TheChosenOperatorsDoTheWorkAtTheirShares) {
  // uniform takes every call without a draw: one draw per bit. Then bitflip at gene chance 1.
  Chosen chosen("uniform", "bitflip", {0, 1, 0, 1, 0, 0, 0, 0}, 1.0);
  ASSERT_TRUE(chosen.initialized) << chosen.errors;
  const IndividualP child = bitsIndividual("0000");
  // The uniform crossover reads 0 as the first parent and 1 as the second, so the draws 0, 1, 0, 1
  // over 1111 and 0000 give 1010.
  chosen.crossover.mate(bitsIndividual("1111"), bitsIndividual("0000"), child);
  EXPECT_EQ(bitsOf(child), "1010");
  EXPECT_FALSE(child->fitness->isValid());
  chosen.mutation.mutate(child);
  // The remaining four zeros are one draw per bit, and at gene chance 1 each of them flips its
  // bit.
  EXPECT_EQ(bitsOf(child), "0101");
  EXPECT_TRUE(chosen.randomizer->exhausted());
  // Position 1 is bitflip, after simple; the manager must have passed the assigned gene
  // probability on to it.
  EXPECT_EQ(chosen.mutation.operators[0][1]->geneProbability, 1.0);
}

TEST(VariationByName, TheShareLeftOverCopiesTheFirstParentOrLeavesTheMutantAlone) {
  // Draws: the crossover's choice (0.5: none), the mutation's choice (0.75: none).
  Chosen chosen("twopoint:0.5", "simple:0.5", {16384, 24576});
  ASSERT_TRUE(chosen.initialized) << chosen.errors;
  const IndividualP parent = bitsIndividual("1100");
  const IndividualP child = bitsIndividual("0000");
  // Raw 16384 is exactly 0.5 and so just outside twopoint's share. With no operator chosen, the
  // child still has to become an offspring, hence the copy of the first parent in place of its old
  // 0000.
  chosen.crossover.mate(parent, bitsIndividual("0011"), child);
  EXPECT_EQ(bitsOf(child), "1100");
  // Sharing the genotype would let a later mutation of the child change the parent too.
  EXPECT_NE(child->front(), parent->front()) << "a copy, not the parent's own genotype";
  chosen.mutation.mutate(child);
  EXPECT_EQ(bitsOf(child), "1100");
  EXPECT_FALSE(child->fitness->isValid());
  EXPECT_TRUE(chosen.randomizer->exhausted());
}

// The message names the key the text was assigned to and lists the operators in the order of the
// genotype's own list, so reordering that list changes the expected text.
TEST(VariationByName, AnOperatorTheGenotypeLacksFailsInitialize) {
  Chosen crossing("sbx", "");
  EXPECT_FALSE(crossing.initialized);
  EXPECT_EQ(crossing.errors,
            "Error: crossover.operators: unknown operator \"sbx\" (known: onepoint, twopoint, uniform)\n");
  Chosen mutating("", "gaussian:0.5");
  EXPECT_FALSE(mutating.initialized);
  EXPECT_EQ(mutating.errors,
            "Error: mutation.operators: unknown operator \"gaussian\" (known: simple, bitflip)\n");
}
