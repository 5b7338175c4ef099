#include "programs/RunCheckpoints.h"

#include <signal.h>

#include <csignal>
#include <ostream>

#include <vendil/framework/Checkpoint.h>
#include <vendil/framework/State.h>

namespace vendil {
namespace {

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void noteSignal(int number) { caughtSignal = number; }

// Returns the action the signal had, for the host to get back.
void catchSignal(int number, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // The first signal asks for a checkpoint; a second one, with the default action back, ends the
  // program at once (the file on disk is then still the last whole checkpoint).
  action.sa_flags = SA_RESETHAND;
  sigaction(number, &action, &previous);
}

}  // namespace

std::string islandFileName(const std::string& name, std::size_t island) {
  return island == 0 ? name : name + "." + std::to_string(island);
}

RunCheckpoints::~RunCheckpoints() {
  if (attached_) {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
  }
}

void RunCheckpoints::attach(State& state, std::ostream& errors) {
  caughtSignal = 0;
  if (state.islands() && state.islands()->count() > 1) {
    islands_ = state.islands();
  }
  ownPath_ = islandFileName(path_, islands_ ? islands_->rank() : 0);
  // Only the first attach keeps what the actions were before: later ones would keep our own.
  struct sigaction ours {};
  catchSignal(SIGINT, attached_ ? ours : previousInterrupt_);
  catchSignal(SIGTERM, attached_ ? ours : previousTerminate_);
  attached_ = true;
  state.addGenerationObserver([this, &state, &errors](const GenerationReport& report) {
    afterGeneration(state, report.generation, errors);
  });
}

void RunCheckpoints::afterGeneration(State& state, std::uint32_t generation, std::ostream& errors) {
  int signal = caughtSignal;
  bool ending = state.stopRequested();
  if (islands_) {
    // Islands stop together, so they save together, at the first generation after the signal reached
    // any of them; one it has not reached yet ends as if by SIGTERM, which mpirun passes on.
    ending = islands_->anyOf(ending);
    if (islands_->anyOf(signal != 0) && signal == 0) {
      signal = SIGTERM;
    }
  }
  // A run that ends after this generation anyway finishes as usual.
  if (signal != 0 && !ending) {
    interruptedBy_ = signal;
    if (save(state, errors) && (!islands_ || islands_->rank() == 0)) {
      errors << "vendil: interrupted after generation " << generation
             << "; resume with: " << (islands_ ? "mpirun -n " + std::to_string(islands_->count()) + " " : "")
             << "vendil --resume " << path_ << std::endl;
    }
    // Nothing more is printed: the resumed run prints the rest.
    state.useTrace(nullptr);
    state.requestStop();
    return;
  }
  if (every_ != 0 && generation != 0 && generation % every_ == 0 && !ending) {
    save(state, errors);
  }
}

bool RunCheckpoints::save(const State& state, std::ostream& errors) const {
  std::string reason;
  if (!Checkpoint::write(state, ownPath_, &reason)) {
    errors << "vendil: cannot write checkpoint \"" << ownPath_ << "\": " << reason << std::endl;
    return false;
  }
  return true;
}

}  // namespace vendil
