#pragma once
// The melody run with nothing but flat arrays, written apart from the framework: the same generator,
// the same draws in the same order, the same tournament, crossover, mutation, scoring and hall of
// fame as the composer's run. Where the two agree, the framework draws in the order the run is
// defined by; its numbers are spelled out here rather than taken from the code under test.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace testsupport {

struct FlatMelody {
  std::vector<std::int8_t> notes;  // pitch indices, as the composer's melody holds them
  double fitness = 0.0;
};

namespace flat {

constexpr int noteCount = 16;
constexpr int pitches[14] = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17, 19, 20, 22};
constexpr int chord[4] = {0, 2, 4, 7};
constexpr int intervalScores[12] = {10, 5, 15, 50, 40, 30, -10, 35, 40, 45, 20, 1};

struct Generator {
  std::uint32_t state;
  int raw() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767u);
  }
  int integer(int low, int high) {
    const auto span =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1u);
    return low + static_cast<int>((raw() / 32768.0) * span);
  }
  double unit() { return raw() / 32767.0; }
};

// The 64-bit generator's draws: the top 32 bits scaled to the width (nothing drawn for one value),
// and 53 bits over 2^53 - 1.
struct Generator64 {
  std::mt19937_64 engine;
  int integer(int low, int high) {
    if (high <= low) return low;
    const std::uint64_t width = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1u;
    return low + static_cast<int>(((engine() >> 32) * width) >> 32);
  }
  double unit() { return static_cast<double>(engine() >> 11) / 9007199254740991.0; }
};

template <typename G>
void randomMelody(G& g, std::int8_t* notes) {
  notes[0] = static_cast<std::int8_t>(chord[g.integer(0, 3)]);
  notes[noteCount - 1] = static_cast<std::int8_t>(chord[g.integer(0, 3)]);
  for (int i = 1; i < noteCount - 1; ++i) notes[i] = static_cast<std::int8_t>(g.integer(0, 13));
}

struct Scores {
  int pair[14][14];
  Scores() {
    for (int a = 0; a < 14; ++a) {
      for (int b = 0; b < 14; ++b) {
        int d = pitches[a] - pitches[b];
        if (d < 0) d = -d;
        int s = intervalScores[d % 12];
        if (d > 12) s /= 5;
        pair[a][b] = s;
      }
    }
  }
  double operator()(const std::int8_t* notes) const {
    int total = 0;
    for (int i = 1; i < noteCount; ++i) total += pair[notes[i]][notes[i - 1]];
    return total;
  }
};

}  // namespace flat

// The best melody of a run of n melodies over the generations, with the mutation probability, on
// the generator given.
template <typename G>
FlatMelody flatMelodyRun(long n, long generations, double mutation, G g) {
  using flat::noteCount;
  const flat::Scores score;
  std::int8_t trial[noteCount];
  flat::randomMelody(g, trial);  // the context's trial initialisation uses up these draws
  std::vector<std::int8_t> notes(static_cast<std::size_t>(n) * noteCount);
  std::vector<double> fitness(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) flat::randomMelody(g, &notes[i * noteCount]);
  for (long i = 0; i < n; ++i) fitness[i] = score(&notes[i * noteCount]);

  std::int8_t best[noteCount] = {};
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
      const int cut = g.integer(1, noteCount - 1);
      const int bit = g.integer(0, 1);
      const std::int8_t* head = &notes[(bit == 0 ? parents[0] : parents[1]) * noteCount];
      const std::int8_t* tail = &notes[(bit == 0 ? parents[1] : parents[0]) * noteCount];
      std::int8_t* child = &notes[worst * noteCount];
      for (int i = 0; i < noteCount; ++i) child[i] = i < cut ? head[i] : tail[i];
      if (g.unit() <= mutation) {
        const int position = g.integer(0, noteCount - 1);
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
      std::memcpy(best, &notes[top * noteCount], noteCount);
    }
  }
  return {std::vector<std::int8_t>(best, best + noteCount), bestFitness};
}

// The same on the simple generator with the seed.
inline FlatMelody flatMelodyRun(long n, long generations, double mutation, std::uint32_t seed) {
  return flatMelodyRun(n, generations, mutation, flat::Generator{seed});
}

}  // namespace testsupport
