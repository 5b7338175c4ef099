// vendil: runs an evolution described by an XML configuration file, or goes on with a saved one.
#include <CLI/CLI.hpp>
#include <functional>
#include <iostream>
#include <sstream>

#include "programs/ConfiguredRun.h"
#include "programs/ProgramExit.h"
#include "programs/StandardOutput.h"
#ifdef VENDIL_WITH_MPI
#include "programs/mpi/MpiIslands.h"
#endif

namespace {

int runner(int argc, char** argv, const vendil::IslandLinkP& islands,
           const std::function<void(int)>& abandonJob) {
  CLI::App app{
      "Runs the evolution that an XML configuration file describes, scored by a built-in\n"
      "problem chosen by the parameter \"problem\" (onemax, sphere, rastrigin, regression,\n"
      "rosenbrock, ackley, griewank, schwefel; of several objectives zdt1, zdt2, zdt3, zdt4,\n"
      "zdt6, dtlz1, dtlz2, constr), or goes on with the run that a checkpoint holds.",
      "vendil"};
  app.set_version_flag("--version", "vendil " TAVREL_VERSION);
  vendil::RunOptions options;
  std::string seed;
  auto* config = app.add_option("CONFIG.xml", options.configPath, "Configuration file");
  // One value per --set, so that the configuration's path may follow it.
  auto* set = app.add_option("--set", options.settings, "Assign a configuration key after the file is read")
                  ->type_name("KEY=VALUE")
                  ->allow_extra_args(false);
  auto* seedOption =
      app.add_option("--seed", seed, "Random seed (randomizer.seed); without one, or 0, a fresh seed is drawn and printed")->type_name("S");
  app.add_flag("--quiet", options.quiet, "No trace: only the best of the run and the statistics");
  auto* strict =
      app.add_flag("--strict", options.strict,
                   "An unknown section or key, or a file cut off or stopped by a NUL byte, is an error");
  app.add_option("--stats", options.statsPath,
                 "Per-generation statistics of every deme (.csv or .jsonl; - for standard output)")
      ->type_name("FILE");
  app.add_flag("--progress", options.progress, "A progress line on standard error, when it is a terminal");
  app.add_option("--out-dir", options.outDir,
                 "Folder for the milestone, checkpoint and statistics files (created)")
      ->type_name("DIR");
  app.add_option("--checkpoint", options.checkpointPath,
                 "Save the run there on SIGINT or SIGTERM (and every N generations)")
      ->type_name("FILE");
  app.add_option("--checkpoint-every", options.checkpointEvery, "Save the run every N generations")
      ->type_name("N");
  app.add_option("--resume", options.resumePath, "Go on with the run a checkpoint holds")
      ->type_name("CHECKPOINT")
      ->excludes(config, set, seedOption, strict);
  app.add_option("--trace-dir", options.traceDir,
                 "Under mpirun: folder for the traces of islands 1, 2, ... (trace-R.txt, created)")
      ->type_name("DIR");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Every island reads the same command line: island 0 alone answers it.
    std::ostringstream unheard;
    const bool heard = !islands || islands->rank() == 0;
    const int code = heard ? app.exit(error) : app.exit(error, unheard, unheard);
    return code == 0 ? vendil::exitSuccess : vendil::exitBadUsage;
  }
  if (app.count("--seed") != 0) {
    options.seed = seed;
  }
  options.islands = islands;
  if (islands && islands->count() > 1) {
    options.abandonJob = abandonJob;
  }
  return vendil::runConfiguration(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  vendil::bufferStandardOutput();
#ifdef VENDIL_WITH_MPI
  // Under mpirun every process is one island; started directly, the program is a single run.
  const vendil::MpiSession mpi(argc, argv);
  const vendil::IslandLinkP islands = mpi.islands();
  const std::function<void(int)> abandonJob = [&mpi](int code) { mpi.abandon(code); };
#else
  const vendil::IslandLinkP islands;
  const std::function<void(int)> abandonJob;
#endif
  return vendil::runProgram(
      "vendil", [argc, argv, &islands, &abandonJob] { return runner(argc, argv, islands, abandonJob); });
}
