#include <vendil/genotypes/Genotype.h>

namespace vendil {

void Genotype::declareParameters(const StateP&) {}

void Genotype::spareHook() {}

void Genotype::write(XmlElement&) const {}

std::int32_t Genotype::spareQuery() { return 0; }

}  // namespace vendil
