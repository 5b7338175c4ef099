/*
 * Keeps one table for each family of components, pairing names with factories, and hands out
 * copies of all three. Each table is a local static filled by a lambda on the first call, so it is
 * ready even when another file's static initialiser asks for it, and the language lets only one
 * thread do that filling. The accessors return references, so kinds can be added to the tables
 * themselves.
 */
#include <vendil/engine/Kinds.h>

#include <vendil/algorithms/GenerationalGA.h>
#include <vendil/algorithms/NSGA2.h>
#include <vendil/algorithms/RouletteWheel.h>
#include <vendil/algorithms/SteadyStateTournament.h>
#include <vendil/engine/TermFitnessValOp.h>
#include <vendil/framework/TermMaxGenOp.h>
#include <vendil/framework/TermMaxTimeOp.h>
#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>
#include <vendil/genotypes/tree/Tree.h>

namespace vendil {

// A context makes its components in table order, so the library's own kinds keep the order in
// which contexts have always made them.

KindTable<Genotype>& genotypeKinds() {
  static KindTable<Genotype> table = [] {
    KindTable<Genotype> kinds;
    // Each call of a factory makes a new object, so the table itself holds no component.
    kinds.add("BitString", [] { return std::make_shared<BitString>(0); });
    kinds.add("Binary", [] { return std::make_shared<Binary>(); });
    kinds.add("Tree", [] { return std::make_shared<Tree>(); });
    kinds.add("FloatingPoint", [] { return std::make_shared<FloatingPoint>(); });
    return kinds;
  }();
  return table;
}

KindTable<Algorithm>& algorithmKinds() {
  static KindTable<Algorithm> table = [] {
    KindTable<Algorithm> kinds;
    kinds.add("SteadyStateTournament", [] { return std::make_shared<SteadyStateTournament>(); });
    kinds.add("RouletteWheel", [] { return std::make_shared<RouletteWheel>(); });
    kinds.add("GenerationalGA", [] { return std::make_shared<GenerationalGA>(); });
    kinds.add("NSGA2", [] { return std::make_shared<NSGA2>(); });
    return kinds;
  }();
  return table;
}

KindTable<Operator>& operatorKinds() {
  static KindTable<Operator> table = [] {
    KindTable<Operator> kinds;
    kinds.add("TermMaxGenOp", [] { return std::make_shared<TermMaxGenOp>(); });
    kinds.add("TermMaxTimeOp", [] { return std::make_shared<TermMaxTimeOp>(); });
    kinds.add("TermFitnessValOp", [] { return std::make_shared<TermFitnessValOp>(); });
    return kinds;
  }();
  return table;
}

// A kind added after this call is missing from the copy, so it has to be added before a context
// takes one.
KindTables copyOfKinds() { return KindTables{genotypeKinds(), algorithmKinds(), operatorKinds()}; }

}  // namespace vendil
