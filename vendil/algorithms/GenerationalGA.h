#pragma once
/// @file
/// The generational genetic algorithm: tournament selection, elitism, and a whole new deme each
/// generation, evaluated in one batch.
#include <cstdint>
#include <memory>
#include <vector>

#include <vendil/algorithms/Algorithm.h>

namespace vendil {

class SelRandomOp;

/// The generational genetic algorithm. Each generation keeps copies of the deme's e best individuals
/// (the elite) and fills the rest of the new deme with children: two parents, each the best of a
/// tournament of k individuals drawn at random, give two children, the first crossed from (parent1,
/// parent2), the second from (parent2, parent1). The crossover manager's "crossover.operators" sets how often
/// and by which operator they are crossed, the mutation manager then mutates each child with
/// "mutation.indprob", and all children are evaluated together, spread over the evaluation threads.
class GenerationalGA : public Algorithm {
 public:
  GenerationalGA();
  bool advanceDeme(const StateP& state, const DemeP& deme) override;
  /// Evaluates the first deme and runs "term.maxgen" generations on it.
  bool runStandalone(const StateP& state) override;
  /// Reads the parameters; false after one line on standard error for a tournament of 0 or an
  /// elite larger than "population.size".
  bool initialize(const StateP& state) override;
  /// Declares "<name>.tsize" 3 and "<name>.elitism" 1.
  void declareParameters(const StateP& state) override;

  /// "<name>.tsize": individuals drawn for each parent's tournament.
  std::uint32_t tournamentSize = 0;
  /// "<name>.elitism": the best individuals copied unchanged into the next generation.
  std::uint32_t elitism = 0;

 private:
  /// The best of tournamentSize individuals drawn from the deme; of equals, the one drawn first.
  IndividualP tournament(const Deme& deme) const;

  std::shared_ptr<SelRandomOp> randomSelector_;
  std::vector<IndividualP> ranked_;    ///< the deme, best first; reused
  std::vector<IndividualP> children_;  ///< this generation's children; reused
};

}  // namespace vendil
