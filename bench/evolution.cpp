// How fast the melody run goes, timed as whole processes of tavrel-compose: the quiet run against a
// flat loop that makes the same draws on plain arrays (this program itself, run with --flat-loop),
// and the traced run with its output in a file against the quiet run; and the resident memory one
// individual takes. Run by hand from a Release build:
//   bench_evolution            the two ratios, over alternating rounds
//   bench_evolution --memory   resident memory per individual (a process of its own, so the other
//                              measurements do not leave their pages behind)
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
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <vendil/framework/State.h>
#include "melody/Composer.h"
#include "melody/NoteVector.h"
#include "melody/NoteVectorEval.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

extern char** environ;

namespace {

constexpr std::uint32_t length = tavrel::melodyLength;
constexpr std::int32_t lastNote = static_cast<std::int32_t>(length) - 1;

// The run's generator written out in place, so that the yardstick pays for nothing but the arithmetic:
// the same 32-bit linear congruential steps, 15-bit draws and conversions as the framework's.
struct FlatGenerator {
  std::uint32_t state;

  std::int32_t raw() {
    state = state * 214013u + 2531011u;
    return static_cast<std::int32_t>((state >> 16) & 32767u);
  }
  std::int32_t integer(std::int32_t low, std::int32_t high) {
    const auto width =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u);
    return low + static_cast<std::int32_t>(raw() / 32768.0 * width);
  }
  double unit() { return raw() / 32767.0; }
};

// The framework's run with nothing in between: the same algorithm on one array of notes and one
// of fitness values, with the same generator drawing in the same order, so both give one result.
class FlatLoop {
 public:
  FlatLoop(std::uint32_t population, double mutationProbability, std::int32_t seed)
      : population_(population),
        mutationProbability_(mutationProbability),
        random_{static_cast<std::uint32_t>(seed)},
        notes_(std::size_t{population} * length),
        fitness_(population) {
    tabulateScores();
    std::array<std::int8_t, length> trial;
    fillRandomly(trial.data());  // the context's trial initialisation draws one melody first
    for (std::uint32_t i = 0; i < population_; ++i) {
      fillRandomly(melody(i));
    }
    for (std::uint32_t i = 0; i < population_; ++i) {
      fitness_[i] = score(melody(i));
    }
  }

  tavrel::Melody run(std::uint32_t generations) {
    // As in the context, the stop is tested after a generation, so at least one runs.
    for (std::uint32_t g = 0; g == 0 || g < generations; ++g) {
      for (std::uint32_t step = 0; step < population_; ++step) {
        holdTournament();
      }
      keepBest();
    }
    return best_;
  }

 private:
  std::int8_t* melody(std::uint32_t i) { return notes_.data() + std::size_t{i} * length; }

  void fillRandomly(std::int8_t* notes) {
    notes[0] = tavrel::chordNotes[static_cast<std::size_t>(random_.integer(0, 3))];
    notes[length - 1] = tavrel::chordNotes[static_cast<std::size_t>(random_.integer(0, 3))];
    for (std::uint32_t i = 1; i + 1 < length; ++i) {
      notes[i] = static_cast<std::int8_t>(random_.integer(0, 13));
    }
  }

  // The score of each pair of neighbouring notes, later then earlier, taken from the melody's own
  // evaluator once, so that a step only looks it up.
  void tabulateScores() {
    tavrel::NoteVectorEval evaluator;
    for (std::size_t later = 0; later < pairScores_.size(); ++later) {
      for (std::size_t earlier = 0; earlier < pairScores_.size(); ++earlier) {
        auto pair = std::make_shared<tavrel::NoteVector>(2);
        pair->notes = {static_cast<std::int8_t>(earlier), static_cast<std::int8_t>(later)};
        auto individual = std::make_shared<vendil::Individual>();
        individual->push_back(pair);
        pairScores_[later][earlier] = static_cast<std::int32_t>(evaluator.evaluate(individual)->value);
      }
    }
  }

  double score(const std::int8_t* notes) const {
    std::int32_t total = 0;
    for (std::uint32_t i = 1; i < length; ++i) {
      total += pairScores_[static_cast<std::size_t>(notes[i])][static_cast<std::size_t>(notes[i - 1])];
    }
    return total;
  }

