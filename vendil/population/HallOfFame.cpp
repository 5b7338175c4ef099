#include <vendil/population/HallOfFame.h>

#include <memory>
#include <string>

#include <vendil/framework/ReadBack.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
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

}  // namespace

bool HallOfFame::operate(const StateP& state) {
  // The best of all demes taken together.
  const IndividualP* best = nullptr;
  for (const DemeP& deme : *state->population()) {
    findBest(*deme, best);
  }
  keep(best);
  return true;
}

void HallOfFame::consider(const std::vector<IndividualP>& candidates) {
  const IndividualP* best = nullptr;
  findBest(candidates, best);
  keep(best);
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
  element.addAttribute("size", std::to_string(size_).c_str());
  for (const IndividualP& member : members_) {
    if (member) {
      XmlElement child;
      ((*member).*writeMember)(child);
      element.addChild(child);
    }
  }
}

bool HallOfFame::read(const XmlElement& element, const Individual& prototype) {
  std::uint64_t size = 0;
  if (!hasName(element, "HallOfFame") || !readCount(element, "size", size) || size != size_ ||
      element.childCount() > static_cast<int>(size_)) {
    return false;
  }
  std::vector<IndividualP> members(size_);
  for (int i = 0; i < element.childCount(); ++i) {
    IndividualP member = prototype.clone();
    if (!member->read(element.childAt(i)) || !member->fitness) {
      return false;
    }
    members[static_cast<std::size_t>(i)] = std::move(member);
  }
  members_ = std::move(members);
  empty_ = element.childCount() == 0;
  return true;
}

}  // namespace vendil
