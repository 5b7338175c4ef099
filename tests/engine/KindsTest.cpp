// The tables of kinds: the library's own, and a host's kind named by a configuration file.
#include <vendil/engine/Kinds.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vendil/algorithms/Algorithm.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

#include "support/Host.h"
#include "support/TempFile.h"

namespace vendil {
namespace {

using testsupport::Counter;
using testsupport::Host;

TEST(Kinds, TheLibraryFillsTheTablesInItsOwnOrder) {
  EXPECT_EQ(genotypeKinds().names(), (std::vector<std::string>{"BitString", "Binary", "Tree", "FloatingPoint"}));
  EXPECT_EQ(algorithmKinds().names(), (std::vector<std::string>{"SteadyStateTournament", "RouletteWheel", "GenerationalGA", "NSGA2"}));
  EXPECT_EQ(operatorKinds().names(),
            (std::vector<std::string>{"TermMaxGenOp", "TermMaxTimeOp", "TermFitnessValOp"}));
  EXPECT_EQ(algorithmKinds().make("RouletteWheel")->name, "RouletteWheel");
  EXPECT_EQ(genotypeKinds().make("Permutation"), nullptr);
}

TEST(Kinds, ATakenNameIsRefused) {
  KindTable<Genotype> table;
  EXPECT_TRUE(table.add("Counter", [] { return std::make_shared<Counter>(); }));
  EXPECT_FALSE(table.add("Counter", [] { return nullptr; }));
  EXPECT_NE(table.make("Counter"), nullptr);
}

// A genotype kind of the host's own, chosen and set by a configuration file like a library kind; the
// kind belongs to the context it was added to, and to no other.
TEST(Kinds, AHostsGenotypeKindIsNamedByTheConfiguration) {
  struct Sized : Counter {
    Sized() { name = "Sized"; }
    void declareParameters(const StateP& state) override {
      state->registry()->declare(name + ".size", std::uint32_t{1}, genotypeIndex);
    }
    bool initialize(const StateP& state) override {
      size = state->registry()->get<std::uint32_t>(name + ".size", genotypeIndex);
      return Counter::initialize(state);
    }
    GenotypeP copy() const override { return std::make_shared<Sized>(*this); }
    std::uint32_t size = 0;
  };
  const testsupport::TempFile file(
      "kind.xml",
      testsupport::configuration("<Genotype><Sized><Entry key=\"size\">7</Entry></Sized></Genotype>"));
  Host host(3, 1, false);
  host.state->kinds().genotypes.add("Sized", [] { return std::make_shared<Sized>(); });
  ASSERT_TRUE(host.initialize(file.path()));
  ASSERT_TRUE(host.state->run());
  const auto& genotype = static_cast<const Sized&>(*host.state->population()->front()->at(0)->front());
  EXPECT_EQ(genotype.size, 7u);
  EXPECT_FALSE(genotypeKinds().contains("Sized"));
  EXPECT_FALSE(State::create()->kinds().genotypes.contains("Sized"));
}

}  // namespace
}  // namespace vendil
