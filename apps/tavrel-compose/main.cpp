// tavrel-compose: composes one melody without the window and prints the run's trace and result.
#include <CLI/CLI.hpp>
#include <iostream>

#include "programs/ComposerCommand.h"
#include "programs/StandardOutput.h"

int main(int argc, char** argv) {
  vendil::bufferStandardOutput();
  tavrel::ComposeOptions options;
  CLI::App app{"Composes a 16-note melody by evolution and prints the best one's fitness.",
               "tavrel-compose"};
  app.set_version_flag("--version", "tavrel-compose " TAVREL_VERSION);
  // Values are taken as text and checked by the library, which names the option in its message.
  app.add_option("--population", options.population, "Population size")->type_name("N")->capture_default_str();
  app.add_option("--generations", options.generations, "Number of generations")->type_name("N")->capture_default_str();
  app.add_option("--mutation", options.mutation, "Mutation probability, 0 to 1")->type_name("P")->capture_default_str();
  app.add_option("--seed", options.seed, "Random seed; 0 seeds from the clock")->type_name("S")->capture_default_str();
  app.add_flag("--quiet", options.quiet, "Print only the best melody and its fitness");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      return app.exit(error);
    }
    std::cerr << "tavrel-compose: " << error.what() << std::endl;
    return tavrel::exitBadUsage;
  }
  return tavrel::composeCommand(options, std::cout, std::cerr);
}
