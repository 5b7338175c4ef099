#pragma once
/// @file
/// Keeps an independent copy of the best individual seen so far in the run.
#include <cstdint>
#include <memory>
#include <vector>

#include <vendil/framework/Operator.h>

namespace vendil {

/// Keeps an independent copy of the best individual seen so far in the run. When the scores have
/// several objectives (FitnessMulti) it keeps the non-dominated front instead: copies of every
/// individual seen that no other seen dominates, one per objective vector, trimmed by crowding
/// distance to as many as the population holds.
class HallOfFame : public Operator {
 public:
  HallOfFame();
  bool operate(const StateP& state) override;
  /// Keeps a copy of the best candidate when it is strictly better than the member (for a front:
  /// takes in the candidates that no member dominates).
  void consider(const std::vector<IndividualP>& candidates);
  void write(XmlElement& element) override;
  /// The element of write made of the members' exact elements.
  void writeExact(XmlElement& element) const;
  /// Restores the members from writeExact's element, each read into a clone of the prototype (an
  /// individual of the same run); false, with nothing changed, when the element does not fit.
  bool read(const XmlElement& element, const Individual& prototype);
  /// The best individual so far (one member), empty before the first generation; or the front.
  const std::vector<IndividualP>& members() const { return members_; }
  /// Whether the members are a non-dominated front.
  bool holdsFront() const { return front_; }

 private:
  void writeMembers(XmlElement& element, void (Individual::*writeMember)(XmlElement&) const) const;
  // Keeps a copy of the candidate (none when null) when it is strictly better than the member.
  void keep(const IndividualP* best);
  // Merges the candidates into the front.
  void keepFront(const std::vector<IndividualP>& candidates);

  bool empty_ = true;
  bool front_ = false;
  std::vector<IndividualP> members_;
  std::uint32_t size_ = 1;
  std::size_t frontLimit_ = 0;  ///< the population's size at the last operate; 0: no limit yet
};

}  // namespace vendil
