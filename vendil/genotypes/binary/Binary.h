#pragma once
/// @file
/// The binary genotype: real numbers in a whole-numbered interval, each kept to a number of decimal
/// places and coded as a bit sequence with its most significant bit first.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <vendil/genotypes/Genotype.h>

namespace vendil {

/// A vector of real numbers, each coded in bits with a fixed precision between two bounds.
class Binary : public Genotype {
 public:
  Binary();
  /// Draws every variable from the process-wide generator and reports the coding on the trace.
  /// False, with one line on standard error, when the parameters admit no coding.
  bool initialize(const StateP& state) override;
  GenotypeP copy() const override;
  std::vector<CrossoverOpP> crossoverOperators() override;
  std::vector<MutationOpP> mutationOperators() override;
  /// Declares "<name>.lbound" 0, ".ubound" 10, ".precision" 1 and ".dimension" 1.
  void declareParameters(const StateP& state) override;
  std::uint64_t estimateBytes(const StateP& state, std::string* setting) const override;
  /// Element "Binary": attribute "size" (the dimension), text of tab-led real values.
  void write(XmlElement& element) const override;
  /// The same with the values in full and attribute "codes", each variable's code in decimal.
  void writeExact(XmlElement& element) const override;
  /// Reads either element back when it has this genotype's dimension and every value lies within
  /// its bounds; without "codes", each code is made from the value as initialisation makes it.
  bool read(const XmlElement& element) override;
  /// Recomputes decimalValues and realValues from variables; always true.
  bool decode();
  /// bitsPerVariable.
  std::int32_t codeBits() const override { return bitsPerVariable; }

  /// Bits of one variable's code.
  std::int32_t bitsPerVariable = 0;
  /// Each variable's code as a number.
  std::vector<std::int32_t> decimalValues;
  double valueCount = 0.0;  ///< steps of one variable: 10^precision * (upperBound - lowerBound)
  /// Each variable's real value.
  std::vector<double> realValues;
  std::vector<std::vector<bool>> variables;  ///< one bit sequence per variable, position 0 most significant
  /// "<name>.lbound": the smallest value.
  std::int32_t lowerBound = 0;
  /// "<name>.ubound": the largest value.
  std::int32_t upperBound = 0;
  /// "<name>.precision": decimal places kept.
  std::int32_t precision = 0;
  /// "<name>.dimension": number of variables.
  std::int32_t dimension = 0;

 private:
  /// Writes the reason to standard error when the bounds, precision or dimension admit no coding.
  bool parametersUsable(std::ostream& errors) const;
  double scale() const;    ///< 10^precision
  double maxCode() const;  ///< 2^bitsPerVariable - 1
  /// Sets variable i from a raw fraction r in [0, 1).
  void drawVariable(std::size_t i, double r, std::ostream* trace);
  std::int32_t codeOf(double real) const;
  /// Sets variable i to the code's bits, the most significant first.
  void encode(std::size_t i, std::int32_t code);
  void writeValues(XmlElement& element, std::string (*format)(double)) const;
};

/// One cut for all variables, then one side draw per variable; decodes the child.
class BinaryCrsOnePoint : public CrossoverOp {
 public:
  BinaryCrsOnePoint() : CrossoverOp("onepoint") {}
  /// Makes the child from the parents; always true.
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override;
};

/// Flips one bit: draws the position, then the variable; decodes the genotype.
class BinaryMutSimple : public MutationOp {
 public:
  BinaryMutSimple() : MutationOp("simple") {}
  /// Changes the genotype; always true.
  bool mutate(const GenotypeP& genotype) override;
};

}  // namespace vendil
