// The melody run with nothing but flat arrays: the same generator, the same draws in the same
// order, the same tournament, crossover, mutation, scoring and hall of fame as the run command,
// so its result equals `tavrel-compose --quiet` for the same settings. It is the yardstick for
// the engine's speed: what the run costs when no framework stands between the draws.
//
//   limit_exact POPULATION GENERATIONS MUTATION SEED [simple|mt64]
// prints the best melody's note names and "Najbolji fitness: N", as `tavrel-compose --quiet`
// does, and the loop's own seconds on standard error. The last argument chooses the generator as
// `--generator` does: the simple one (the default) or the 64-bit one, drawn as the framework's.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kNotes = 16;
constexpr int kPitches[14] = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17, 19, 20, 22};
constexpr int kChord[4] = {0, 2, 4, 7};
constexpr int kIntervalScores[12] = {10, 5, 15, 50, 40, 30, -10, 35, 40, 45, 20, 1};
const char* const kNames[23] = {"a1", "a#1", "h1", "c1", "c#1", "d1", "d#1", "e1",
                                "f1", "f#1", "g1", "g#1", "a2", "a#2", "h2", "c2",
                                "c#2", "d2", "d#2", "e2", "f2", "f#2", "g2"};

int pairScore[14][14];

struct Generator {
  std::uint32_t state;
  int raw() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  }
  int integer(int low, int high) {
    const std::int32_t span = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u);
    return low + static_cast<int>((raw() / 32768.0) * span);
  }
  double unit() { return raw() / 32767.0; }
};

// The 64-bit generator's draws: the top 32 bits scaled to the width, and 53 bits over 2^53 - 1.
struct Generator64 {
  std::mt19937_64 engine;
  int integer(int low, int high) {
    if (high <= low) return low;  // nothing is drawn
    const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1u;
    return low + static_cast<int>(((engine() >> 32) * width) >> 32);
  }
  double unit() { return static_cast<double>(engine() >> 11) / 9007199254740991.0; }
};

template <typename G>
void randomMelody(G& g, std::int8_t* notes) {
  notes[0] = static_cast<std::int8_t>(kChord[g.integer(0, 3)]);
  notes[kNotes - 1] = static_cast<std::int8_t>(kChord[g.integer(0, 3)]);
  for (int i = 1; i < kNotes - 1; ++i) notes[i] = static_cast<std::int8_t>(g.integer(0, 13));
}

double score(const std::int8_t* notes) {
  int total = 0;
  for (int i = 1; i < kNotes; ++i) total += pairScore[notes[i]][notes[i - 1]];
  return total;
}

// The run itself, on either generator.
template <typename G>
void run(G g, long n, long generations, double mutation) {
  const auto start = std::chrono::steady_clock::now();
  std::int8_t trial[kNotes];
  randomMelody(g, trial);  // the context's trial initialisation uses up these draws
  std::vector<std::int8_t> notes(static_cast<std::size_t>(n) * kNotes);
  std::vector<double> fitness(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) randomMelody(g, &notes[i * kNotes]);
  for (long i = 0; i < n; ++i) fitness[i] = score(&notes[i * kNotes]);

  std::int8_t best[kNotes];
  double bestFitness = 0;
  bool haveBest = false;
  const int last = static_cast<int>(n - 1);
  for (long gen = 0; gen < (generations > 0 ? generations : 1); ++gen) {
    for (long step = 0; step < n; ++step) {
      int drawn[3];
      for (int k = 0; k < 3; ++k) drawn[k] = g.integer(0, last);
      int worst = drawn[0];  // the first of the lowest, in draw order
      for (int k = 1; k < 3; ++k) {
        if (fitness[worst] > fitness[drawn[k]]) worst = drawn[k];
      }
      int parents[2], p = 0;  // the first entry equal to the worst leaves the tournament
      bool removed = false;
      for (int k = 0; k < 3; ++k) {
        if (!removed && drawn[k] == worst) {
          removed = true;
        } else {
          parents[p++] = drawn[k];
        }
      }
      const int cut = g.integer(1, kNotes - 1);
      const int bit = g.integer(0, 1);
      const std::int8_t* head = &notes[(bit == 0 ? parents[0] : parents[1]) * kNotes];
      const std::int8_t* tail = &notes[(bit == 0 ? parents[1] : parents[0]) * kNotes];
      std::int8_t* child = &notes[worst * kNotes];
      for (int i = 0; i < kNotes; ++i) child[i] = i < cut ? head[i] : tail[i];
      if (g.unit() <= mutation) {
        const int position = g.integer(0, kNotes - 1);
        const int direction = g.integer(0, 1) == 1 ? 1 : -1;
        child[position] = static_cast<std::int8_t>((child[position] + direction + 13) % 13);
      }
      fitness[worst] = score(child);
    }
    long top = 0;  // the last of the highest
    for (long i = 1; i < n; ++i) {
      if (!(fitness[top] > fitness[i])) top = i;
    }
    if (!haveBest || fitness[top] > bestFitness) {
      haveBest = true;
      bestFitness = fitness[top];
      std::memcpy(best, &notes[top * kNotes], kNotes);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (int i = 0; i < kNotes; ++i) std::printf("%s ", kNames[kPitches[best[i]]]);
  std::printf("\nNajbolji fitness: %d\n", static_cast<int>(bestFitness));
  std::fprintf(stderr, "loop seconds: %.6f\n", seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && !(argc == 6 && (std::strcmp(argv[5], "simple") == 0 || std::strcmp(argv[5], "mt64") == 0))) {
    std::fprintf(stderr, "usage: %s POPULATION GENERATIONS MUTATION SEED [simple|mt64]\n", argv[0]);
    return 2;
  }
  const long n = std::atol(argv[1]);
  const long generations = std::atol(argv[2]);
  const double mutation = std::atof(argv[3]);
  const std::uint32_t seed = static_cast<std::uint32_t>(std::strtoll(argv[4], nullptr, 10));
  if (n < 1 || generations < 0) {
    std::fprintf(stderr, "need POPULATION >= 1 and GENERATIONS >= 0\n");
    return 2;
  }
  for (int a = 0; a < 14; ++a) {
    for (int b = 0; b < 14; ++b) {
      int d = kPitches[a] - kPitches[b];
      if (d < 0) d = -d;
      int s = kIntervalScores[d % 12];
      if (d > 12) s /= 5;
      pairScore[a][b] = s;
    }
  }

  if (argc == 6 && std::strcmp(argv[5], "mt64") == 0) {
    run(Generator64{std::mt19937_64(seed)}, n, generations, mutation);
  } else {
    run(Generator{seed}, n, generations, mutation);
  }
  return 0;
}
