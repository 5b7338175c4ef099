/*
 * Spreads a batch over the calling thread and a set of waiting threads. evaluateAll publishes the
 * list, raises batch_ under the mutex and wakes the workers; all threads then draw positions from
 * the atomic next_, and the caller waits until busy_ is 0. Batches must come one at a time, since
 * the list, the position and the failure slots are shared.
 */
#include <vendil/algorithms/EvaluationPool.h>

#include <utility>

#include <vendil/algorithms/Algorithm.h>
#include <vendil/framework/Operator.h>
#include <vendil/population/Individual.h>

namespace vendil {

EvaluationPool::EvaluationPool(std::vector<EvaluateOpP> evaluators) : evaluators_(std::move(evaluators)) {
  try {
    for (std::size_t worker = 0; worker < evaluators_.size(); ++worker) {
      threads_.emplace_back(&EvaluationPool::serve, this, worker);
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, and destroying a thread not yet
    // joined would end the program.
    stop();
    throw;
  }
}

EvaluationPool::~EvaluationPool() { stop(); }

void EvaluationPool::stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
  threads_.clear();
}

void EvaluationPool::serve(std::size_t worker) {
  std::uint64_t served = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Comparing the counts also catches a batch published before this thread began to wait.
      wake_.wait(lock, [&] { return quit_ || batch_ != served; });
      if (quit_) {
        return;
      }
      served = batch_;
    }
    // Slot 0 is the caller's, so worker 0 writes slot 1; with a slot each, no lock is needed.
    work(*evaluators_[worker], failures_[worker + 1]);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) {
      done_.notify_one();
    }
  }
}

void EvaluationPool::evaluateAll(EvaluateOp& own, const std::vector<IndividualP>& individuals) {
  // Set before batch_ is raised: a worker reads these only after it has seen the new count under
  // the mutex.
  individuals_ = &individuals;
  next_ = 0;
  failures_.assign(threads_.size() + 1, nullptr);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    busy_ = threads_.size();
    ++batch_;
  }
  wake_.notify_all();
  work(own, failures_[0]);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
  }
  for (const std::exception_ptr& failure : failures_) {
    if (failure) {
      std::rethrow_exception(failure);
    }
  }
}

void EvaluationPool::work(EvaluateOp& op, std::exception_ptr& failure) {
  const std::vector<IndividualP>& individuals = *individuals_;
  // Each thread takes the next individual not yet taken; every result depends on its individual
  // alone, so the share of each thread does not matter.
  try {
    for (std::size_t k = next_++; k < individuals.size(); k = next_++) {
      individuals[k]->fitness = Algorithm::checkedFitness(op.evaluate(individuals[k]));
    }
  } catch (...) {
    failure = std::current_exception();
    // Ends the batch early: with 10 individuals the others now draw 10 or more and leave their
    // loops.
    next_ = individuals.size();
  }
}

}  // namespace vendil
