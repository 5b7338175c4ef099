// vendil: runs an evolution described by an XML configuration file.
#include <CLI/CLI.hpp>

#include "programs/ConfiguredRun.h"

int main(int argc, char** argv) {
  CLI::App app{"Runs the evolution that an XML configuration file describes, scored by a built-in\n"
               "problem chosen by the parameter \"problem\" (onemax, sphere, rastrigin, regression)."};
  std::string config;
  app.add_option("CONFIG.xml", config, "Configuration file")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : 2;
  }
  return vendil::runConfiguration(argv[0], config) ? 0 : 1;
}
