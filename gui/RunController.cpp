#include "gui/RunController.h"

#include <exception>
#include <utility>

namespace tavrel {
namespace {

// Progress reaches the window at most this often, so that a fast run is not slowed by repaints.
constexpr std::chrono::milliseconds progressInterval{100};

}  // namespace

RunController::RunController(wxEvtHandler& window, ProgressHandler onProgress, FinishHandler onFinish)
    : owner(window), progress(std::move(onProgress)), finish(std::move(onFinish)) {}

RunController::~RunController() { stopAndWait(); }

bool RunController::start(ComposeSettings settings) {
  if (running()) {
    return false;
  }
  stopRequested = false;
  unsent.clear();
  nextProgress = std::chrono::steady_clock::now();
  settings.watchBest = [this](const Melody& best) { latestBest = best; };
  settings.watch = [this](const vendil::GenerationReport& report) { return watch(report); };
  worker = std::thread([this, settings] {
    std::optional<Melody> best;
    // An exception (a run out of memory) cannot leave a thread; it is thrown again on the event
    // thread, where the program ends with one line.
    std::exception_ptr failure;
    try {
      best = composeMelody(settings);
    } catch (...) {
      failure = std::current_exception();
    }
    sendProgress();
    const bool stopped = stopRequested;
    owner.CallAfter([this, best, stopped, failure] { finished(best, stopped, failure); });
  });
  return true;
}

void RunController::stopAndWait() {
  stop();
  if (worker.joinable()) {
    worker.join();
  }
}

bool RunController::watch(const vendil::GenerationReport& report) {
  // The melody run has one deme.
  const vendil::DemeStatistics& deme = report.demes.front();
  unsent.push_back({report.generation, deme.best, deme.mean});
  const auto now = std::chrono::steady_clock::now();
  if (now >= nextProgress) {
    sendProgress();
    nextProgress = now + progressInterval;
  }
  return !stopRequested;
}

void RunController::sendProgress() {
  if (unsent.empty()) {
    return;
  }
  owner.CallAfter([this, points = std::move(unsent), best = latestBest] { progress(points, best); });
  unsent.clear();
}

void RunController::finished(const std::optional<Melody>& best, bool stopped,
                             const std::exception_ptr& failure) {
  // The worker's last act was to queue this call, so the join returns at once.
  if (worker.joinable()) {
    worker.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  finish(best, stopped);
}

}  // namespace tavrel
