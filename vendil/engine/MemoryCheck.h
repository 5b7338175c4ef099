#pragma once
/// @file
/// The check, before a run makes its population, that the population fits in the memory the process may use.
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// Whether population.demes times population.size individuals carrying the genotypes fit in the memory
/// the process may use; false, after one line naming the setting to blame, when they would not. Made
/// before even a trial genotype exists, since one of them alone may be too large.
bool populationFitsInMemory(const StateP& state, const std::vector<GenotypeP>& genotypes);

}  // namespace vendil
