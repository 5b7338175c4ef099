/*
 * Keeps the lists from which tree building draws its nodes. The constructor fills only the name
 * catalogue; an entry can be drawn once appended, which puts it in its own list and in primitives.
 * Draws go through state, which must be set beforehand.
 */
#include <vendil/genotypes/tree/PrimitiveSet.h>

#include <cstdint>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>

namespace vendil {

namespace {

// One draw of the context's source picks the entry.
template <typename P>
const P& pick(State& state, const std::vector<P>& list) {
  // Both bounds are inclusive, so three entries draw from 0 to 2. The list must not be empty, or
  // last becomes -1.
  const auto last = static_cast<std::int32_t>(list.size()) - 1;
  return list[static_cast<std::size_t>(state.randomizer()->drawInteger(0, last))];
}

}  // namespace

PrimitiveSet::PrimitiveSet() {
  for (PrimitiveP function :
       std::vector<PrimitiveP>{std::make_shared<Add>(), std::make_shared<Sub>(), std::make_shared<Mul>(),
                               std::make_shared<Div>(), std::make_shared<Sin>(), std::make_shared<Cos>()}) {
    knownFunctions[function->name] = function;
  }
}

void PrimitiveSet::appendFunction(const PrimitiveP& function) {
  functionSet.push_back(function);
  primitives.push_back(function);
}

void PrimitiveSet::appendTerminal(const TerminalP& terminal) {
  terminalSet.push_back(terminal);
  primitives.push_back(terminal);
}

PrimitiveP PrimitiveSet::randomFunction() { return pick(*state, functionSet); }

TerminalP PrimitiveSet::randomTerminal() { return pick(*state, terminalSet); }

PrimitiveP PrimitiveSet::randomPrimitive() { return pick(*state, primitives); }

}  // namespace vendil
