#include <vendil/engine/MemoryCheck.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>

namespace vendil {

namespace {

/// At a write's peak each individual's text is held three times: in the element tree, in the
/// rendered text and in the file's bytes.
constexpr std::uint64_t textCopies = 3;

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  return a > most - b ? most : a + b;
}

}  // namespace

std::uint64_t textFormBytes(const StateP& state, const std::vector<GenotypeP>& genotypes,
                            std::uint64_t individuals) {
  std::uint64_t perIndividual = 0;
  for (const GenotypeP& genotype : genotypes) {
    perIndividual = saturatingSum(perIndividual, genotype->estimateTextBytes(state));
  }
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t copies = perIndividual > most / textCopies ? most : perIndividual * textCopies;
  // populationBytes counts one individual beside the deme: the hall of fame's.
  return individuals == 0 ? 0 : populationBytes(1, individuals - 1, copies);
}

bool populationFitsInMemory(const StateP& state, const std::vector<GenotypeP>& genotypes) {
  const std::uint64_t usable = usableMemory();
  const auto refuse = [&state, usable](const std::string& setting, std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    state->errors() << "Error: " << setting << " needs about " << bytes / mebibyte
                    << " MiB of memory, more than the " << usable / mebibyte << " MiB this process may use"
                    << std::endl;
    return false;
  };
  std::uint64_t perIndividual = individualOverheadBytes;
  std::string largestText;  // the setting of the genotype whose text is the longest
  std::uint64_t longestText = 0;
  for (const GenotypeP& genotype : genotypes) {
    std::string setting;
    const std::uint64_t bytes = genotype->estimateBytes(state, &setting);
    if (bytes > usable) {
      return refuse(setting, bytes);
    }
    perIndividual += bytes;
    if (genotype->estimateTextBytes(state) >= longestText) {
      longestText = genotype->estimateTextBytes(state);
      largestText = setting;
    }
  }
  const Registry& registry = *state->registry();
  const auto demes = registry.get<std::uint32_t>("population.demes");
  const auto size = registry.get<std::uint32_t>("population.size");
  const std::uint64_t bytes = populationBytes(demes, size, perIndividual);
  // A milestone writes the first deme and the hall of fame; the end of a run, the best individual.
  const std::uint64_t written = registry.isAssigned("milestone.filename") ? std::uint64_t{size} + 1 : 1;
  const std::uint64_t withText = saturatingSum(bytes, textFormBytes(state, genotypes, written));
  if (withText <= usable) {
    return true;
  }
  // The larger of the two counts is the one to blame, or the genotype whose text tips the balance.
  const std::string population =
      size >= demes ? "population.size " + std::to_string(size) : "population.demes " + std::to_string(demes);
  return refuse(bytes <= usable && !largestText.empty() ? largestText : population, withText);
}

}  // namespace vendil
