#pragma once
/// @file
/// The score of one individual and the direction in which it improves.
#include <typeinfo>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// The score of one individual and the direction in which it improves.
class Fitness {
 public:
  virtual ~Fitness() = default;
  /// Strictly better than the other score, by this object's rule; false when either is not a number.
  /// When either score breaks a constraint, feasibility decides first (see beatsByFeasibility).
  virtual bool outranks(const FitnessP& other) const = 0;
  /// An independent object of the same class with the same valid flag and value.
  virtual FitnessP copy() const = 0;
  /// A number that orders scores as outranks does, for an algorithm that compares one score with
  /// many: of two scores that both have one, the first outranks the second exactly when its key is
  /// the greater. False, with key unchanged, for a score that has none (the base, a broken
  /// constraint, several objectives).
  virtual bool rankKey(double& key) const;
  /// Makes the handle an element named after the class, with the value.
  virtual void write(XmlElement& element) const;
  /// The element of write with the value in full, so that read restores it exactly.
  virtual void writeExact(XmlElement& element) const;
  /// Restores the value from an element that write or writeExact made for this class and marks it
  /// valid; false, with nothing changed, for any other element. The base reads nothing.
  virtual bool read(const XmlElement& element);

  /// Whether the value is a score of the individual's current genotypes.
  bool isValid() const { return valid; }
  /// Marks the value stale.
  void invalidate() { valid = false; }

  /// See isValid.
  bool valid = true;
  /// The score.
  double value = 0.0;
  /// How far the individual breaks the problem's constraints, summed over them: 0 when it keeps
  /// them all. Written only when it is not 0, so unconstrained scores read and write as before.
  double violation = 0.0;

  /// Deb's rules, for a pair of scores of which at least one breaks a constraint (isConstrained): a
  /// feasible score beats an infeasible one, and of two infeasible ones the smaller violation wins.
  bool beatsByFeasibility(const Fitness& other) const { return violation < other.violation; }
  /// Whether feasibility decides between the two scores rather than their values.
  bool isConstrained(const Fitness& other) const { return violation > 0.0 || other.violation > 0.0; }

 protected:
  /// Adds the violation to an element that write made, when there is one.
  void writeViolation(XmlElement& element, bool exact) const;
  /// Reads the violation writeViolation added, 0 when there is none; false when it is not a number.
  static bool readViolation(const XmlElement& element, double& amount);
  /// Makes the handle an element of the name with the value (in full when exact) and the violation.
  void writeValue(XmlElement& element, const char* name, bool exact) const;
  /// Reads writeValue's element of the name; false, with nothing changed, for any other.
  bool readValue(const XmlElement& element, const char* name);
};

/// Larger values are better. Its order is final, so that its rank key always agrees with it.
class FitnessMax : public Fitness {
 public:
  bool outranks(const FitnessP& other) const final;
  bool rankKey(double& key) const final;
  FitnessP copy() const override;
  void write(XmlElement& element) const override;
  void writeExact(XmlElement& element) const override;
  bool read(const XmlElement& element) override;
};

/// Smaller values are better. Its order is final, so that its rank key always agrees with it.
class FitnessMin : public Fitness {
 public:
  bool outranks(const FitnessP& other) const final;
  bool rankKey(double& key) const final;
  FitnessP copy() const override;
  void write(XmlElement& element) const override;
  void writeExact(XmlElement& element) const override;
  bool read(const XmlElement& element) override;
};

/// A new fitness of the class whose write made the element ("FitnessMax", "FitnessMin" or
/// "FitnessMulti"), read
/// from it; empty for any other element.
FitnessP readFitness(const XmlElement& element);

/// Whether nothing else holds the score and it is exactly a T, so that an evaluator may rewrite it in
/// place (its value, validity and violation) rather than hand over a new one for each evaluation.
/// Declared inline, so that an evaluation asks it without a call.
template <typename T>
inline bool rewritable(const FitnessP& fitness) {
  if (!fitness || fitness.use_count() != 1) {
    return false;
  }
  const Fitness& held = *fitness;
  const std::type_info& type = typeid(held);
  // A class has one description within a program, so comparing addresses settles the usual case;
  // the names are compared only for a description another shared library may hold.
  return &type == &typeid(T) || type == typeid(T);
}

}  // namespace vendil
