#include <vendil/algorithms/SteadyStateTournament.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>

namespace vendil {

namespace {

constexpr std::size_t cacheLineBytes = 64;
// About what an individual of a small genotype takes with its parts (a melody: 256 bytes).
constexpr std::size_t prefetchedBytes = 4 * cacheLineBytes;
// The trace of the steps goes to the stream in pieces of at least this many characters. Handed over
// step by step, each hundred characters would land in lines of the stream's buffer that are not at
// hand, and the step's own work would wait behind those stores; a piece this size stays in the
// nearest cache while it grows and is copied in one go. A stream that flushes every write (unitbuf,
// as a terminal's is) gets each step as it is made instead, so that a slow run shows every step.
constexpr std::size_t tracePieceChars = 16 * 1024;

}  // namespace

SteadyStateTournament::SteadyStateTournament() { name = "SteadyStateTournament"; }

void SteadyStateTournament::declareParameters(const StateP& state) {
  state->registry()->declare(name + ".tsize", std::uint32_t(3));
}

bool SteadyStateTournament::initialize(const StateP& state) {
  // Kept for the run: a source installed in the context later is not noticed.
  randomizer_ = state->randomizer();
  tournamentSize = state->registry()->get<std::uint32_t>(name + ".tsize");
  // Two members must remain as parents once the worst is taken out.
  if (tournamentSize < 3) {
    state->errors() << "Error: " << name << ".tsize must be at least 3, not " << tournamentSize << std::endl;
    state->registry()->markRefused(name + ".tsize");
    return false;
  }
  tournament_.resize(tournamentSize);
  return true;
}

bool SteadyStateTournament::advanceDeme(const StateP& state, const DemeP& deme) {
  std::ostream* trace = state->trace();
  ranked_ = rankDeme(*deme, trace != nullptr);
  traceText_.clear();
  try {
    for (std::size_t step = 0; step < deme->size(); ++step) {
      holdTournament(state, *deme);
    }
  } catch (...) {
    // A step that fails leaves the trace as a line-by-line writer would: every line made before it.
    if (trace) {
      writeTrace(*trace);
    }
    throw;
  }
  if (trace) {
    writeTrace(*trace);  // what is left, ending with the last step's new member
  }
  // Given back, so that what runs between generations (statistics, the hall of fame, migration)
  // does not find it still held.
  ranked_ = false;
  std::vector<double>().swap(ranks_);
  std::vector<double>().swap(values_);
  traceDeme(trace, *deme);
  return true;
}

void SteadyStateTournament::writeTrace(std::ostream& trace) {
  // Emptied even when the stream throws, so that no line is written twice.
  struct Emptied {
    TraceText& text;
    ~Emptied() { text.clear(); }
  } emptied{traceText_};
  traceText_.writeTo(trace);
}

bool SteadyStateTournament::rankDeme(const Deme& deme, bool traced) {
  ranks_.resize(deme.size());
  values_.resize(traced ? deme.size() : 0);
  for (std::size_t k = 0; k < deme.size(); ++k) {
    const Fitness& fitness = *deme[k]->fitness;
    if (!fitness.rankKey(ranks_[k])) {
      return false;
    }
    if (traced) {
      values_[k] = fitness.value;
    }
  }
  return true;
}

double SteadyStateTournament::valueAt(const Deme& deme, std::size_t place) const {
  return ranked_ ? values_[place] : deme[place]->fitness->value;
}

// The worst of the drawn members is overwritten in place by a child of the first two members left,
// so the next tournament already sees it. The members are held as places in the deme, which no step
// moves, so a step neither counts references nor allocates. The trace is put together over the steps
// and written in pieces of tracePieceChars (a step at a time to a stream that flushes every write),
// each ending with a step's drawing, before that step's child is made; the rest goes out at the
// generation's end, or when a step fails.
void SteadyStateTournament::holdTournament(const StateP& state, const Deme& deme) {
  std::ostream* trace = state->trace();
  if (trace) {
    traceText_.append("Jedinke odabrane za krizanje: \n");
  }
  const std::int32_t last = static_cast<std::int32_t>(deme.size()) - 1;
  for (std::size_t& member : tournament_) {
    member = static_cast<std::size_t>(randomizer_->drawInteger(0, last));
    // The ranks alone decide the worst, so the members' individuals are first read by the crossover;
    // asking for them now lets the rest of the draws and the comparisons hide the wait when a large
    // deme has them far out in memory. An individual's genotypes and their contents were made just
    // after it, so they usually follow it: the lines after it are asked for too.
    const char* at = reinterpret_cast<const char*>(deme[member].get());
    for (std::size_t offset = 0; offset < prefetchedBytes; offset += cacheLineBytes) {
      __builtin_prefetch(at + offset);
    }
    if (trace) {
      traceText_.appendLine("\t", valueAt(deme, member));
    }
  }
  // The first of the equally worst, in draw order; only that entry goes, so a worst member drawn
  // twice can still be a parent of itself.
  std::size_t worstPosition = 0;
  for (std::size_t i = 1; i < tournament_.size(); ++i) {
    const std::size_t worst = tournament_[worstPosition];
    const std::size_t other = tournament_[i];
    if (ranked_ ? ranks_[worst] > ranks_[other] : deme[worst]->fitness->outranks(deme[other]->fitness)) {
      worstPosition = i;
    }
  }
  const std::size_t worstPlace = tournament_[worstPosition];
  const IndividualP& worst = deme[worstPlace];
  if (trace) {
    traceText_.appendLine("Najgora od odabranih: ", valueAt(deme, worstPlace));
    if (traceText_.view().size() >= tracePieceChars || (trace->flags() & std::ios::unitbuf) != 0) {
      writeTrace(*trace);
    }
  }
  // The parents are the first two members other than the worst entry.
  const std::size_t first = worstPosition == 0 ? 1 : 0;
  const std::size_t second = worstPosition <= 1 ? 2 : 1;
  crossover->mate(deme[tournament_[first]], deme[tournament_[second]], worst);
  mutation->mutateByChance(worst);
  evaluate(worst);
  if (ranked_) {
    ranked_ = worst->fitness->rankKey(ranks_[worstPlace]);
  }
  if (trace) {
    const double value = worst->fitness->value;
    if (ranked_) {
      values_[worstPlace] = value;
    }
    traceText_.appendLine("Nova: ", value);
  }
}

bool SteadyStateTournament::runStandalone(const StateP& state) {
  if (state->population()->empty()) {
    return false;
  }
  const DemeP& deme = state->population()->front();
  evaluateDeme(state, *deme);
  const std::uint32_t generations = runGenerations(state);
  for (std::uint32_t g = 0; g < generations; ++g) {
    advanceDeme(state, deme);
  }
  state->hallOfFame()->operate(state);
  state->statistics()->operate(state);
  return true;
}

}  // namespace vendil
