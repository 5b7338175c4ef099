/*
 * Estimates the population's size before it is made and refuses it, with one line on the state's
 * error stream, if it exceeds the memory budget. Each genotype is weighed alone first, then the
 * sum for one individual is scaled by the population's two counts.
 */
#include <vendil/engine/MemoryCheck.h>

#include <cstdint>
#include <ostream>
#include <string>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>

namespace vendil {

bool populationFitsInMemory(const StateP& state, const std::vector<GenotypeP>& genotypes) {
  const std::uint64_t usable = usableMemory();
  const auto refuse = [&state, usable](const std::string& setting, std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    // Whole mebibytes are rounded down, so 1572864 bytes are told as 1 MiB.
    state->errors() << "Error: " << setting << " needs about " << bytes / mebibyte
                    << " MiB of memory, more than the " << usable / mebibyte << " MiB this process may use"
                    << std::endl;
    return false;
  };
  std::uint64_t perIndividual = individualOverheadBytes;
  for (const GenotypeP& genotype : genotypes) {
    std::string setting;
    const std::uint64_t bytes = genotype->estimateBytes(state, &setting);
    // A genotype too large by itself is blamed on its own setting, not on the population's; an
    // estimate equal to the budget passes.
    if (bytes > usable) {
      return refuse(setting, bytes);
    }
    perIndividual += bytes;
  }
  const auto demes = state->registry()->get<std::uint32_t>("population.demes");
  const auto size = state->registry()->get<std::uint32_t>("population.size");
  const std::uint64_t bytes = populationBytes(demes, size, perIndividual);
  if (bytes <= usable) {
    return true;
  }
  // The larger of the two counts is the one to blame.
  return refuse(
      size >= demes ? "population.size " + std::to_string(size) : "population.demes " + std::to_string(demes),
      bytes);
}

}  // namespace vendil
