#include <vendil/population/HallOfFame.h>

#include <algorithm>
#include <memory>
#include <string>

#include <vendil/framework/ReadBack.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Pareto.h>
#include <vendil/population/Population.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

HallOfFame::HallOfFame() { members_.resize(size_); }

namespace {

// Moves best to the best of the individuals, if one outdoes it; among equals the last one, as the
// best selection picks. Looked up in place, so that it costs no reference counting.
void findBest(const std::vector<IndividualP>& individuals, const IndividualP*& best) {
  for (const IndividualP& individual : individuals) {
    if (best == nullptr || !(*best)->fitness->outranks(individual->fitness)) {
      best = &individual;
    }
  }
}

bool isMultiObjective(const Individual& individual) {
  return dynamic_cast<const FitnessMulti*>(individual.fitness.get()) != nullptr;
}

}  // namespace

bool HallOfFame::operate(const StateP& state) {
  const Population& population = *state->population();
  if (!population.empty() && !population.front()->empty() && isMultiObjective(*population.front()->front())) {
    std::vector<IndividualP> everyone;
    for (const DemeP& deme : population) {
      everyone.insert(everyone.end(), deme->begin(), deme->end());
    }
    frontLimit_ = everyone.size();
    keepFront(everyone);
    return true;
  }
  // The best of all demes taken together.
  const IndividualP* best = nullptr;
  for (const DemeP& deme : population) {
    findBest(*deme, best);
  }
  keep(best);
  return true;
}

void HallOfFame::consider(const std::vector<IndividualP>& candidates) {
  if (front_ || (!candidates.empty() && isMultiObjective(*candidates.front()))) {
    keepFront(candidates);
    return;
  }
  const IndividualP* best = nullptr;
  findBest(candidates, best);
  keep(best);
}

// The members come before the candidates, so that of equal objective vectors the one kept longest
// stays, as a single member stays when it is merely equalled.
void HallOfFame::keepFront(const std::vector<IndividualP>& candidates) {
  std::vector<const IndividualP*> pool;
  for (const IndividualP& member : members_) {
    if (member) {
      pool.push_back(&member);
    }
  }
  for (const IndividualP& candidate : candidates) {
    pool.push_back(&candidate);
  }
  std::vector<const FitnessMulti*> scores;
  for (const IndividualP* individual : pool) {
    scores.push_back(static_cast<const FitnessMulti*>((*individual)->fitness.get()));
  }
  Front front;
  for (std::size_t a = 0; a < pool.size(); ++a) {
    bool kept = true;
    for (std::size_t b = 0; b < pool.size() && kept; ++b) {
      kept = !scores[b]->dominates(*scores[a]) &&
             !(b < a && scores[b]->objectives == scores[a]->objectives && scores[b]->violation == scores[a]->violation);
    }
    if (kept) {
      front.push_back(a);
    }
  }
  if (frontLimit_ > 0) {
    front = mostSpread(scores, front, frontLimit_);
  }
  std::vector<IndividualP> members;
  const std::size_t ownCount = pool.size() - candidates.size();
  for (std::size_t a : front) {
    // A member is a copy already; a candidate of the population is copied.
    members.push_back(a < ownCount ? *pool[a] : (*pool[a])->clone());
  }
  members_ = std::move(members);
  front_ = true;
  empty_ = members_.empty();
}

void HallOfFame::keep(const IndividualP* best) {
  if (best == nullptr) {
    return;
  }
  // Strictly better only: a member that is merely equalled stays, so the first one found is kept.
  if (empty_ || (*best)->fitness->outranks(members_[0]->fitness)) {
    members_[0] = (*best)->clone();
    empty_ = false;
  }
}

void HallOfFame::write(XmlElement& element) { writeMembers(element, &Individual::write); }

void HallOfFame::writeExact(XmlElement& element) const { writeMembers(element, &Individual::writeExact); }

void HallOfFame::writeMembers(XmlElement& element, void (Individual::*writeMember)(XmlElement&) const) const {
  element = XmlElement::createTopElement("HallOfFame");
  element.addAttribute("size", std::to_string(front_ ? members_.size() : size_).c_str());
  for (const IndividualP& member : members_) {
    if (member) {
      XmlElement child;
      ((*member).*writeMember)(child);
      element.addChild(child);
    }
  }
}

// A front's size counts its members; a single member's hall of fame always says 1.
bool HallOfFame::read(const XmlElement& element, const Individual& prototype) {
  std::uint64_t size = 0;
  if (!hasName(element, "HallOfFame") || !readCount(element, "size", size)) {
    return false;
  }
  std::vector<IndividualP> members;
  for (int i = 0; i < element.childCount(); ++i) {
    IndividualP member = prototype.clone();
    if (!member->read(element.childAt(i)) || !member->fitness) {
      return false;
    }
    members.push_back(std::move(member));
  }
  const bool front = !members.empty() && isMultiObjective(*members.front());
  if (front ? size != members.size() : size != size_ || members.size() > size_) {
    return false;
  }
  members.resize(std::max<std::size_t>(members.size(), front ? 0 : size_));
  members_ = std::move(members);
  front_ = front;
  empty_ = element.childCount() == 0;
  return true;
}

}  // namespace vendil
