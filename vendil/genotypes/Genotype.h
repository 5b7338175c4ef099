#pragma once
/// @file
/// The contract every genotype kind fulfils, and the interfaces of its variation operators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class XmlElement;

/// The contract every genotype kind fulfils. A kind that a configuration file names is added to
/// genotypeKinds().
class Genotype {
 public:
  virtual ~Genotype() = default;
  /// Reads the kind's parameters (keys "<name>.<part>" with genotypeIndex), sizes itself and
  /// fills itself at random. False only when the parameters make the genotype unusable.
  virtual bool initialize(const StateP& state) = 0;
  /// A new object of the same kind with the same name, genotypeIndex and contents.
  virtual GenotypeP copy() const = 0;
  /// New crossover operators for the kind; each call creates new objects.
  virtual std::vector<CrossoverOpP> crossoverOperators() = 0;
  /// New mutation operators for the kind; each call creates new objects.
  virtual std::vector<MutationOpP> mutationOperators() = 0;
  /// Declares the kind's parameters ("<name>.<part>", indexed by genotypeIndex) with defaults; the base
  /// declares none.
  virtual void declareParameters(const StateP& state);
  /// A free slot kept in the interface for a kind that needs a hook of its own; nothing calls it.
  virtual void spareHook();
  /// Makes the handle refer to a new element named after the kind; the base leaves it unchanged.
  virtual void write(XmlElement& element) const;
  /// The element of write with nothing rounded or left out, so that read restores this genotype
  /// exactly (checkpoints and migrants travel in it); the base writes what write writes.
  virtual void writeExact(XmlElement& element) const;
  /// Restores the contents from an element that write or writeExact made for this kind, within this
  /// genotype's own parameters (size, bounds, primitive set), which stay as they are. False, with
  /// nothing changed, for any other element; the base reads nothing and returns false.
  virtual bool read(const XmlElement& element);
  /// A free slot kept like spareHook; the base answers 0 and nothing asks.
  virtual std::int32_t spareQuery();
  /// Bytes one genotype of this kind takes once initialised, estimated from its parameters alone
  /// (nothing is built or drawn), so that the context can refuse a population that cannot fit before
  /// making any of it. *setting receives the parameter that sets the size with its value, as a
  /// message names it ("BitString.size 1000"), empty when none does. The base counts a small object.
  virtual std::uint64_t estimateBytes(const StateP& state, std::string* setting) const;
  /// Bits of one code the kind draws at random (Binary: bits per variable; BitString: the bits of a
  /// position); 0, the base, for kinds
  /// that draw no codes. The context warns when the simple generator's draws cannot reach them all.
  virtual std::int32_t codeBits() const { return 0; }

  /// The kind's name: the prefix of its keys and its name in a configuration file.
  std::string name;
  /// The genotype's position among the genotypes every individual carries.
  std::uint32_t genotypeIndex = 0;
};

/// Rewrites child from two parents of the same kind; child may be one of the parents.
class CrossoverOp {
 public:
  /// An operator a configuration chooses by this name ("crossover.operators = NAME"); an empty name cannot be
  /// chosen.
  explicit CrossoverOp(std::string operatorName = "") : name(std::move(operatorName)) {}
  virtual ~CrossoverOp() = default;
  /// Makes the child from the parents; false when it could not.
  virtual bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) = 0;

  /// The name a configuration chooses the operator by, unique among its genotype's crossovers.
  std::string name;

  /// The context, set by the crossover manager's initialize. Not owned: the context owns the
  /// operator, and an owning pointer back would keep every context alive for ever.
  State* state = nullptr;
};

/// Changes one genotype of the operator's own kind.
class MutationOp {
 public:
  /// An operator a configuration chooses by this name ("mutation.operators = NAME"); an empty name cannot be
  /// chosen.
  explicit MutationOp(std::string operatorName = "") : name(std::move(operatorName)) {}
  virtual ~MutationOp() = default;
  /// Changes the genotype; false when it could not.
  virtual bool mutate(const GenotypeP& genotype) = 0;
  /// The chance that a per-gene operator changes each of genes genes: geneProbability, or 1 / genes
  /// when that is 0 (one gene on average).
  double geneChance(std::size_t genes) const {
    return geneProbability > 0.0 || genes == 0 ? geneProbability : 1.0 / static_cast<double>(genes);
  }

  /// The name a configuration chooses the operator by, unique among its genotype's mutations.
  std::string name;
  State* state = nullptr;  ///< set by the mutation manager's initialize; not owned, as above
  /// "mutation.geneprob" when a configuration assigned it, else 0; set by the mutation manager's
  /// initialize and read by per-gene operators only.
  double geneProbability = 0.0;
};

}  // namespace vendil
