#pragma once
// The mutation manager: decides per individual whether it mutates, and mutates genotype 0.
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class Mutation {
 public:
  void declareParameters(const StateP& state);
  bool initialize(const StateP& state);
  // Mutates each individual of the pool whose unit draw is at most indProbability; returns the count.
  std::uint32_t mutate(const std::vector<IndividualP>& pool);
  // Mutates the individual when its unit draw is at most indProbability; true when it did.
  bool mutateByChance(const IndividualP& individual);
  // Mutates the individual unconditionally; always true.
  bool mutate(const IndividualP& individual);

  std::vector<std::vector<MutationOpP>> operators;  // one list per genotype in use
  State* state = nullptr;  // set by initialize; not owned (the context owns the manager)
  double indProbability = 0.0;
  double geneProbability = 0.0;  // kept for per-gene operators a configuration may set it for; none reads it
};

}  // namespace vendil
