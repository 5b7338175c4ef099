#include "melody/NoteVectorEval.h"

#include <memory>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "melody/NoteVector.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace {

vendil::IndividualP individualWith(const std::vector<std::int8_t>& notes) {
  auto genotype = std::make_shared<tavrel::NoteVector>(static_cast<std::uint32_t>(notes.size()));
  genotype->notes = notes;
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(genotype);
  return individual;
}

TEST(NoteVectorEval, ScoresEveryNeighbouringInterval) {
  struct Case {
    std::vector<std::int8_t> notes;
    double fitness;
  };
  const Case cases[] = {
      {{0, 0}, 10},     // unison
      {{0, 2}, 50},     // minor third
      {{0, 7}, 10},     // the octave is not a leap beyond it
      {{0, 8}, 3},      // 14 semitones: a second, divided by 5
      {{3, 13}, 6},     // 17 semitones: a fourth, divided by 5
      {{1, 4, 1}, 60},  // a fourth each way
      {{1, 5}, -10},    // tritone
      {{1, 12}, -2},    // tritone beyond the octave, truncated toward zero
      {{0, 13}, 4},     // 22 semitones, the widest leap: a minor seventh, 20 / 5
      {{}, 0},          // nothing to pair
      {{9}, 0},         // a single note is never scored alone
      {{0, 0, 0, 0}, 30},
      {{0, 2, 0, 2, 0}, 200},
      {{0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2}, 750},  // the composer's length
      {{7, 0, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 0}, 194},
  };
  for (const Case& c : cases) {
    const auto fitness = tavrel::NoteVectorEval().evaluate(individualWith(c.notes));
    ASSERT_NE(std::dynamic_pointer_cast<vendil::FitnessMax>(fitness), nullptr);
    EXPECT_TRUE(fitness->isValid());
    EXPECT_EQ(fitness->value, c.fitness) << testing::PrintToString(c.notes);
  }
}

// A class of its own that ranks like FitnessMax: a fitness of it is never taken for one.
class DerivedMax : public vendil::FitnessMax {};

// evaluate hands back the individual's own fitness rewritten, or a new one; evaluateInPlace writes
// into the individual's own one, or does nothing and says so. Both rewrite only a FitnessMax that no
// one else holds.
TEST(NoteVectorEval, RewritesOnlyAFitnessMaxThatNoOneElseHolds) {
  struct Case {
    const char* held;
    vendil::FitnessP fitness;
    bool sharedElsewhere;
    bool reused;
  };
  for (const bool inPlace : {false, true}) {
    Case cases[] = {
        {"nothing", nullptr, false, false},
        {"its own FitnessMax", std::make_shared<vendil::FitnessMax>(), false, true},
        {"a FitnessMax held elsewhere too", std::make_shared<vendil::FitnessMax>(), true, false},
        {"a FitnessMin", std::make_shared<vendil::FitnessMin>(), false, false},
        {"a class derived from FitnessMax", std::make_shared<DerivedMax>(), false, false},
    };
    for (Case& c : cases) {
      const std::string label = std::string(c.held) + (inPlace ? ", in place" : "");
      const auto individual = individualWith({0, 2});
      vendil::Fitness* const before = c.fitness.get();
      if (c.fitness) {
        c.fitness->value = -1;
        c.fitness->valid = false;
      }
      individual->fitness = c.fitness;
      if (!c.sharedElsewhere) {
        c.fitness.reset();  // the individual holds it alone
      }

      tavrel::NoteVectorEval evaluator;
      vendil::FitnessP fitness;
      if (inPlace) {
        EXPECT_EQ(evaluator.evaluateInPlace(*individual), c.reused) << label;
        EXPECT_EQ(individual->fitness.get(), before) << label;
        fitness = c.reused ? individual->fitness : nullptr;
      } else {
        fitness = evaluator.evaluate(individual);
        EXPECT_EQ(fitness.get() == before, c.reused) << label;
      }
      if (fitness) {
        const vendil::Fitness& made = *fitness;
        EXPECT_EQ(typeid(made), typeid(vendil::FitnessMax)) << label;
        EXPECT_TRUE(fitness->isValid()) << label;
        EXPECT_EQ(fitness->value, 50) << label;
      }
      if (before && !c.reused) {
        EXPECT_EQ(before->value, -1) << label << ": changed";
        EXPECT_FALSE(before->isValid()) << label << ": changed";
      }
    }
  }
}

}  // namespace
