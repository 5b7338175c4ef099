/*
 * Gives a genotype kind its defaults for the optional parts of the contract. Exact writing
 * forwards to the virtual write, so a kind that overrides write alone produces the same element
 * from both.
 */
#include <vendil/genotypes/Genotype.h>

#include <vendil/framework/MemoryBudget.h>

namespace vendil {

void Genotype::declareParameters(const StateP&) {}

void Genotype::spareHook() {}

void Genotype::write(XmlElement&) const {}

void Genotype::writeExact(XmlElement& element) const { write(element); }

bool Genotype::read(const XmlElement&) { return false; }

std::int32_t Genotype::spareQuery() { return 0; }

std::uint64_t Genotype::estimateBytes(const StateP&, std::string* setting) const {
  setting->clear();
  return genotypeObjectBytes;
}

std::uint64_t Genotype::estimateTextBytes(const StateP& state) const {
  std::string unused;
  return estimateBytes(state, &unused);
}

}  // namespace vendil
