#pragma once
/// @file
/// The score of an individual on several objectives at once, each maximised or minimised.
#include <vector>

#include <vendil/population/Fitness.h>

namespace vendil {

/// The score of an individual on several objectives at once, each maximised or minimised. One score
/// outranks another when it dominates it: feasibility first (Deb's rules), then at least as good in
/// every objective and better in one. `value` holds the first objective, for the trace.
class FitnessMulti : public Fitness {
 public:
  /// Which way an objective improves.
  enum class Goal { Minimise, Maximise };

  FitnessMulti() = default;
  /// A valid score of these objectives, each with its goal (as many goals as objectives).
  FitnessMulti(std::vector<double> objectives, std::vector<Goal> goals);

  bool outranks(const FitnessP& other) const override;
  FitnessP copy() const override;
  void write(XmlElement& element) const override;
  void writeExact(XmlElement& element) const override;
  bool read(const XmlElement& element) override;

  /// Constrained dominance: see the class.
  bool dominates(const FitnessMulti& other) const;
  /// The objective as a value to be minimised: negated when it is maximised.
  double minimised(std::size_t objective) const;
  /// The objectives as values to be minimised, in order.
  std::vector<double> minimisedObjectives() const;

  /// The objectives' values, in the problem's order.
  std::vector<double> objectives;
  /// One goal per objective.
  std::vector<Goal> goals;

 private:
  void writeObjectives(XmlElement& element, bool exact) const;
};

}  // namespace vendil
