/*
 * Registers the mutation settings, hands them to the operators and applies one operator to
 * genotype 0 of an individual. A pool gets one chance draw per individual, and those that pass go
 * on to the unconditional mutate. The settings must be declared and the operator lists filled
 * before initialize, which walks those lists once. The draws in turn need initialize, since it
 * sets the state pointer that leads to the randomizer.
 */
#include <vendil/variation/Mutation.h>

#include <iostream>
#include <memory>
#include <string>

#include <vendil/framework/Format.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace vendil {

namespace {

const char* const choiceKey = "mutation.operators";

}  // namespace

void Mutation::declareParameters(const StateP& context) {
  context->registry()->declare("mutation.indprob", 0.3);
  context->registry()->declare("mutation.geneprob", 0.01);
  context->registry()->declare(choiceKey, std::string());
}

bool Mutation::initialize(const StateP& context) {
  state = context.get();
  const Registry& registry = *context->registry();
  indProbability = registry.get<double>("mutation.indprob");
  // Only a value given in the configuration counts; the declared default never reaches the field.
  geneProbability =
      registry.isAssigned("mutation.geneprob") ? registry.get<double>("mutation.geneprob") : 0.0;
  for (const std::vector<MutationOpP>& list : operators) {
    for (const MutationOpP& op : list) {
      op->state = state;
      op->geneProbability = geneProbability;
    }
  }
  // The checks run left to right and stop at the first failure, so at most one error line appears
  // and a bad probability leaves the operator choice unread. By then the operators already hold
  // the gene probability, even a rejected one.
  return probabilityUsable("mutation.indprob", indProbability) &&
         probabilityUsable("mutation.geneprob", geneProbability) &&
         choice_.read(choiceKey, registry.get<std::string>(choiceKey), operatorNames(operators),
                      context->errors());
}

bool Mutation::probabilityUsable(const std::string& key, double value) {
  // NaN fails both comparisons and is refused too; 0 and 1 themselves pass.
  if (value >= 0.0 && value <= 1.0) {
    return true;
  }
  std::cerr << "Error: " << key << " must be from 0 to 1, not " << formatNumber(value) << std::endl;
  return false;
}

std::uint32_t Mutation::mutate(const std::vector<IndividualP>& pool) {
  std::uint32_t count = 0;
  // Each decision draws right before its own mutation, so the operator's draws for one individual
  // fall between that individual's draw and the next one's.
  for (const IndividualP& individual : pool) {
    if (mutateByChance(individual)) {
      ++count;
    }
  }
  return count;
}

bool Mutation::mutateByChance(const IndividualP& individual) {
  if (!(state->randomizer()->drawUnit() <= indProbability)) {
    return false;
  }
  mutate(individual);
  return true;
}

bool Mutation::mutate(const IndividualP& individual) {
  if (operators.empty() || operators[0].empty()) {
    return false;  // no genotype's operators have been handed over yet
  }
  // This comes before the choice, so the individual loses its fitness even when no operator is
  // then picked and its genotype stays as it was.
  if (individual->fitness) {
    individual->fitness->invalidate();
  }
  if (!choice_.active()) {
    operators[0][0]->mutate((*individual)[0]);
  } else if (const auto chosen = choice_.choose(*state->randomizer())) {
    operators[0][*chosen]->mutate((*individual)[0]);
  }
  return true;
}

}  // namespace vendil
