// How fast the melody run goes through the framework, measured against a minimal loop that makes
// the same draws on flat arrays; what a formatted but discarded trace costs; and the resident
// memory one individual takes. Run by hand from a Release build:
//   bench_evolution            speed and trace cost
//   bench_evolution --memory   resident memory per individual (a process of its own, so the other
//                              measurements do not leave their pages behind)
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include "melody/Composer.h"
#include "melody/NoteVector.h"
#include "melody/NoteVectorEval.h"

namespace {

constexpr std::uint32_t length = tavrel::melodyLength;
constexpr std::int32_t lastNote = static_cast<std::int32_t>(length) - 1;

// The framework's run with nothing in between: the same algorithm on one array of notes and one
// of fitness values, with the same generator drawing in the same order, so both give one result.
class MinimalRun {
 public:
  MinimalRun(std::uint32_t population, double mutationProbability, std::int32_t seed)
      : population_(population),
        mutationProbability_(mutationProbability),
        random_(seed),
        notes_(std::size_t{population} * length),
        fitness_(population) {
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
    notes[0] = tavrel::chordNotes[static_cast<std::size_t>(random_.drawInteger(0, 3))];
    notes[length - 1] = tavrel::chordNotes[static_cast<std::size_t>(random_.drawInteger(0, 3))];
    for (std::uint32_t i = 1; i + 1 < length; ++i) {
      notes[i] = static_cast<std::int8_t>(random_.drawInteger(0, 13));
    }
  }

  static double score(const std::int8_t* notes) {
    double value = 0.0;
    for (std::uint32_t i = 1; i < length; ++i) {
      const int distance = std::abs(tavrel::scalePitches[static_cast<std::size_t>(notes[i])] -
                                    tavrel::scalePitches[static_cast<std::size_t>(notes[i - 1])]);
      const std::int32_t interval = tavrel::intervalScores[static_cast<std::size_t>(distance % 12)];
      value += distance > 12 ? interval / 5 : interval;
    }
    return value;
  }

  void holdTournament() {
    const std::int32_t last = static_cast<std::int32_t>(population_) - 1;
    std::array<std::uint32_t, 3> drawn;
    for (std::uint32_t& member : drawn) {
      member = static_cast<std::uint32_t>(random_.drawInteger(0, last));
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
    const auto cut = static_cast<std::uint32_t>(random_.drawInteger(1, lastNote));
    const bool secondLeads = random_.drawInteger(0, 1) == 1;
    const std::int8_t* head = melody(secondLeads ? second : first);
    const std::int8_t* tail = melody(secondLeads ? first : second);
    std::int8_t* notes = melody(child);
    for (std::uint32_t i = 0; i < length; ++i) {
      notes[i] = i < cut ? head[i] : tail[i];
    }
    if (random_.drawUnit() <= mutationProbability_) {
      const auto position = static_cast<std::size_t>(random_.drawInteger(0, lastNote));
      const int direction = random_.drawInteger(0, 1) == 1 ? 1 : -1;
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
  vendil::SimpleRandomizer random_;
  std::vector<std::int8_t> notes_;
  std::vector<double> fitness_;
  tavrel::Melody best_;
};

// Accepts every character and keeps none: the trace is formatted in full and then dropped.
class DiscardingBuffer : public std::streambuf {
 protected:
  int overflow(int character) override { return traits_type::not_eof(character); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

struct Timed {
  double seconds;
  tavrel::Melody melody;
};

template <typename Run>
Timed timed(Run run) {
  const auto start = std::chrono::steady_clock::now();
  tavrel::Melody melody = run();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), std::move(melody)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int measureSpeed(const tavrel::ComposeSettings& settings, int rounds) {
  const double evaluations =
      static_cast<double>(settings.populationSize) * (std::max(settings.generations, 1u) + 1);
  DiscardingBuffer discard;
  std::ostream discarded(&discard);
  tavrel::ComposeSettings traced = settings;
  traced.trace = &discarded;

  std::vector<double> framework, minimal, tracing;
  bool agree = true;
  // Alternated, so that a slower spell of the shared machine falls on every kind alike.
  for (int round = 0; round < rounds; ++round) {
    const Timed f = timed([&] { return *tavrel::compose(settings); });
    const Timed m = timed([&] {
      return MinimalRun(settings.populationSize, settings.mutationProbability, settings.seed).run(settings.generations);
    });
    const Timed t = timed([&] { return *tavrel::compose(traced); });
    agree = agree && f.melody.notes == m.melody.notes && f.melody.fitness == m.melody.fitness &&
            t.melody.notes == f.melody.notes;
    framework.push_back(f.seconds);
    minimal.push_back(m.seconds);
    tracing.push_back(t.seconds);
    std::cout << "round " << round + 1 << ": framework " << f.seconds << " s, minimal loop " << m.seconds
              << " s, traced " << t.seconds << " s" << std::endl;
  }
  const double frameworkRate = evaluations / median(framework);
  const double minimalRate = evaluations / median(minimal);
  std::cout << "population " << settings.populationSize << ", " << settings.generations << " generations, "
            << evaluations << " evaluations per run (medians of " << rounds << " rounds)\n"
            << "framework, trace suppressed: " << frameworkRate << " evaluations/s\n"
            << "minimal loop:                " << minimalRate << " evaluations/s\n"
            << "framework / minimal time:    " << minimalRate / frameworkRate << " (target at most 3)\n"
            << "discarded trace / suppressed time: " << median(tracing) / median(framework) << '\n'
            << "same best melody and fitness in every run: " << (agree ? "yes" : "NO") << std::endl;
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
            << (initialised.current - before.current) * 1024.0 / count << " (target at most 400)\n"
            << "peak resident bytes per individual through " << settings.generations << " generations: "
            << (ran.peak - before.current) * 1024.0 / count << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tavrel::ComposeSettings settings;
  settings.populationSize = 1000;
  settings.generations = 200;
  settings.seed = 1;
  int rounds = 5;
  bool memory = false;
  CLI::App app{"Measures the melody run's speed, trace cost and memory.", "bench_evolution"};
  app.add_option("--population", settings.populationSize, "Population size")->capture_default_str();
  app.add_option("--generations", settings.generations, "Number of generations")->capture_default_str();
  app.add_option("--rounds", rounds, "Alternating rounds of the speed measurement")->capture_default_str();
  app.add_flag("--memory", memory,
               "Measure resident memory per individual (population 1000000 and 1 generation unless given)");
  CLI11_PARSE(app, argc, argv);
  if (memory) {
    if (app.count("--population") == 0) {
      settings.populationSize = 1000000;
    }
    if (app.count("--generations") == 0) {
      settings.generations = 1;
    }
    return measureMemory(settings);
  }
  return measureSpeed(settings, rounds);
}
