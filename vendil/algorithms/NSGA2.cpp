/*
 * Evolves a deme on several objectives by making parents and children compete for its places.
 * advanceDeme checks the scores, ranks the members, breeds one child per place through
 * tournaments, evaluates the children and lets survive choose who stays. The tournaments read
 * front_ and crowding_ by deme position, so these hold only from rankMembers until survive
 * replaces members. Members must be scored before the first advance, which runStandalone does with
 * evaluateDeme.
 */
#include <vendil/algorithms/NSGA2.h>

#include <iostream>
#include <memory>

#include <vendil/framework/Format.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Pareto.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>
#include <vendil/variation/Crossover.h>
#include <vendil/variation/Mutation.h>

namespace vendil {

NSGA2::NSGA2() { name = "NSGA2"; }

void NSGA2::declareParameters(const StateP& state) {
  state->registry()->declare(name + ".reference", std::string());
}

bool NSGA2::initialize(const StateP& state) {
  randomizer_ = state->randomizer();
  const std::string key = name + ".reference";
  const std::string text = state->registry()->get<std::string>(key);
  std::vector<double> reference;
  for (std::string_view word : wordsOf(text)) {
    double coordinate = 0.0;
    if (!readNumber(word, coordinate)) {
      state->errors() << "Error: " << key << " must be numbers separated by blanks, not \"" << text << '"'
                      << std::endl;
      state->registry()->markRefused(key);
      return false;
    }
    reference.push_back(coordinate);
  }
  // Stored only once every word has been read, so a refused text leaves the earlier reference in
  // place. An empty text stores an empty vector, which turns off the count check in scoresFit.
  state->statistics()->reference = std::move(reference);
  return true;
}

bool NSGA2::scoresFit(const StateP& state, const Deme& deme) const {
  // Only the first member's score is looked at. An empty deme gives null and so meets the same
  // error as a score that does not suit.
  const FitnessMulti* first = deme.empty() ? nullptr : scoresOf({deme.front()}).front();
  const std::vector<double>& reference = state->statistics()->reference;
  // Null is ruled out first because the next branch reads through the pointer.
  if (first == nullptr) {
    state->errors() << "Error: " << name << " needs a problem of several objectives" << std::endl;
  } else if (!reference.empty() && reference.size() != first->objectives.size()) {
    state->errors() << "Error: " << name << ".reference has " << reference.size() << " numbers for "
                    << first->objectives.size() << " objectives" << std::endl;
  } else {
    return true;
  }
  // Both errors arrive here; a deme that suits has already returned.
  state->requestStop();
  return false;
}

bool NSGA2::advanceDeme(const StateP& state, const DemeP& deme) {
  if (!scoresFit(state, *deme)) {
    return false;
  }
  // Must follow the last change to the deme and precede the tournaments, which would otherwise
  // read the ranks of earlier members.
  rankMembers(*deme);
  // Each child draws its two tournaments, then its crossover's and its mutation's draws, before the
  // next child's; the children are evaluated together.
  children_.clear();
  for (std::size_t k = 0; k < deme->size(); ++k) {
    const IndividualP& first = tournament(*deme);
    const IndividualP& second = tournament(*deme);
    IndividualP child = first->clone();
    crossover->mate(first, second, child);
    mutation->mutateByChance(child);
    children_.push_back(std::move(child));
  }
  evaluateAll(children_);
  survive(*deme, children_);
  traceDeme(state->trace(), *deme);
  return true;
}

void NSGA2::rankMembers(const Deme& deme) {
  const std::vector<const FitnessMulti*> scores = scoresOf(deme);
  front_.assign(deme.size(), 0);
  crowding_.assign(deme.size(), 0.0);
  const std::vector<Front> fronts = nonDominatedFronts(scores);
  for (std::size_t f = 0; f < fronts.size(); ++f) {
    const std::vector<double> distances = crowdingDistances(scores, fronts[f]);
    for (std::size_t k = 0; k < fronts[f].size(); ++k) {
      // fronts[f][k] is a deme position while k counts within the front: if front 1 is {4, 2},
      // distances[0] goes to crowding_[4].
      front_[fronts[f][k]] = f;
      crowding_[fronts[f][k]] = distances[k];
    }
  }
}

const IndividualP& NSGA2::tournament(const Deme& deme) {
  // The highest position, 9 in a deme of 10. Both draws may give the same member, which then wins
  // against itself.
  const auto last = static_cast<std::int32_t>(deme.size()) - 1;
  const auto a = static_cast<std::size_t>(randomizer_->drawInteger(0, last));
  const auto b = static_cast<std::size_t>(randomizer_->drawInteger(0, last));
  // The front decides before crowding is looked at: front 0 beats front 1 at any distance, and
  // within one front 0.8 beats 0.5. The strict comparisons leave a full tie to a.
  const bool secondBetter = front_[b] < front_[a] || (front_[b] == front_[a] && crowding_[b] > crowding_[a]);
  return deme[secondBetter ? b : a];
}

// Parents come before children, so that among equals a parent stays.
void NSGA2::survive(Deme& deme, const std::vector<IndividualP>& children) {
  // Holds on to the parents while their places are overwritten below, so one can still be put at a
  // later place. In a deme of 10, positions 0 to 9 are parents and 12 is the third child.
  std::vector<IndividualP> everyone(deme.begin(), deme.end());
  everyone.insert(everyone.end(), children.begin(), children.end());
  const std::vector<const FitnessMulti*> scores = scoresOf(everyone);
  const std::size_t size = deme.size();
  Front survivors;
  for (const Front& front : nonDominatedFronts(scores)) {
    // Asks for no more than the room left: with 10 places and fronts of 6 and 7, the first is
    // asked for up to 10 and gives 6, the second for 4.
    const Front kept = mostSpread(scores, front, size - survivors.size());
    survivors.insert(survivors.end(), kept.begin(), kept.end());
    if (survivors.size() == size) {
      break;
    }
  }
  for (std::size_t position = 0; position < size; ++position) {
    deme.replace(static_cast<std::uint32_t>(position), everyone[survivors[position]]);
  }
}

bool NSGA2::runStandalone(const StateP& state) {
  if (state->population()->empty()) {
    return false;
  }
  const DemeP& deme = state->population()->front();
  evaluateDeme(state, *deme);
  const std::uint32_t generations = runGenerations(state);
  bool advancing = true;
  // A refused advance ends the loop early; the hall of fame and the statistics still run on the
  // deme as it then stands.
  for (std::uint32_t g = 0; g < generations && advancing; ++g) {
    advancing = advanceDeme(state, deme);
  }
  state->hallOfFame()->operate(state);
  state->statistics()->operate(state);
  return true;
}

}  // namespace vendil
