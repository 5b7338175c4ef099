#pragma once
/// @file
/// The score of one individual and the direction in which it improves.
#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// The score of one individual and the direction in which it improves.
class Fitness {
 public:
  virtual ~Fitness() = default;
  /// Strictly better than the other score, by this object's rule; false when either is not a number.
  virtual bool outranks(const FitnessP& other) const = 0;
  /// An independent object of the same class with the same valid flag and value.
  virtual FitnessP copy() const = 0;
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
};

/// Larger values are better.
class FitnessMax : public Fitness {
 public:
  bool outranks(const FitnessP& other) const override;
  FitnessP copy() const override;
  void write(XmlElement& element) const override;
  void writeExact(XmlElement& element) const override;
  bool read(const XmlElement& element) override;
};

/// Smaller values are better.
class FitnessMin : public Fitness {
 public:
  bool outranks(const FitnessP& other) const override;
  FitnessP copy() const override;
  void write(XmlElement& element) const override;
  void writeExact(XmlElement& element) const override;
  bool read(const XmlElement& element) override;
};

/// A new fitness of the class whose write made the element ("FitnessMax" or "FitnessMin"), read
/// from it; empty for any other element.
FitnessP readFitness(const XmlElement& element);

}  // namespace vendil
