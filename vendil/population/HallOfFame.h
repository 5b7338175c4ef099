#pragma once
/// @file
/// Keeps an independent copy of the best individual seen so far in the run.
#include <cstdint>
#include <memory>
#include <vector>

#include <vendil/framework/Operator.h>

namespace vendil {

/// Keeps an independent copy of the best individual seen so far in the run.
class HallOfFame : public Operator {
 public:
  HallOfFame();
  bool operate(const StateP& state) override;
  /// Keeps a copy of the best candidate when it is strictly better than the member.
  void consider(const std::vector<IndividualP>& candidates);
  void write(XmlElement& element) override;
  /// The element of write made of the members' exact elements.
  void writeExact(XmlElement& element) const;
  /// Restores the members from writeExact's element, each read into a clone of the prototype (an
  /// individual of the same run); false, with nothing changed, when the element does not fit.
  bool read(const XmlElement& element, const Individual& prototype);
  /// The best individual so far (one member), empty before the first generation.
  const std::vector<IndividualP>& members() const { return members_; }

 private:
  void writeMembers(XmlElement& element, void (Individual::*writeMember)(XmlElement&) const) const;
  // Keeps a copy of the candidate (none when null) when it is strictly better than the member.
  void keep(const IndividualP* best);

  bool empty_ = true;
  std::vector<IndividualP> members_;
  std::uint32_t size_ = 1;
};

}  // namespace vendil
