#pragma once
/// @file
/// The evaluation threads of a run: started once, they serve every batch until the pool goes.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// Threads that evaluate batches of individuals beside the calling thread, each with its own
/// evaluator. They start with the pool and are stopped and joined when it goes.
class EvaluationPool {
 public:
  /// Starts one thread per evaluator. Throws std::system_error when the system cannot start them
  /// all; the threads already started are stopped first.
  explicit EvaluationPool(std::vector<EvaluateOpP> evaluators);
  ~EvaluationPool();
  EvaluationPool(const EvaluationPool&) = delete;
  EvaluationPool& operator=(const EvaluationPool&) = delete;

  /// Evaluates every individual once, on the calling thread with its evaluator and on the pool's
  /// threads with theirs; the first exception an evaluator threw is rethrown once all have stopped.
  void evaluateAll(EvaluateOp& own, const std::vector<IndividualP>& individuals);

 private:
  void serve(std::size_t worker);
  void stop();
  // Evaluates the next untaken individuals until none is left or an evaluation fails.
  void work(EvaluateOp& op, std::exception_ptr& failure);

  std::vector<EvaluateOpP> evaluators_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t batch_ = 0;  ///< counts the batches handed out, so that a thread serves each once
  std::size_t busy_ = 0;     ///< the threads still working on the current batch
  bool quit_ = false;
  const std::vector<IndividualP>* individuals_ = nullptr;
  std::atomic<std::size_t> next_{0};
  std::vector<std::exception_ptr> failures_;
};

}  // namespace vendil
