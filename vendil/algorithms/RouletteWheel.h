#pragma once
/// @file
/// The generational algorithm: fitness-proportional selection, paired crossover, then mutation.
#include <cstdint>
#include <memory>
#include <vector>

#include <vendil/algorithms/Algorithm.h>

namespace vendil {

class SelFitnessProportionalOp;
class SelRandomOp;
class SelBestOp;

/// The generational algorithm: fitness-proportional selection, paired crossover, then mutation.
class RouletteWheel : public Algorithm {
 public:
  RouletteWheel();
  bool advanceDeme(const StateP& state, const DemeP& deme) override;
  bool runStandalone(const StateP& state) override;
  bool initialize(const StateP& state) override;
  void declareParameters(const StateP& state) override;

  /// "<name>.ngen": generations of a standalone run.
  std::uint32_t generationCount = 0;
  /// "<name>.crxprob": chance that a pair of neighbours is crossed.
  double crossoverProbability = 0.0;
  /// Kept so that configurations naming ".indmutprob" stay valid; mutation follows "mutation.indprob".
  double mutationProbability = 0.0;
  /// "<name>.selpressure": how much more the best is chosen than the worst.
  double selectionPressure = 0.0;
  /// Chooses by the wheel.
  std::shared_ptr<SelFitnessProportionalOp> wheelSelector;
  /// Chooses at random.
  std::shared_ptr<SelRandomOp> randomSelector;
  /// Kept ready, initialised with the other two, for algorithms built on this one; no step here uses it.
  std::shared_ptr<SelBestOp> bestSelector;

 private:
  /// Two parents and the children that took their places.
  struct Crossing {
    IndividualP first, second, child1, child2;
  };

  /// Fills the deme anew with the wheel's choices.
  void spinWheel(Deme& deme);
  /// One pair: two random parents, two children in their places; the children wait for evaluation.
  /// A traced run keeps the pair in crossings_.
  void crossPair(Deme& deme, bool traced);
  /// The pairs of the generation, once their children are evaluated.
  static void traceCrossings(std::ostream* trace, const std::vector<Crossing>& crossings);

  std::vector<Crossing> crossings_;   ///< this generation's while traced, reused
  std::vector<IndividualP> waiting_;  ///< individuals to evaluate together, reused
  std::vector<IndividualP> chosen_;   ///< this generation's choices of the wheel, reused (a list this
                                      ///< long, made anew, would cost the allocator more than its size)
  std::vector<bool> taken_;           ///< by position before selection: already placed in the new deme
};

}  // namespace vendil
