#pragma once
/// @file
/// Memory checked before it is used: what the process may still allocate, and what a population of
/// a given shape will take, so that a run too large for the machine is refused with a line instead
/// of being ended by the allocator.
#include <cstdint>

namespace vendil {

/// Bytes of one individual besides its genotypes: the individual and its fitness with their shared
/// pointers' blocks, a list entry per genotype, and its share of the per-individual lists of the
/// selection, the hall of fame and the statistics. With a 16-note melody this comes to the ~450
/// bytes measured at the peak of a tournament run (bench_evolution --memory), margin included.
constexpr std::uint64_t individualOverheadBytes = 320;
/// Bytes of a genotype object apart from its contents: the object with its shared pointer's block,
/// rounded up as the allocator rounds it.
constexpr std::uint64_t genotypeObjectBytes = 96;
/// Bytes one heap block adds to what it holds.
constexpr std::uint64_t heapBlockBytes = 16;

/// The least of: the memory the machine has available, the room left under the process's
/// address-space limit (RLIMIT_AS), and the room left under its control group's memory limit.
std::uint64_t usableMemory();

/// demes × demeSize individuals of bytesPerIndividual each, and one more for the hall of fame's copy;
/// saturates instead of overflowing.
std::uint64_t populationBytes(std::uint64_t demes, std::uint64_t demeSize, std::uint64_t bytesPerIndividual);

}  // namespace vendil
