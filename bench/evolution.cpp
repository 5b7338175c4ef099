// How fast the programs go, timed as whole processes in alternated rounds, so that a slower spell of
// the shared machine falls on every kind of run alike:
//   - the composer's start-up against the runner's (both asked for --version: loading, nothing else);
//   - the quiet composer against the flat loop (bench_limit_exact: the same draws on plain arrays) at
//     four sizes, the largest with the 64-bit generator on both sides;
//   - the composer's trace written to a file against its quiet run, tracing the whole run;
//   - OneMax on 64000 bits in the runner, against another build's runner when one is given;
//   - a roulette-wheel generation per individual at a small and an eight times larger population;
//   - the resident memory of one melody individual (in a process of its own).
// Every pair of runs is first run once and its results compared; nothing is timed if they differ.
// Run by hand from a Release build:
//   bench_evolution [--rounds N] [--quick] [--runner-before PATH]
//   bench_evolution --memory [--population N] [--generations N]
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <vendil/framework/State.h>
#include "melody/Composer.h"

extern char** environ;

namespace {

using Arguments = std::vector<std::string>;

// One finished process: its wall-clock and processor seconds (user and system) and its output.
struct Finished {
  double seconds = 0.0;
  double processorSeconds = 0.0;
  std::string output;
  bool succeeded = false;
};

// Runs the program with its standard output in the file, and reads the file back; its standard
// error goes to a file beside it.
Finished runProcess(const Arguments& arguments, const std::string& outputFile) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Messages (the flat loop's own seconds, a warning) are kept out of the printout.
  const std::string errorFile = outputFile + ".errors";
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  Finished finished;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    finished.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    finished.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    finished.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream file(outputFile, std::ios::binary);
  finished.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  std::filesystem::remove(outputFile);
  std::filesystem::remove(errorFile);
  return finished;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The last line of an output: the composer's "Najbolji fitness: N", traced or not.
std::string lastLine(const std::string& output) {
  const std::size_t end = output.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = output.rfind('\n', end);
  return output.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// One kind of process, with the medians of its rounds.
struct Kind {
  Arguments arguments;
  std::vector<double> seconds;
  std::vector<double> processorSeconds;

  double wall() const { return median(seconds); }
  double processor() const { return median(processorSeconds); }
};

enum class Agreement { none, sameOutput, sameResult };

// Two kinds of run whose ratio is a figure, measured against a target.
struct Ratio {
  std::string label;
  std::size_t measured, yardstick;  // positions among the kinds
  Agreement agreement;
  bool wallClock;  // the figure is wall-clock time; otherwise processor time
  const char* target;
};

class Measurement {
 public:
  explicit Measurement(std::string folder) : folder_(std::move(folder)) {}

  std::size_t add(Arguments arguments) {
    kinds_.push_back({std::move(arguments), {}, {}});
    return kinds_.size() - 1;
  }
  void compare(Ratio ratio) { ratios_.push_back(std::move(ratio)); }
  const Kind& kind(std::size_t position) const { return kinds_[position]; }

  // Runs every kind once and checks that each pair gives what it must; false after naming a pair
  // that does not.
  bool check() {
    std::vector<Finished> first;
    for (const Kind& kind : kinds_) {
      first.push_back(runProcess(kind.arguments, outputFile()));
    }
    bool agree = true;
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
      if (!first[k].succeeded) {
        std::cout << "FAILED: " << commandLine(kinds_[k].arguments) << std::endl;
        agree = false;
      }
    }
    for (const Ratio& ratio : ratios_) {
      const std::string& a = first[ratio.measured].output;
      const std::string& b = first[ratio.yardstick].output;
      const bool same = ratio.agreement == Agreement::none || (ratio.agreement == Agreement::sameOutput && a == b) ||
                        (ratio.agreement == Agreement::sameResult && !a.empty() && lastLine(a) == lastLine(b));
      if (!same) {
        std::cout << "DIFFERENT RESULTS: " << ratio.label << ":\n  " << lastLine(a) << "\n  " << lastLine(b)
                  << std::endl;
        agree = false;
      }
    }
    return agree;
  }

  // Every kind once a round, in turn.
  void time(int rounds) {
    for (int round = 0; round < rounds; ++round) {
      for (Kind& kind : kinds_) {
        const Finished run = runProcess(kind.arguments, outputFile());
        kind.seconds.push_back(run.seconds);
        kind.processorSeconds.push_back(run.processorSeconds);
      }
      std::cout << "round " << round + 1 << " of " << rounds << " done" << std::endl;
    }
  }

  void printRatios() const {
    for (const Ratio& ratio : ratios_) {
      const Kind& a = kinds_[ratio.measured];
      const Kind& b = kinds_[ratio.yardstick];
      const double wall = a.wall() / b.wall();
      const double processor = a.processor() / b.processor();
      std::cout << ratio.label << ": " << (ratio.wallClock ? wall : processor) << " ("
                << (ratio.wallClock ? "wall-clock; processor " : "processor time; wall-clock ")
                << (ratio.wallClock ? processor : wall) << "; " << b.processor() << " s processor for the second)"
                << " target " << ratio.target << std::endl;
    }
  }

 private:
  std::string outputFile() const { return folder_ + "/output"; }

  static std::string commandLine(const Arguments& arguments) {
    std::string line;
    for (const std::string& argument : arguments) line += argument + ' ';
    return line;
  }

  std::string folder_;
  std::vector<Kind> kinds_;
  std::vector<Ratio> ratios_;
};

std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

Arguments composer(std::uint32_t population, std::uint32_t generations, bool quiet, bool wide = false) {
  Arguments arguments = {TAVREL_COMPOSE,           "--population", std::to_string(population),
                         "--generations",          std::to_string(generations),
                         "--mutation",             "0.3",
                         "--seed",                 "1"};
  if (quiet) arguments.push_back("--quiet");
  if (wide) arguments.insert(arguments.end(), {"--generator", "mt64"});
  return arguments;
}

Arguments flatLoop(std::uint32_t population, std::uint32_t generations, bool wide) {
  return {FLAT_LOOP, std::to_string(population), std::to_string(generations), "0.3", "1", wide ? "mt64" : "simple"};
}

// A runner configuration in the folder, scored by a built-in problem on bit strings.
std::string writeConfiguration(const std::string& path, const char* algorithm, std::uint32_t bits,
                               std::uint32_t population, std::uint32_t generations) {
  std::ofstream file(path);
  file << "<Vendil><Algorithm><" << algorithm << "/></Algorithm>"
       << "<Genotype><BitString><Entry key=\"size\">" << bits << "</Entry></BitString></Genotype>"
       << "<Registry><Entry key=\"problem\">onemax</Entry>"
       << "<Entry key=\"population.size\">" << population << "</Entry>"
       << "<Entry key=\"term.maxgen\">" << generations << "</Entry>"
       << "<Entry key=\"mutation.indprob\">0.5</Entry>"
       << "<Entry key=\"randomizer.kind\">mt64</Entry></Registry></Vendil>\n";
  return path;
}

Arguments runner(const std::string& program, const std::string& configuration) {
  return {program, configuration, "--seed", "1", "--quiet"};
}

// The processor cost of one generation per individual: the difference between a longer and a
// shorter run, so that start-up and the initial population drop out.
double perIndividual(const Kind& shorter, const Kind& longer, std::uint32_t extraGenerations,
                     std::uint32_t population) {
  return (longer.processor() - shorter.processor()) / extraGenerations / population;
}

std::string programFile() {
  std::array<char, 4096> self{};
  return readlink("/proc/self/exe", self.data(), self.size() - 1) > 0 ? self.data() : "bench_evolution";
}

struct Settings {
  int rounds = 5;
  bool quick = false;
  std::string runnerBefore;  // another build's runner, for OneMax before and after
};

int measureSpeed(const Settings& settings, const std::string& folder) {
  const std::uint32_t tenth = settings.quick ? 10 : 1;  // a quick look: a tenth of the work
  Measurement measurement(folder);
  measurement.compare({"composer start-up / runner start-up (--version)",
                       measurement.add({TAVREL_COMPOSE, "--version"}), measurement.add({VENDIL_RUNNER, "--version"}),
                       Agreement::none, false, "at most 2"});
  struct Size {
    std::uint32_t population, generations;
    bool wide;
    const char* target;
  };
  for (const Size& size : {Size{1000, 2000, false, "at most 1.5"}, Size{200, 20000, false, "at most 1.5"},
                           Size{20000, 100, false, "at most 2"}, Size{100000, 20, true, "at most 2"}}) {
    const std::uint32_t generations = std::max<std::uint32_t>(1, size.generations / tenth);
    measurement.compare({"quiet composer / flat loop, " + std::to_string(size.population) + " x " +
                             std::to_string(generations) + (size.wide ? " (mt64)" : ""),
                         measurement.add(composer(size.population, generations, true, size.wide)),
                         measurement.add(flatLoop(size.population, generations, size.wide)), Agreement::sameOutput,
                         false, size.target});
  }
  const std::uint32_t traced = 2000 / tenth;
  measurement.compare({"traced composer to a file / quiet composer, 1000 x " + std::to_string(traced),
                       measurement.add(composer(1000, traced, false)), measurement.add(composer(1000, traced, true)),
                       Agreement::sameResult, true, "at most 2"});

  const std::uint32_t oneMaxGenerations = 200 / tenth;
  const std::string oneMax = writeConfiguration(folder + "/onemax.xml", "SteadyStateTournament", 64000, 20,
                                                oneMaxGenerations);
  const std::size_t oneMaxAfter = measurement.add(runner(VENDIL_RUNNER, oneMax));
  if (!settings.runnerBefore.empty()) {
    measurement.compare({"OneMax on 64000 bits, 20 x " + std::to_string(oneMaxGenerations) + ": before / after",
                         measurement.add(runner(settings.runnerBefore, oneMax)), oneMaxAfter, Agreement::sameOutput,
                         false, "at least 20"});
  }

  // The wheel at two populations, each over a shorter and a longer run.
  const std::uint32_t small = 10000 / tenth, large = 80000 / tenth, shorter = 1, longer = 7;
  std::array<std::size_t, 4> wheel{};
  std::size_t w = 0;
  for (const std::uint32_t population : {small, large}) {
    for (const std::uint32_t generations : {shorter, longer}) {
      wheel[w] = measurement.add(runner(
          VENDIL_RUNNER, writeConfiguration(folder + "/wheel" + std::to_string(w) + ".xml", "RouletteWheel", 16,
                                            population, generations)));
      ++w;
    }
  }

  std::cout << "load average at the start: " << loadAverage() << std::endl;
  if (!measurement.check()) {
    return 1;
  }
  std::cout << "every pair gives the same result; timing" << std::endl;
  measurement.time(settings.rounds);
  std::cout << "\nmedians of " << settings.rounds << " alternated rounds, whole processes (load average at the end: "
            << loadAverage() << ")\n";
  measurement.printRatios();
  if (settings.runnerBefore.empty()) {
    std::cout << "OneMax on 64000 bits, 20 x " << oneMaxGenerations << ": "
              << measurement.kind(oneMaxAfter).processor()
              << " s processor (give --runner-before for the ratio to another build)\n";
  }
  const double smallCost = perIndividual(measurement.kind(wheel[0]), measurement.kind(wheel[1]), longer - shorter, small);
  const double largeCost = perIndividual(measurement.kind(wheel[2]), measurement.kind(wheel[3]), longer - shorter, large);
  std::cout << "roulette-wheel generation per individual, " << large << " / " << small << ": "
            << largeCost / smallCost << " (" << largeCost * 1e9 << " ns / " << smallCost * 1e9
            << " ns processor) target at most 1.2" << std::endl;

  // The memory in a process of its own, so that the other measurements leave no pages behind.
  const Finished memory = runProcess(
      {programFile(), "--memory", "--population", settings.quick ? "100000" : "1000000"}, folder + "/memory");
  std::cout << memory.output;
  return memory.succeeded ? 0 : 1;
}

// Resident kilobytes of this process now and at their peak.
struct Resident {
  long current = 0;
  long peak = 0;
};

Resident resident() {
  std::ifstream status("/proc/self/status");
  Resident result;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      result.current = std::stol(line.substr(6));
    } else if (line.rfind("VmHWM:", 0) == 0) {
      result.peak = std::stol(line.substr(6));
    }
  }
  return result;
}

