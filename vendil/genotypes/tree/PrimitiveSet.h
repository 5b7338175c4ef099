#pragma once
// The functions and terminals that the trees of one genotype index may use.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>
#include <vendil/genotypes/tree/Primitive.h>

namespace vendil {

class PrimitiveSet {
 public:
  // Fills knownFunctions with one object of each catalogue function.
  PrimitiveSet();
  void appendFunction(const PrimitiveP& function);
  void appendTerminal(const TerminalP& terminal);
  // Each draws one integer from the context's source to pick an entry of its list.
  PrimitiveP randomFunction();
  TerminalP randomTerminal();
  PrimitiveP randomPrimitive();
  std::size_t functionCount() const { return functionSet.size(); }
  std::size_t terminalCount() const { return terminalSet.size(); }

  std::vector<TerminalP> terminalSet;
  std::map<std::string, PrimitiveP> knownFunctions;
  // The context, for random draws. Not owned: the context owns the trees that own this set.
  State* state = nullptr;
  std::vector<PrimitiveP> functionSet;  // repeats allowed
  std::vector<PrimitiveP> primitives;   // functions and terminals in the order added
};

using PrimitiveSetP = std::shared_ptr<PrimitiveSet>;

}  // namespace vendil
