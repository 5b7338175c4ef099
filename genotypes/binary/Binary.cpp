/*
 * Provides the Binary genotype: its name, copies of itself, and new instances of its crossover and
 * mutation operators on each request.
 */
#include "genotypes/binary/Binary.h"

namespace vendil {

Binary::Binary() { name = "Binary"; }

bool Binary::initialize(const StateP&) { return true; }

// Builds a full Binary behind the base pointer, so what the derived class adds is copied too.
GenotypeP Binary::copy() const { return std::make_shared<Binary>(*this); }

std::vector<CrossoverOpP> Binary::crossoverOperators() { return {std::make_shared<BinaryCrsOnePoint>()}; }

std::vector<MutationOpP> Binary::mutationOperators() { return {std::make_shared<BinaryMutSimple>()}; }

void Binary::declareParameters(const StateP&) {}

void Binary::write(XmlElement&) const {}

bool Binary::decode() { return true; }

bool BinaryCrsOnePoint::mate(GenotypeP, GenotypeP, GenotypeP) { return true; }

bool BinaryMutSimple::mutate(GenotypeP) { return true; }

}  // namespace vendil
