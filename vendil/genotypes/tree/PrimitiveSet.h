#pragma once
/// @file
/// The functions and terminals that the trees of one genotype index may use.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/genotypes/tree/Primitive.h>

namespace vendil {

/// The functions and terminals a tree of one genotype index is built from.
class PrimitiveSet {
 public:
  /// Fills knownFunctions with one object of each catalogue function.
  PrimitiveSet();
  /// Adds a function to the function set.
  void appendFunction(const PrimitiveP& function);
  /// Adds a terminal to the terminal set.
  void appendTerminal(const TerminalP& terminal);
  /// Each draws one integer from the context's source to pick an entry of its list.
  PrimitiveP randomFunction();
  /// A terminal drawn at random.
  TerminalP randomTerminal();
  /// A function or terminal drawn at random.
  PrimitiveP randomPrimitive();
  /// Entries of the function set.
  std::size_t functionCount() const { return functionSet.size(); }
  /// Entries of the terminal set.
  std::size_t terminalCount() const { return terminalSet.size(); }

  /// The terminals, in the order added.
  std::vector<TerminalP> terminalSet;
  /// The catalogue functions by name.
  std::map<std::string, PrimitiveP> knownFunctions;
  /// The context, for random draws. Not owned: the context owns the trees that own this set.
  State* state = nullptr;
  std::vector<PrimitiveP> functionSet;  ///< repeats allowed
  std::vector<PrimitiveP> primitives;   ///< functions and terminals in the order added
};

/// Shared ownership of a PrimitiveSet.
using PrimitiveSetP = std::shared_ptr<PrimitiveSet>;

}  // namespace vendil
