/*
 * Scores a placement by comparing each pair of columns once and counting the pairs on a common
 * diagonal; 0 means the puzzle is solved.
 */
#include "QueensEval.h"

#include <cstdint>
#include <memory>

#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include "Permutation.h"

namespace queens {

vendil::FitnessP QueensEval::evaluate(const vendil::IndividualP& individual) {
  const auto& rows = static_cast<const Permutation&>(*individual->front()).order;
  std::uint32_t attacks = 0;
  for (std::size_t a = 0; a < rows.size(); ++a) {
    for (std::size_t b = a + 1; b < rows.size(); ++b) {
      // Signed, since the later queen may stand on a lower row: rows 3 and 2 in adjacent columns
      // give rise -1 and run 1, one attack.
      const auto rise = static_cast<std::int64_t>(rows[b]) - static_cast<std::int64_t>(rows[a]);
      const auto run = static_cast<std::int64_t>(b - a);
      attacks += rise == run || rise == -run ? 1 : 0;
    }
  }
  auto fitness = std::make_shared<vendil::FitnessMin>();
  fitness->value = attacks;
  return fitness;
}

}  // namespace queens
