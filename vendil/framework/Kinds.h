#pragma once
/// @file
/// The tables of the kinds that a context knows by name: the process-wide defaults, and each
/// context's own copy of them.
#include <vendil/framework/Forward.h>
#include <vendil/framework/KindTable.h>

namespace vendil {

/// Genotype kinds a configuration file's Genotype section may name; holds BitString, Binary, Tree and
/// FloatingPoint.
KindTable<Genotype>& genotypeKinds();
/// Algorithms a configuration file's Algorithm section may name; holds SteadyStateTournament,
/// RouletteWheel and NSGA2. The context declares the parameters of every one of them.
KindTable<Algorithm>& algorithmKinds();
/// Operators that every context runs after each generation when their initialize agrees; holds the
/// termination operators "TermMaxGenOp" (which runs also when no operator agrees), "TermMaxTimeOp"
/// and "TermFitnessValOp".
KindTable<Operator>& operatorKinds();

/// The three tables of one context. A context copies the process-wide tables when it is made, so
/// a host adds a kind for every context before it makes any, or for one context to its own tables
/// before initialize.
struct KindTables {
  KindTable<Genotype> genotypes;    ///< see genotypeKinds()
  KindTable<Algorithm> algorithms;  ///< see algorithmKinds()
  KindTable<Operator> operators;    ///< see operatorKinds()
};

}  // namespace vendil