  void holdTournament() {
    const std::int32_t last = static_cast<std::int32_t>(population_) - 1;
    std::array<std::uint32_t, 3> drawn;
    for (std::uint32_t& member : drawn) {
      member = static_cast<std::uint32_t>(random_.integer(0, last));
    }
    std::size_t worst = 0;
    for (std::size_t i = 1; i < drawn.size(); ++i) {
      if (fitness_[drawn[worst]] > fitness_[drawn[i]]) {
        worst = i;
      }
    }
    const std::uint32_t child = drawn[worst];
    const std::uint32_t first = drawn[worst == 0 ? 1 : 0];
    const std::uint32_t second = drawn[worst == 2 ? 1 : 2];
    const auto cut = static_cast<std::uint32_t>(random_.integer(1, lastNote));
    const bool secondLeads = random_.integer(0, 1) == 1;
    const std::int8_t* head = melody(secondLeads ? second : first);
    const std::int8_t* tail = melody(secondLeads ? first : second);
    std::int8_t* notes = melody(child);
    for (std::uint32_t i = 0; i < length; ++i) {
      notes[i] = i < cut ? head[i] : tail[i];
    }
    if (random_.unit() <= mutationProbability_) {
      const auto position = static_cast<std::size_t>(random_.integer(0, lastNote));
      const int direction = random_.integer(0, 1) == 1 ? 1 : -1;
      notes[position] = static_cast<std::int8_t>((notes[position] + direction + 13) % 13);
    }
    fitness_[child] = score(notes);
  }

  void keepBest() {
    std::uint32_t best = 0;
    for (std::uint32_t i = 1; i < population_; ++i) {
      if (!(fitness_[best] > fitness_[i])) {
        best = i;
      }
    }
    if (best_.notes.empty() || fitness_[best] > best_.fitness) {
      best_.notes.assign(melody(best), melody(best) + length);
      best_.fitness = fitness_[best];
    }
  }

  std::uint32_t population_;
  double mutationProbability_;
  FlatGenerator random_;
  std::array<std::array<std::int32_t, 14>, 14> pairScores_;
  std::vector<std::int8_t> notes_;
  std::vector<double> fitness_;
  tavrel::Melody best_;
};

// The flat loop's result, printed as tavrel-compose --quiet prints its own.
int runFlatLoop(const tavrel::ComposeSettings& settings) {
  const tavrel::Melody best = FlatLoop(settings.populationSize, settings.mutationProbability, settings.seed)
                                  .run(settings.generations);
  std::cout << tavrel::noteNamesText(best.notes) << '\n'
            << "Najbolji fitness: " << static_cast<int>(best.fitness) << std::endl;
  return 0;
}

// One finished process: its wall-clock and processor seconds (user and system) and its output.
struct Finished {
  double seconds = 0.0;
  double processorSeconds = 0.0;
  std::string output;
  bool succeeded = false;
};

// Runs the program with its standard output in the file, and reads the file back.
Finished runProcess(const std::vector<std::string>& arguments, const std::string& outputFile) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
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
  std::remove(outputFile.c_str());
  return finished;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Wall-clock and processor seconds of every round of one kind of run.
struct Series {
  std::vector<double> seconds;
  std::vector<double> processorSeconds;

  void add(const Finished& run) {
    seconds.push_back(run.seconds);
    processorSeconds.push_back(run.processorSeconds);
  }
};

void printRatio(const std::string& label, const Series& measured, const Series& yardstick,
                const char* target) {
  std::cout << label << median(measured.seconds) / median(yardstick.seconds) << " wall-clock, "
            << median(measured.processorSeconds) / median(yardstick.processorSeconds) << " processor time ("
            << target << ")\n";
}

