#pragma once
/// @file
/// The mutation manager: decides per individual whether it mutates, and mutates genotype 0.
#include <cstdint>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/variation/OperatorChoice.h>

namespace vendil {

/// The mutation manager: mutates individuals with the operators of their genotypes.
class Mutation {
 public:
  /// Declares "mutation.indprob" (0.3), "mutation.geneprob" (0.01) and "mutation.operators" (empty: the first
  /// operator of genotype 0 makes every mutation).
  void declareParameters(const StateP& context);
  /// Reads the two probabilities (the gene probability only when assigned), hands the context and
  /// the gene probability to every operator and reads "mutation.operators" against genotype 0's operators
  /// (see OperatorChoice); false after one line on standard error when a probability is outside 0
  /// to 1 or "mutation.operators" names the operators wrongly.
  bool initialize(const StateP& context);
  /// True for a probability from 0 to 1; otherwise false after the line "Error: KEY must be from 0 to
  /// 1, not VALUE" on standard error.
  static bool probabilityUsable(const std::string& key, double value);
  /// Mutates each individual of the pool whose unit draw is at most indProbability; returns the count.
  std::uint32_t mutate(const std::vector<IndividualP>& pool);
  /// Mutates the individual when its unit draw is at most indProbability; true when it did.
  bool mutateByChance(const IndividualP& individual);
  /// Mutates the individual unconditionally with the first operator, or with the one "mutation.operators"
  /// chooses for this call (none leaves the genotype as it is); true unless no operators were handed
  /// over.
  bool mutate(const IndividualP& individual);

  std::vector<std::vector<MutationOpP>> operators;  ///< one list per genotype in use
  State* state = nullptr;  ///< set by initialize; not owned (the context owns the manager)
  /// "mutation.indprob": the chance that an individual of a pool is mutated.
  double indProbability = 0.0;
  /// "mutation.geneprob" when a configuration assigned it, else 0; handed to the operators, of which
  /// the per-gene ones read it.
  double geneProbability = 0.0;

 private:
  OperatorChoice choice_;
};

}  // namespace vendil
