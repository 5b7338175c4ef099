#include "programs/RunCheckpoints.h"

#include <signal.h>

#include <csignal>
#include <ostream>

#include <vendil/engine/Checkpoint.h>
#include <vendil/engine/IslandStart.h>
#include <vendil/framework/State.h>

namespace vendil {
namespace {

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int number) { caughtSignal = number; }

// Catches the signal unless it is ignored (as nohup leaves SIGHUP); the action it had is kept.
void catchSignal(int number, std::vector<std::pair<int, struct sigaction>>& previous) {
  struct sigaction before {};
  sigaction(number, nullptr, &before);
  if (before.sa_handler == SIG_IGN) {
    return;
  }
  previous.emplace_back(number, before);
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // The first signal asks for a checkpoint; a second one, with the default action back, ends the
  // program at once (the file on disk is then still the last whole checkpoint).
  action.sa_flags = SA_RESETHAND;
  sigaction(number, &action, nullptr);
}

}  // namespace

RunCheckpoints::~RunCheckpoints() {
  // Newest first: after a second attach, the action kept first (the host's) is the one that stays.
  for (auto kept = previous_.rbegin(); kept != previous_.rend(); ++kept) {
    sigaction(kept->first, &kept->second, nullptr);
  }
}

void RunCheckpoints::attach(State& state, std::ostream& errors) {
  caughtSignal = 0;
  if (state.islands() && state.islands()->count() > 1) {
    islands_ = state.islands();
  }
  ownPath_ = islandFileName(path_, islands_ ? islands_->rank() : 0);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    catchSignal(number, previous_);
  }
  state.addGenerationObserver([this, &state, &errors](const GenerationReport& report) {
    afterGeneration(state, report.generation, errors);
  });
}

void RunCheckpoints::afterGeneration(State& state, std::uint32_t generation, std::ostream& errors) {
  int signal = caughtSignal;
  bool ending = state.stopRequested();
  if (islands_) {
    // Islands stop together, so they save together, at the first generation after the signal reached
    // any of them, and end with one code, that of the first caught signal in the order below: mpirun
    // passes on the code of whichever island ends first.
    ending = islands_->anyOf(ending);
    if (islands_->anyOf(signal != 0)) {
      for (const int agreed : {SIGINT, SIGTERM, SIGHUP}) {
        if (islands_->anyOf(signal == agreed)) {
          signal = agreed;
          break;
        }
      }
    }
  }
  // A run that ends after this generation anyway finishes as usual.
  if (signal != 0 && !ending) {
    interruptedBy_ = signal;
    if (save(state, errors) && (!islands_ || islands_->rank() == 0)) {
      errors << "vendil: interrupted after generation " << generation
             << "; resume with: " << (islands_ ? "mpirun -n " + std::to_string(islands_->count()) + " " : "")
             << "vendil --resume " << path_ << resumeOptions_ << std::endl;
    }
    // Nothing more is printed: the resumed run prints the rest.
    state.useTrace(nullptr);
    state.requestStop();
    return;
  }
  if (every_ != 0 && generation != 0 && generation % every_ == 0 && !ending && !failed_) {
    save(state, errors);
  }
}

// A run whose checkpoints cannot be written is no longer safe to leave running: it stops after this
// generation, with its best of run, and ends as failed.
bool RunCheckpoints::save(State& state, std::ostream& errors) {
  std::string reason;
  if (!Checkpoint::write(state, ownPath_, &reason)) {
    errors << "vendil: cannot write checkpoint \"" << ownPath_ << "\": " << reason << std::endl;
    failed_ = true;
    state.requestStop();
    return false;
  }
  return true;
}

}  // namespace vendil