std::string textOf(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::vector<std::string> composeArguments(const tavrel::ComposeSettings& settings, bool quiet) {
  std::vector<std::string> arguments = {TAVREL_COMPOSE,
                                        "--population",
                                        std::to_string(settings.populationSize),
                                        "--generations",
                                        std::to_string(settings.generations),
                                        "--mutation",
                                        textOf(settings.mutationProbability),
                                        "--seed",
                                        std::to_string(settings.seed)};
  if (quiet) {
    arguments.push_back("--quiet");
  }
  return arguments;
}

// Alternated, so that a slower spell of the shared machine falls on every kind alike. The processor
// times leave out the spells in which other programs held the cores.
int measureSpeed(const std::string& self, const tavrel::ComposeSettings& engine,
                 const tavrel::ComposeSettings& traced, int rounds) {
  const std::string outputFile = "bench_evolution." + std::to_string(getpid()) + ".out";
  std::vector<std::string> flatArguments = composeArguments(engine, false);
  flatArguments[0] = self;
  flatArguments.push_back("--flat-loop");
  Series quietRuns, flatRuns, tracedRuns, shortQuietRuns;
  bool agree = true;
  for (int round = 0; round < rounds; ++round) {
    const Finished quiet = runProcess(composeArguments(engine, true), outputFile);
    const Finished flat = runProcess(flatArguments, outputFile);
    const Finished withTrace = runProcess(composeArguments(traced, false), outputFile);
    const Finished withoutTrace = runProcess(composeArguments(traced, true), outputFile);
    agree = agree && quiet.succeeded && flat.succeeded && withTrace.succeeded && withoutTrace.succeeded &&
            quiet.output == flat.output;
    quietRuns.add(quiet);
    flatRuns.add(flat);
    tracedRuns.add(withTrace);
    shortQuietRuns.add(withoutTrace);
    std::cout << "round " << round + 1 << ": quiet " << quiet.seconds << " s, flat loop " << flat.seconds
              << " s, traced to a file " << withTrace.seconds << " s, its quiet run " << withoutTrace.seconds
              << " s" << std::endl;
  }
  std::cout << "medians of " << rounds << " rounds, whole processes\n";
  printRatio("quiet run / flat loop (population " + std::to_string(engine.populationSize) + ", " +
                 std::to_string(engine.generations) + " generations): ",
             quietRuns, flatRuns, "target at most 2");
  printRatio("traced run to a file / quiet run (" + std::to_string(traced.generations) + " generations): ",
             tracedRuns, shortQuietRuns, "target at most 3");
  std::cout << "the quiet run and the flat loop print the same melody and fitness: " << (agree ? "yes" : "NO")
            << std::endl;
  return agree ? 0 : 1;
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
  std::cout << "population " << settings.populationSize << '\n'
            << "resident bytes per individual after initialisation: "
            << (initialised.current - before.current) * 1024.0 / count << " (target at most 272)\n"
            << "peak resident bytes per individual through " << settings.generations
            << " generations: " << (ran.peak - before.current) * 1024.0 / count << " (target at most 345)"
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's settings; the traced run differs only in its generation count.
  tavrel::ComposeSettings settings;
  settings.populationSize = 1000;
  settings.generations = 2000;
  settings.mutationProbability = 0.3;
  settings.seed = 1;
  std::uint32_t tracedGenerations = 100;
  int rounds = 5;
  bool memory = false;
  bool flatLoop = false;
  CLI::App app{"Measures the melody run's speed, trace cost and memory.", "bench_evolution"};
  app.add_option("--population", settings.populationSize, "Population size")->capture_default_str();
  app.add_option("--generations", settings.generations, "Number of generations")->capture_default_str();
  app.add_option("--mutation", settings.mutationProbability, "Mutation probability")->capture_default_str();
  app.add_option("--seed", settings.seed, "Random seed")->capture_default_str();
  app.add_option("--traced-generations", tracedGenerations,
                 "Generations of the traced run and its quiet twin")
      ->capture_default_str();
  app.add_option("--rounds", rounds, "Alternating rounds of the speed measurement")->capture_default_str();
  app.add_flag("--flat-loop", flatLoop,
               "Run the flat loop and print its result as tavrel-compose --quiet does");
  app.add_flag("--memory", memory,
               "Measure resident memory per individual (population 1000000 and 1 generation unless given)");
  CLI11_PARSE(app, argc, argv);
  if (flatLoop) {
    return runFlatLoop(settings);
  }
  if (memory) {
    if (app.count("--population") == 0) {
      settings.populationSize = 1000000;
    }
    if (app.count("--generations") == 0) {
      settings.generations = 1;
    }
    return measureMemory(settings);
  }
  tavrel::ComposeSettings traced = settings;
  traced.generations = tracedGenerations;
  // This very program runs the flat loop, as a process of its own like the composer.
  std::array<char, 4096> self{};
  if (readlink("/proc/self/exe", self.data(), self.size() - 1) <= 0) {
    std::cerr << "bench_evolution: cannot find its own program file" << std::endl;
    return 1;
  }
  return measureSpeed(self.data(), settings, traced, rounds);
}
