/*
 * Pins down how a population is built, copied, changed and written as XML. The building tests go
 * from declared parameters through initialize to demes of indexed individuals, and scripted random
 * draws make the order of the work visible in the counters. The XML tests either check the layout
 * of a written element or read one into a different individual and compare the results. Parameters
 * are declared before initialize runs, and each test makes its own context or individuals, so none
 * relies on another.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
#include "support/XmlRoundTrip.h"
#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

using namespace vendil;
using namespace testsupport;

namespace {

// A context with the population's parameters declared (a host's values first, as a host does).
StateP populationState(RandomizerP randomizer, std::uint32_t size, std::uint32_t demes) {
  StateP state = counterState(std::move(randomizer));
  declareUnsigned(state, "population.size", size);
  declareUnsigned(state, "population.demes", demes);
  // Comes after the two declarations and leaves them standing: a test that asks for 4 and 3 gets
  // those, not the defaults of ten and one.
  state->population()->declareParameters(state);
  return state;
}

}  // namespace

TEST(Individual, InitializeCopiesEveryGenotypeInUseThenInitialisesInIndexOrder) {
  auto randomizer = std::make_shared<ScriptedRandomizer>(std::initializer_list<std::int32_t>{7, 8},
                                                         std::initializer_list<double>{});
  StateP state = counterState(randomizer);
  // The context already has one Counter in use from counterState, so this makes two, and the
  // script holds one draw for each.
  state->useGenotype(std::make_shared<Counter>());

  auto individual = std::make_shared<Individual>();
  EXPECT_TRUE(individual->initialize(state));

  ASSERT_EQ(individual->size(), 2u);
  for (std::uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*individual)[i]->genotypeIndex, i);
    EXPECT_NE((*individual)[i], state->genotypes()[i]) << "a copy, not the context's genotype";
  }
  // The draws tell the order: 7 is taken first and lands in genotype 0, 8 lands in genotype 1.
  EXPECT_EQ(counterOf(individual, 0), 7);
  EXPECT_EQ(counterOf(individual, 1), 8);
  // Initialising does not evaluate, so the fitness stays null until something stores one.
  EXPECT_EQ(individual->fitness, nullptr);
}

TEST(Individual, CloneIsIndependentInBothDirections) {
  IndividualP source = individualOf(5, 5);
  source->push_back(std::make_shared<Counter>(6));
  // Not zero, so that the index of 0 expected in the clone can't have been copied from here.
  source->index = 4;
  IndividualP twin = source->clone();

  ASSERT_EQ(twin->size(), 2u);
  EXPECT_EQ(twin->index, 0u);
  // The clone has a fitness object of its own with an equal value: the pointers differ, yet
  // neither outranks the other.
  EXPECT_NE(twin->fitness, source->fitness);
  EXPECT_FALSE(twin->fitness->outranks(source->fitness));
  EXPECT_FALSE(source->fitness->outranks(twin->fitness));

  // One genotype is changed on each side and then read on the other, so a genotype shared in
  // either direction would show up as 50 or 60.
  counterOf(twin, 0) = 50;
  counterOf(source, 1) = 60;
  twin->fitness->value = 1;
  EXPECT_EQ(counterOf(source, 0), 5);
  EXPECT_EQ(counterOf(twin, 1), 6);
  EXPECT_EQ(source->fitness->value, 5);
}

TEST(Individual, CloneOfAnUnevaluatedIndividualHasNoFitness) {
  auto source = std::make_shared<Individual>();
  source->push_back(std::make_shared<Counter>(3));
  // The fitness is null here, so clone has to copy the genotypes without relying on a fitness to
  // copy.
  IndividualP twin = source->clone();
  EXPECT_EQ(twin->fitness, nullptr);
  EXPECT_EQ(counterOf(twin), 3);
}

TEST(Population, BuildsDemesOfIndividualsIndexedByPosition) {
  struct Case {
    std::uint32_t size;
    std::uint32_t demes;
  };
  // The size counts the individuals of one deme, not of the population: 4 and 3 give three demes
  // of four, twelve in all. As the two numbers differ, swapping the parameters would be noticed.
  for (const Case c : {Case{10, 1}, Case{4, 3}, Case{1, 1}}) {
    StateP state = populationState(std::make_shared<SimpleRandomizer>(1), c.size, c.demes);
    const PopulationP& population = state->population();
    ASSERT_TRUE(population->initialize(state));

    EXPECT_EQ(population->demeSize, c.size);
    EXPECT_EQ(population->demeCount, c.demes);
    ASSERT_EQ(population->size(), c.demes);
    for (const DemeP& deme : *population) {
      EXPECT_EQ(deme->nominalSize, c.size);
      ASSERT_EQ(deme->size(), c.size);
      for (std::uint32_t p = 0; p < c.size; ++p) {
        EXPECT_EQ((*deme)[p]->index, p);
        ASSERT_EQ((*deme)[p]->size(), 1u);
        EXPECT_EQ((*(*deme)[p])[0]->genotypeIndex, 0u);
      }
    }
  }
}

TEST(Population, DefaultsGiveOneDemeOfTen) {
  StateP state = counterState(std::make_shared<SimpleRandomizer>(1));
  // No value was declared before this call, so the size and the deme count both come from the
  // defaults.
  state->population()->declareParameters(state);
  ASSERT_TRUE(state->population()->initialize(state));
  ASSERT_EQ(state->population()->size(), 1u);
  EXPECT_EQ(state->population()->front()->size(), 10u);
}

TEST(Population, InitialisesDemeByDemeAndPositionByPosition) {
  auto randomizer = std::make_shared<ScriptedRandomizer>(
      std::initializer_list<std::int32_t>{0, 1, 2, 3, 4, 5}, std::initializer_list<double>{});
  StateP state = populationState(randomizer, 3, 2);
  ASSERT_TRUE(state->population()->initialize(state));
  // Runs on across the demes without a reset: the first deme must hold 0, 1, 2 and the second 3,
  // 4, 5.
  int expected = 0;
  for (const DemeP& deme : *state->population()) {
    for (const IndividualP& individual : *deme) {
      EXPECT_EQ(counterOf(individual), expected++);
    }
  }
  // Six individuals with one counter each use up the six scripted draws, so building the
  // population draws for nothing else.
  EXPECT_TRUE(randomizer->exhausted());
}

TEST(Population, RefusesACountOfZeroAndBuildsNothing) {
  struct Case {
    std::uint32_t size;
    std::uint32_t demes;
    const char* message;
  };
  // Each row has one zero beside a valid value, so the message must name the parameter that is at
  // fault.
  const Case table[] = {
      {0, 1, "Error: population.size must be at least 1, not 0\n"},
      {3, 0, "Error: population.demes must be at least 1, not 0\n"},
  };
  for (const Case& c : table) {
    StateP state = populationState(std::make_shared<SimpleRandomizer>(1), c.size, c.demes);
    // Set up before initialize, because the message goes to std::cerr during that call.
    testsupport::Capture errors(std::cerr);
    EXPECT_FALSE(state->population()->initialize(state));
    EXPECT_EQ(errors.text(), c.message);
    EXPECT_TRUE(state->population()->empty());
  }
}

TEST(Deme, ReplaceSetsTheIndexAndDropsTheOldIndividual) {
  DemeP deme = demeOf({1, 2, 3});
  // A weak pointer doesn't keep the old individual alive. A shared one would, and the check for
  // expiry below could then not succeed.
  std::weak_ptr<Individual> old = (*deme)[1];
  IndividualP newcomer = individualOf(9);
  // Outside the deme's positions 0 to 2, so the index of 1 found later must have been set by
  // replace.
  newcomer->index = 7;

  EXPECT_TRUE(deme->replace(1, newcomer));
  // The deme holds the very individual it was given, not a clone.
  EXPECT_EQ((*deme)[1], newcomer);
  EXPECT_EQ(newcomer->index, 1u);
  EXPECT_TRUE(old.expired());
}

TEST(PopulationXml, IndividualHoldsItsFitnessThenItsGenotypes) {
  IndividualP individual = individualOf(2.5, 4);
  individual->push_back(std::make_shared<Counter>(8));
  XmlElement element;
  individual->write(element);

  EXPECT_STREQ(element.elementName(), "Individual");
  // The size counts genotypes only: two counters plus the fitness make three children under a size
  // of 2.
  EXPECT_STREQ(element.attributeValue("size"), "2");
  ASSERT_EQ(element.childCount(), 3);
  EXPECT_STREQ(element.childAt(0).elementName(), "FitnessMax");
  EXPECT_STREQ(element.childAt(0).attributeValue("value"), "2.5");
  EXPECT_STREQ(element.childAt(1).elementName(), "Counter");
  EXPECT_STREQ(element.childAt(1).textAt(0), "4");
  EXPECT_STREQ(element.childAt(2).textAt(0), "8");
}

// An individual of a bit string and a one-variable Binary of the default coding (7 bits over
// 0..10), with the fitness when one is given.
IndividualP twoKinds(const std::string& bits, std::int32_t code, FitnessP fitness) {
  auto individual = std::make_shared<Individual>();
  auto bitString = std::make_shared<BitString>(static_cast<std::uint32_t>(bits.size()));
  for (const char c : bits) {
    bitString->bits.push_back(c == '1');
  }
  auto binary = std::make_shared<Binary>();
  // The fields are filled by hand because initialize is not called. The vectors must have their
  // sizes before the loop below writes to single bits.
  binary->upperBound = 10;
  binary->precision = 1;
  binary->bitsPerVariable = 7;
  binary->dimension = 1;
  binary->variables.assign(1, std::vector<bool>(7, false));
  binary->decimalValues.assign(1, 0);
  binary->realValues.assign(1, 0.0);
  // Fills the bits from the lowest, at index 6, to the highest, at index 0, halving the code each
  // time: 100 becomes 1100100 and 3 becomes 0000011. A code above 127 would lose its upper bits.
  for (int bit = 6; bit >= 0; --bit, code /= 2) {
    binary->variables[0][static_cast<std::size_t>(bit)] = code % 2 == 1;
  }
  // Has to follow the loop, since the decoded values are derived from the bits set there.
  binary->decode();
  individual->push_back(bitString);
  individual->push_back(binary);
  // Matches the position in the individual, which nothing else sets here; the read test expects to
  // find it again.
  binary->genotypeIndex = 1;
  individual->fitness = std::move(fitness);
  return individual;
}

// Takes the writing method as a pointer, so that one test body can compare the shown and the exact
// form alike.
std::string writtenBy(const Individual& individual, void (Individual::*writer)(XmlElement&) const) {
  XmlElement element;
  (individual.*writer)(element);
  return element.toText(false);
}

TEST(IndividualRead, ReadsBothElementsIntoACloneOfAnotherIndividual) {
  for (const auto writer : {&Individual::write, &Individual::writeExact}) {
    const bool exact = writer == &Individual::writeExact;
    // One third has no finite decimal form, so it tells the exact form from the rounded one. It is
    // a FitnessMin while the target starts with a FitnessMax, so the class must come from the
    // element. The null case leaves the fitness out.
    for (FitnessP fitness : {fitnessOf<FitnessMin>(1.0 / 3.0), FitnessP()}) {
      const IndividualP original = twoKinds("10110", 100, fitness);
      // Differs from the original in bits, code and fitness, so nothing left over can pass for
      // something read.
      const IndividualP target = twoKinds("00000", 3, fitnessOf<FitnessMax>(2))->clone();
      // Keeps the old genotype alive, to show below that read did not write into it.
      const GenotypeP replaced = target->front();
      XmlElement element;
      (original.get()->*writer)(element);
      const std::string written = element.toText(false);
      ASSERT_TRUE(target->read(testsupport::reparsed(element))) << written;
      // Holds for the rounded form too: what was read must write the same text again, even where
      // the values behind it differ slightly.
      EXPECT_EQ(writtenBy(*target, writer), written);
      EXPECT_EQ(static_cast<BitString&>(*target->front()).bits,
                static_cast<BitString&>(*original->front()).bits);
      EXPECT_EQ(target->back()->genotypeIndex, 1u);
      EXPECT_EQ(static_cast<BitString&>(*replaced).bits, std::vector<bool>(5, false))
          << "read makes new genotypes";
      // An element without a fitness must clear the one the target had. Stopping here on a
      // mismatch also protects the uses of target->fitness below from a null pointer.
      ASSERT_EQ(target->fitness == nullptr, fitness == nullptr) << written;
      if (fitness) {
        EXPECT_NE(dynamic_cast<FitnessMin*>(target->fitness.get()), nullptr);
      }
      // The shown form rounds the fitness to six digits and gives the Binary the code of its value.
      if (exact) {
        EXPECT_EQ(static_cast<Binary&>(*target->back()).variables,
                  static_cast<Binary&>(*original->back()).variables);
        EXPECT_TRUE(!fitness || target->fitness->value == fitness->value);
      }
    }
  }
}

TEST(IndividualRead, RefusesWhatDoesNotFitAndKeepsFitnessAndGenotypes) {
  const std::string bitString = "<BitString size=\"5\">10110</BitString>";
  const std::string binary = "<Binary size=\"1\">7.8</Binary>";
  const std::string fitness = "<FitnessMax value=\"1\"/>";
  for (const std::string& inner :
       {fitness + binary + bitString,           // the genotypes in another order
        fitness + bitString,                    // a genotype short
        fitness + bitString + binary + binary,  // one too many
        fitness + "<BitString size=\"5\">1011</BitString>" + binary,
        "<FitnessMax value=\"one\"/>" + bitString + binary, fitness + fitness + bitString + binary}) {
    // The target holds two genotypes. Trying 3 as well makes the attribute agree with the row that
    // has one too many, which must be refused all the same.
    for (const char* size : {"2", "3"}) {
      const IndividualP target = twoKinds("00000", 3, fitnessOf<FitnessMax>(2));
      // A plain copy shares the pointers, unlike clone, so the comparisons below ask whether the
      // target still holds the same objects.
      const Individual before = *target;
      const std::string text = std::string("<Individual size=\"") + size + "\">" + inner + "</Individual>";
      EXPECT_FALSE(target->read(testsupport::elementOf(text))) << text;
      EXPECT_EQ(target->fitness, before.fitness) << text;
      // The cast selects the vector's own comparison, which compares the genotype pointers one by
      // one.
      EXPECT_EQ(static_cast<const std::vector<GenotypeP>&>(*target), before) << text;
    }
  }
  const IndividualP target = twoKinds("00000", 3, fitnessOf<FitnessMax>(2));
  // The same content is refused under the name Deme and then accepted under Individual, so only
  // the element's name made the difference. Leaving out the fitness is no reason to refuse.
  EXPECT_FALSE(target->read(testsupport::elementOf("<Deme size=\"2\">" + bitString + binary + "</Deme>")));
  EXPECT_TRUE(
      target->read(testsupport::elementOf("<Individual size=\"2\">" + bitString + binary + "</Individual>")));
}

TEST(PopulationXml, PopulationWritesOnlyItsFirstDemeUnderSizeOne) {
  StateP state = populationState(std::make_shared<SimpleRandomizer>(1), 2, 3);
  ASSERT_TRUE(state->population()->initialize(state));
  for (const DemeP& deme : *state->population()) {
    for (const IndividualP& individual : *deme) {
      // Initialising leaves the fitness null. Setting one makes it the first child of each
      // individual, which puts the counter at child 1, where the end of the test looks for it.
      individual->fitness = fitnessOf<FitnessMax>(counterOf(individual));
    }
  }
  XmlElement element;
  state->population()->write(element);

  EXPECT_STREQ(element.elementName(), "Population");
  // Counts the demes written, not the three that the population holds.
  EXPECT_STREQ(element.attributeValue("size"), "1");
  ASSERT_EQ(element.childCount(), 1);
  const XmlElement deme = element.childAt(0);
  EXPECT_STREQ(deme.elementName(), "Deme");
  EXPECT_STREQ(deme.attributeValue("size"), "2");
  ASSERT_EQ(deme.childCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const XmlElement individual = deme.childAt(i);
    EXPECT_STREQ(individual.elementName(), "Individual");
    EXPECT_STREQ(individual.attributeValue("size"), "1");
    // The expected text comes from the front deme, so writing another deme would show wherever its
    // counters differ.
    const std::string counter = std::to_string(counterOf((*state->population()->front())[i]));
    EXPECT_STREQ(individual.childAt(1).textAt(0), counter.c_str());
  }
}
