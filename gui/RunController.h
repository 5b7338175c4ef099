#pragma once
// A melody run on a worker thread, so that the window stays alive while it works. The whole
// evolution context is made, initialised and run there (its generator belongs to the thread that
// draws); progress and the result come back to the owner's event thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <wx/event.h>

#include "melody/Composer.h"

namespace tavrel {

// The best and the mean fitness of the population after one generation (0: the initial one).
struct FitnessPoint {
  std::uint32_t generation = 0;
  double best = 0.0;
  double mean = 0.0;
};

class RunController {
 public:
  // The generations since the last report, in order, never empty, and the best melody so far.
  using ProgressHandler = std::function<void(const std::vector<FitnessPoint>& points, const Melody& best)>;
  // The run's melody (none when the run failed); stopped when stop() ended it early.
  using FinishHandler = std::function<void(const std::optional<Melody>& best, bool stopped)>;
  using ComposeFunction = std::function<std::optional<Melody>(const ComposeSettings&)>;

  // The handlers are called on the owner's event thread, at most about ten progress reports a
  // second, the finish once per run after its last progress report.
  RunController(wxEvtHandler& window, ProgressHandler onProgress, FinishHandler onFinish);
  // Stops a run under way and waits for it.
  ~RunController();
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  // The run the worker calls: the shared melody run, unless a test puts another in its place.
  void useComposeFunction(ComposeFunction run) { composeMelody = std::move(run); }

  // From its start until its finish handler has been called.
  bool running() const { return worker.joinable(); }
  // Starts a run, unless one is under way: false then, and nothing happens.
  bool start(ComposeSettings settings);
  // Asks the run to end after its current generation; its best melody so far is handed over.
  void stop() { stopRequested = true; }
  // Stops the run and waits for its thread; its finish handler is not called.
  void stopAndWait();

 private:
  // On the worker thread.
  bool watch(const vendil::GenerationReport& report);
  void sendProgress();
  // On the event thread.
  // A failure of the worker is thrown again here instead of finishing.
  void finished(const std::optional<Melody>& best, bool stopped, const std::exception_ptr& failure);

  wxEvtHandler& owner;
  ProgressHandler progress;
  FinishHandler finish;
  ComposeFunction composeMelody = compose;
  std::thread worker;
  std::atomic<bool> stopRequested{false};
  // Touched by the worker only while it runs.
  std::vector<FitnessPoint> unsent;
  Melody latestBest;
  std::chrono::steady_clock::time_point nextProgress;
};

}  // namespace tavrel
