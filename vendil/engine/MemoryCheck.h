#pragma once
/// @file
/// The check, before a run makes its population, that the population fits in the memory the process
/// may use, with the text its milestones and report write of it.
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// Whether population.demes times population.size individuals carrying the genotypes fit in the memory
/// the process may use, together with the text written of them: the first deme and the hall of fame
/// when milestones are on, the best individual's report otherwise. False, after one line naming the
/// setting to blame, when they would not. Made before even a trial genotype exists, since one of them
/// alone may be too large.
bool populationFitsInMemory(const StateP& state, const std::vector<GenotypeP>& genotypes);

/// Bytes that the text of that many individuals carrying the genotypes takes while a milestone or a
/// checkpoint is written (the element tree, the rendered text and the file's bytes at once); saturates
/// instead of overflowing.
std::uint64_t textFormBytes(const StateP& state, const std::vector<GenotypeP>& genotypes,
                            std::uint64_t individuals);

}  // namespace vendil
