#include <vendil/algorithms/Algorithm.h>

#include <charconv>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include <vendil/algorithms/BatchEvaluateOp.h>
#include <vendil/algorithms/EvaluationPool.h>
#include <vendil/framework/Format.h>
#include <vendil/framework/Operator.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {

namespace {

void appendMember(std::string& text, std::size_t position, const Individual& individual) {
  text += "deme[";
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, position).ptr;
  text.append(digits, static_cast<std::size_t>(end - digits));
  appendLine(text, "]: ", individual.fitness->value);
}

// The lines are put together first and written in one piece: a stream's every output has its cost.
void traceMember(std::ostream& trace, std::size_t position, const Individual& individual) {
  std::string line;
  appendMember(line, position, individual);
  trace.write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

bool Algorithm::advancePopulation(const StateP& state) {
  bool allAdvanced = true;
  // Every deme advances even after one has failed.
  for (const DemeP& deme : *state->population()) {
    allAdvanced = advanceDeme(state, deme) && allAdvanced;
  }
  return allAdvanced;
}

bool Algorithm::initialize(const StateP&) { return true; }

void Algorithm::declareParameters(const StateP&) {}

void Algorithm::spareHook() {}

Algorithm::Algorithm() = default;

Algorithm::~Algorithm() = default;

FitnessP Algorithm::checkedFitness(FitnessP fitness) {
  if (!fitness) {
    throw std::logic_error("the evaluator returned a null fitness");
  }
  return fitness;
}

void Algorithm::evaluate(const IndividualP& individual) {
  FitnessP fitness = evaluator->evaluate(individual);
  // An evaluator that scores in place hands back the individual's own fitness: nothing to store.
  if (!fitness || fitness != individual->fitness) {
    individual->fitness = checkedFitness(std::move(fitness));
  }
  ++evaluations;
}

void Algorithm::evaluateAll(const std::vector<IndividualP>& individuals) {
  // A batched evaluator takes the list in one call, on this thread: its host pays for each call.
  auto* const batched = dynamic_cast<BatchEvaluateOp*>(evaluator.get());
  if (batched && batched->scoresInBatches() && !individuals.empty()) {
    const std::vector<FitnessP> fitness = batched->checkedBatch(individuals);
    for (std::size_t k = 0; k < individuals.size(); ++k) {
      individuals[k]->fitness = checkedFitness(fitness[k]);
    }
    evaluations += individuals.size();
    return;
  }
  if (!pool_ || individuals.size() < 2) {
    for (const IndividualP& individual : individuals) {
      evaluate(individual);
    }
    return;
  }
  pool_->evaluateAll(*evaluator, individuals);
  evaluations += individuals.size();
}

void Algorithm::useEvaluationThreads(std::uint32_t threads) {
  pool_.reset();
  std::vector<EvaluateOpP> evaluators;
  for (std::uint32_t t = 1; t < threads; ++t) {
    EvaluateOpP copy = evaluator->threadCopy();
    evaluators.push_back(copy ? copy : evaluator);
  }
  if (!evaluators.empty()) {
    pool_ = std::make_unique<EvaluationPool>(std::move(evaluators));
  }
}

void Algorithm::traceDeme(std::ostream* trace, const Deme& deme) {
  if (!trace) {
    return;
  }
  // The whole deme in one text, which a traced run writes after every generation.
  std::string text;
  for (std::size_t k = 0; k < deme.size(); ++k) {
    appendMember(text, k, *deme[k]);
  }
  trace->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Algorithm::evaluateDeme(const StateP& state, const Deme& deme) {
  std::ostream* trace = state->trace();
  for (std::size_t k = 0; k < deme.size(); ++k) {
    evaluate(deme[k]);
    if (trace) {
      traceMember(*trace, k, *deme[k]);
    }
  }
}

std::uint32_t Algorithm::runGenerations(const StateP& state) {
  const Registry& registry = *state->registry();
  return registry.isDeclared("term.maxgen") ? registry.get<std::uint32_t>("term.maxgen") : 0;
}

}  // namespace vendil
