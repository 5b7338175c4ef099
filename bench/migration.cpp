// What one migration costs on the runner's regression problem (population 500): between two demes
// of one process, and the same with the last deme's migrants going through the text an island sends
// to the next (written, parsed and read back, as over Open MPI but without the transfer itself).
// Run by hand from a Release build: bench_migration
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <vendil/framework/IslandLink.h>
#include <vendil/framework/State.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Migration.h>
#include <vendil/population/Population.h>
#include "problems/ProblemEval.h"

namespace {

// Two islands in one: the text sent to the next island comes straight back.
class Loopback : public vendil::IslandLink {
 public:
  std::size_t rank() const override { return 0; }
  std::size_t count() const override { return 2; }
  std::string passAlongRing(const std::string& text) override { return text; }
  bool anyOf(bool flag) override { return flag; }
  std::vector<std::string> gather(const std::string& text) override { return {text}; }
};

// A prepared run of two demes of 500 whose individuals all carry their fitness.
vendil::StateP preparedRun(std::int64_t migrants, bool islands) {
  const std::string path = "bench-migration-" + std::to_string(migrants) + ".xml";
  std::ofstream(path)
      << "<Vendil><Genotype><Tree><Entry key=\"maxdepth\">6</Entry>"
         "<Entry key=\"mindepth\">2</Entry><Entry key=\"functionset\">+ - * / sin cos</Entry>"
         "<Entry key=\"terminalset\">X</Entry></Tree></Genotype><Registry>"
         "<Entry key=\"problem\">regression</Entry><Entry key=\"population.size\">500</Entry>"
         "<Entry key=\"population.demes\">2</Entry><Entry key=\"migration.interval\">1</Entry>"
         "<Entry key=\"migration.size\">"
      << migrants << "</Entry><Entry key=\"randomizer.seed\">3</Entry></Registry></Vendil>";
  auto state = std::make_shared<vendil::State>();
  auto evaluator = std::make_shared<vendil::ProblemEval>();
  state->useTrace(nullptr);
  state->useEvaluator(evaluator);
  if (islands) {
    state->useIslands(std::make_shared<Loopback>());
  }
  const char* argv[] = {"bench", path.c_str()};
  state->initialize(2, argv);
  std::remove(path.c_str());
  for (const vendil::DemeP& deme : *state->population()) {
    for (const vendil::IndividualP& individual : *deme) {
      individual->fitness = evaluator->evaluate(individual);
    }
  }
  return state;
}

void migrate(benchmark::State& bench, bool islands) {
  const vendil::StateP state = preparedRun(bench.range(0), islands);
  vendil::Migration migration;
  migration.initialize(state);
  for (auto _ : bench) {
    migration.migrate(*state);
  }
  bench.SetLabel(std::to_string(bench.range(0)) + " migrants per deme");
}

void BM_MigrationBetweenDemes(benchmark::State& bench) { migrate(bench, false); }
void BM_MigrationThroughIslandText(benchmark::State& bench) { migrate(bench, true); }

BENCHMARK(BM_MigrationBetweenDemes)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MigrationThroughIslandText)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
