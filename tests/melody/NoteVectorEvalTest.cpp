#include "melody/NoteVectorEval.h"

#include <memory>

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
  };
  for (const Case& c : cases) {
    const auto fitness = tavrel::NoteVectorEval().evaluate(individualWith(c.notes));
    ASSERT_NE(std::dynamic_pointer_cast<vendil::FitnessMax>(fitness), nullptr);
    EXPECT_TRUE(fitness->isValid());
    EXPECT_EQ(fitness->value, c.fitness) << testing::PrintToString(c.notes);
  }
}

}  // namespace
