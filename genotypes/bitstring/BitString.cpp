/*
 * Provides the BitString genotype, which takes its size on construction, can duplicate itself and
 * hands out new crossover and mutation operators on each request.
 */
#include "genotypes/bitstring/BitString.h"

namespace vendil {

// In size(size) the outer name is the member and the inner one the parameter.
BitString::BitString(std::uint32_t size) : size(size) { name = "BitString"; }

bool BitString::initialize(const StateP&) { return true; }

GenotypeP BitString::copy() const { return std::make_shared<BitString>(*this); }

std::vector<CrossoverOpP> BitString::crossoverOperators() { return {std::make_shared<BitStringCrsOnePoint>()}; }

std::vector<MutationOpP> BitString::mutationOperators() { return {std::make_shared<BitStringMutSimple>()}; }

void BitString::declareParameters(const StateP&) {}

void BitString::write(XmlElement&) const {}

bool BitStringCrsOnePoint::mate(GenotypeP, GenotypeP, GenotypeP) { return true; }

bool BitStringMutSimple::mutate(GenotypeP) { return true; }

void mixAtCut(const std::vector<bool>&, const std::vector<bool>&, std::vector<bool>&, std::size_t, std::int32_t) {}

}  // namespace vendil
