/*
 * Defines the mutation operator that Tree::mutationOperators hands out.
 */
#include "genotypes/tree/TreeMutSimple.h"

namespace vendil {

bool TreeMutSimple::mutate(GenotypeP) { return true; }

}  // namespace vendil
