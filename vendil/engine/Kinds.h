#pragma once
/// @file
/// The process-wide tables of the kinds that a context knows by name, with the library's own kinds.
#include <vendil/framework/KindTable.h>

namespace vendil {

/// Genotype kinds a configuration file's Genotype section may name; holds BitString, Binary, Tree and
/// FloatingPoint.
KindTable<Genotype>& genotypeKinds();
/// Algorithms a configuration file's Algorithm section may name; holds SteadyStateTournament,
/// RouletteWheel, GenerationalGA and NSGA2. The context declares the parameters of every one of them.
KindTable<Algorithm>& algorithmKinds();
/// Operators that every context runs after each generation when their initialize agrees; holds the
/// termination operators "TermMaxGenOp" (which runs also when no operator agrees), "TermMaxTimeOp"
/// and "TermFitnessValOp".
KindTable<Operator>& operatorKinds();

/// The process-wide tables as one context's own copy.
KindTables copyOfKinds();

}  // namespace vendil