int measureMemory(const tavrel::ComposeSettings& settings) {
  const double count = settings.populationSize;
  const Resident before = resident();
  const vendil::StateP state = tavrel::prepareComposition(settings);
  const Resident initialised = resident();
  state->run();
  const Resident ran = resident();
  std::cout << "melody population " << settings.populationSize << '\n'
            << "resident bytes per individual after initialisation: "
            << (initialised.current - before.current) * 1024.0 / count << " (target at most 272)\n"
            << "peak resident bytes per individual through " << settings.generations
            << " generations: " << (ran.peak - before.current) * 1024.0 / count << " (target at most 345)"
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tavrel::ComposeSettings memorySettings;
  memorySettings.populationSize = 1000000;
  memorySettings.generations = 1;
  memorySettings.mutationProbability = 0.3;
  memorySettings.seed = 1;
  Settings settings;
  bool memory = false;
  CLI::App app{"Measures the programs' speed against their yardsticks, and the melody's memory.",
               "bench_evolution"};
  app.add_option("--rounds", settings.rounds, "Alternated rounds of the speed measurement")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_flag("--quick", settings.quick, "One round with a tenth of the work, for trying");
  app.add_option("--runner-before", settings.runnerBefore, "Another build's vendil, for OneMax before and after")
      ->check(CLI::ExistingFile);
  app.add_flag("--memory", memory, "Only the resident memory per melody individual");
  app.add_option("--population", memorySettings.populationSize, "With --memory: population size")
      ->capture_default_str();
  app.add_option("--generations", memorySettings.generations, "With --memory: generations")->capture_default_str();
  CLI11_PARSE(app, argc, argv);
  if (memory) {
    return measureMemory(memorySettings);
  }
  if (settings.quick) {
    settings.rounds = 1;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "bench_evolution.XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::cerr << "bench_evolution: cannot make a temporary folder" << std::endl;
    return 1;
  }
  const int result = measureSpeed(settings, folder);
  std::filesystem::remove_all(folder);
  return result;
}
