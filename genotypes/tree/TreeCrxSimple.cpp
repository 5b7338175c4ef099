/*
 * Defines the crossover operator that Tree::crossoverOperators hands out.
 */
#include "genotypes/tree/TreeCrxSimple.h"

namespace vendil {

bool TreeCrxSimple::mate(GenotypeP, GenotypeP, GenotypeP) { return true; }

}  // namespace vendil
