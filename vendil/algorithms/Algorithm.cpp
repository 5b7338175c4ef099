#include <vendil/algorithms/Algorithm.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <vendil/framework/Format.h>
#include <vendil/framework/Operator.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {

namespace {

// The line is put together first and written in one piece: a stream's every output has its cost.
void traceMember(std::ostream& trace, std::size_t position, const Individual& individual) {
  std::string line = "deme[" + std::to_string(position);
  appendLine(line, "]: ", individual.fitness->value);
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

void Algorithm::evaluate(const IndividualP& individual) {
  individual->fitness = evaluator->evaluate(individual);
  ++evaluations;
}

void Algorithm::evaluateAll(const std::vector<IndividualP>& individuals) {
  if (threadEvaluators_.empty() || individuals.size() < 2) {
    for (const IndividualP& individual : individuals) {
      evaluate(individual);
    }
    return;
  }
  // Each thread takes the next individual not yet taken; every result depends on its individual
  // alone, so the share of each thread does not matter.
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failures(threadEvaluators_.size() + 1);
  auto work = [&](EvaluateOp& op, std::exception_ptr& failure) {
    try {
      for (std::size_t k = next++; k < individuals.size(); k = next++) {
        individuals[k]->fitness = op.evaluate(individuals[k]);
      }
    } catch (...) {
      failure = std::current_exception();
      next = individuals.size();
    }
  };
  std::vector<std::thread> workers;
  // No more threads than individuals beside the calling thread's first one.
  const std::size_t extra = std::min(threadEvaluators_.size(), individuals.size() - 1);
  for (std::size_t t = 0; t < extra; ++t) {
    workers.emplace_back(work, std::ref(*threadEvaluators_[t]), std::ref(failures[t + 1]));
  }
  work(*evaluator, failures[0]);
  for (std::thread& worker : workers) {
    worker.join();
  }
  evaluations += individuals.size();
  for (const std::exception_ptr& failure : failures) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

void Algorithm::useEvaluationThreads(std::uint32_t threads) {
  threadEvaluators_.clear();
  for (std::uint32_t t = 1; t < threads; ++t) {
    EvaluateOpP copy = evaluator->threadCopy();
    threadEvaluators_.push_back(copy ? copy : evaluator);
  }
}

void Algorithm::traceDeme(std::ostream* trace, const Deme& deme) {
  if (!trace) {
    return;
  }
  for (std::size_t k = 0; k < deme.size(); ++k) {
    traceMember(*trace, k, *deme[k]);
  }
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

}  // namespace vendil
