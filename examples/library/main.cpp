// Solves the eight-queens puzzle with Vendil: the configuration file names this project's own
// genotype, which the program adds to the library's table of genotype kinds first.
#include <iostream>
#include <memory>
#include <string>

#include <vendil/engine/Kinds.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include "Permutation.h"
#include "QueensEval.h"

int main(int argc, char** argv) {
  const std::string configuration = argc > 1 ? argv[1] : "queens.xml";
  vendil::genotypeKinds().add("Permutation", [] { return std::make_shared<queens::Permutation>(); });

  auto state = vendil::State::create();
  state->useEvaluator(std::make_shared<queens::QueensEval>());
  state->useTrace(nullptr);
  if (!state->initialize(configuration) || !state->run()) {
    return 1;
  }
  const vendil::IndividualP& best = state->hallOfFame()->members().front();
  std::cout << "rows:";
  for (const std::uint32_t row : static_cast<const queens::Permutation&>(*best->front()).order) {
    std::cout << ' ' << row;
  }
  std::cout << "\nattacking pairs: " << best->fitness->value << std::endl;
  return 0;
}
