/*
 * Gives every algorithm its shared evaluation and tracing. evaluateAll takes a list down one of
 * three routes: one call to a batched evaluator, a plain loop over evaluate, or the pool that
 * useEvaluationThreads built. Each route stores the fitness in the individuals and adds to
 * evaluations. The evaluator must be set before any of this runs, and the pool holds evaluators
 * taken from it, so a changed evaluator needs useEvaluationThreads again.
 */
#include <vendil/algorithms/Algorithm.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include <vendil/algorithms/BatchEvaluateOp.h>
#include <vendil/algorithms/EvaluationPool.h>
#include <vendil/framework/TraceText.h>
#include <vendil/framework/Operator.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {

namespace {

void appendMember(TraceText& text, std::size_t position, const Individual& individual) {
  text.append("deme[");
  text.appendNumber(position);
  text.appendLine("]: ", individual.fitness->value);
}

}  // namespace

bool Algorithm::advancePopulation(const StateP& state) {
  bool allAdvanced = true;
  // Every deme advances even after one has failed.
  for (const DemeP& deme : *state->population()) {
    // The call stands to the left of && so that it runs even when allAdvanced is already false.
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
  if (!evaluator->evaluateInPlace(*individual)) {
    FitnessP fitness = evaluator->evaluate(individual);
    // An evaluator that scores in place hands back the individual's own fitness: nothing to store.
    if (!fitness || fitness != individual->fitness) {
      // A null result equals the fitness of an individual that has none, so null is tested by
      // itself and still gets here to throw.
      individual->fitness = checkedFitness(std::move(fitness));
    }
  }
  // Not reached when the evaluation throws, so a failed one is not counted.
  ++evaluations;
}

void Algorithm::evaluateAll(const std::vector<IndividualP>& individuals) {
  // A batched evaluator takes the list in one call, on this thread: its host pays for each call.
  auto* const batched = dynamic_cast<BatchEvaluateOp*>(evaluator.get());
  if (batched && batched->scoresInBatches() && !individuals.empty()) {
    // The count check in checkedBatch is what lets the loop below index fitness by k.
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
    // evaluate has counted each individual already, so nothing is added here.
    return;
  }
  pool_->evaluateAll(*evaluator, individuals);
  // The pool leaves the counter alone; it is raised here, on the calling thread, once the whole
  // batch has succeeded.
  evaluations += individuals.size();
}

void Algorithm::useEvaluationThreads(std::uint32_t threads) {
  // Joins the old threads first, so none is running while the evaluator is copied.
  pool_.reset();
  std::vector<EvaluateOpP> evaluators;
  // Counts from 1 because the calling thread is one of them: 4 threads make 3 evaluators, while 0
  // or 1 make none and leave pool_ null.
  for (std::uint32_t t = 1; t < threads; ++t) {
    EvaluateOpP copy = evaluator->threadCopy();
    // Without a copy the thread shares the evaluator itself, which must then bear concurrent
    // calls.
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
  TraceText text;
  for (std::size_t k = 0; k < deme.size(); ++k) {
    appendMember(text, k, *deme[k]);
  }
  text.writeTo(*trace);
}

void Algorithm::evaluateDeme(const StateP& state, const Deme& deme) {
  std::ostream* trace = state->trace();
  for (std::size_t k = 0; k < deme.size(); ++k) {
    // Each value is written before the next evaluation, so a later exception does not lose the
    // earlier lines.
    evaluate(deme[k]);
    if (trace) {
      TraceText line;
      appendMember(line, k, *deme[k]);
      line.writeTo(*trace);
    }
  }
}

std::uint32_t Algorithm::runGenerations(const StateP& state) {
  const Registry& registry = *state->registry();
  return registry.isDeclared("term.maxgen") ? registry.get<std::uint32_t>("term.maxgen") : 0;
}

}  // namespace vendil
