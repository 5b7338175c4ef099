#pragma once
// Scores a melody as a musician hears it: motion by step, leaps that turn back, a singable range
// with one arch, a close on the tonic, no mechanical repetition, and bar 3 answering bar 1. Each
// feature is a small measure with its weight in one table; docs/melodic-evaluator.md gives the
// reasoning and sources for each.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vendil/framework/Operator.h>
#include "melody/Key.h"

namespace tavrel {

class NoteVector;
class RhythmicMelody;

// Pitches and interval sizes in semitones within two octaves less a semitone: 0..23 in every mode.
constexpr std::size_t pitchKinds = 24;

// How often each of a melody's kinds of value (pitches or interval sizes) occurs, sorted from the
// most frequent down, and kept sorted as each value is counted: the rank-frequency slope reads
// them in that order.
struct RankedCounts {
  std::array<int, pitchKinds> byRank{};  // zero beyond the kinds that occur
  // By count, how many kinds occur at least that often; index 1 is the number of kinds that occur.
  // Longer than the highest count may need.
  std::vector<int> atLeast;

  // Clears the counts, with room for counts up to the total.
  void start(std::size_t total);
  // Counts one more of a kind that occurred that often before.
  void countOneMore(int before) {
    ++byRank[static_cast<std::size_t>(atLeast[static_cast<std::size_t>(before) + 1]++)];
  }
  // How many kinds occur.
  int kinds() const { return atLeast[1]; }
};

// A melody's notes in time: their lengths and the note heard at each eighth.
struct MelodyTiming {
  std::vector<std::int8_t> lengths;  // in eighths; a quarter each for a melody without rhythm
  std::size_t eighths = 0;           // how long the melody lasts
  // By eighth from the start, the position of the note sounding; room beyond the last eighth.
  std::vector<std::uint32_t> heard;

  // Refills the timing for that many notes of those lengths (none or too few: quarters from there
  // on), keeping its storage.
  void assign(const std::vector<std::int8_t>& noteLengths, std::size_t count);
  // Whether these are the timing of that many notes of those lengths.
  bool holds(const std::vector<std::int8_t>& noteLengths, std::size_t count) const;
};

// A melody as the features see it: its note indices and its timing, with what the features read of
// its pitches and intervals, counted once.
struct MelodyLine {
  // Scale indices 0..13 (index mod 7 is the scale degree, 0 the tonic): the melody's own, read
  // where they are rather than copied, so they must outlive the line's use.
  const std::vector<std::int8_t>* notes = nullptr;
  // The notes' timing: the line's own, or one kept elsewhere for the melody's rhythm, which must
  // then outlive the line's use.
  const MelodyTiming* timing = nullptr;
  MelodyTiming ownTiming;  // the timing of a melody whose lengths are given with its notes
  bool rhythm = false;  // whether the lengths are the melody's own, to be scored
  std::array<int, pitchKinds> intervalCounts{};  // how often each interval size occurs, up or down
  RankedCounts pitchRanks;     // how often the pitches occur, from the most frequent down
  RankedCounts intervalRanks;  // the same of the interval sizes
  int gaps = 0;          // leaps not answered by a step back, and pairs of leaps one way
  int longRuns = 0;      // intervals beyond the third in a row of one and the same
  int alternations = 0;  // places where two notes alternate: A B A B
  // Pitches in semitones above the lowest tonic, and intervals from one note's pitch to the next.
  int first = 0;         // the first note's pitch
  int last = 0;          // the last note's pitch
  int lastMotion = 0;    // the last interval; 0 for a melody of fewer than two notes
  int low = 0;           // the lowest pitch
  int high = 0;          // the highest pitch
  std::size_t peak = 0;  // the position of the first highest note

  // Refills the line from note indices, their lengths (none: quarters, and no rhythm to score) and
  // the pitch of each index, keeping its storage; the notes stay where they are.
  void assign(const std::vector<std::int8_t>& noteIndices, const std::vector<std::int8_t>& noteLengths,
              const std::array<std::int8_t, 14>& indexPitches);
  // Refills the line from note indices with lengths to score, in the timing given, which stays
  // where it is.
  void assign(const std::vector<std::int8_t>& noteIndices, const MelodyTiming& noteTiming,
              const std::array<std::int8_t, 14>& indexPitches);

 private:
  // Counts what the features read of the notes' pitches and intervals.
  void tally(const std::array<std::int8_t, 14>& indexPitches);
};

// One feature: its measure of a melody and the weight the score gives it.
struct MelodicFeature {
  const char* name;
  double weight;
  double (*measure)(const MelodyLine& line);
};

// The features in the order the breakdown lists them.
const std::vector<MelodicFeature>& melodicFeatures();
// The features of a melody's rhythm, listed after the others for melodies with lengths.
const std::vector<MelodicFeature>& rhythmFeatures();

// The measure and the weighted contribution of one feature for one melody.
struct FeatureScore {
  const MelodicFeature* feature;
  double value;
  double contribution;  // weight × value
};

// Every feature's part of the score; the score is the sum of the contributions. Lengths (in eighths,
// one per note) add the rhythm features; without them every note is a quarter.
std::vector<FeatureScore> melodicBreakdown(const std::vector<std::int8_t>& notes, const Key& key = Key{},
                                           const std::vector<std::int8_t>& lengths = {});
double melodicScore(const std::vector<std::int8_t>& notes, const Key& key = Key{},
                    const std::vector<std::int8_t>& lengths = {});

class MelodicEval : public vendil::EvaluateOp {
 public:
  // Melodies in that key: its mode gives the intervals, its tonic is index 0. With rhythm, genotype 0
  // is a RhythmicMelody and its lengths are scored too.
  explicit MelodicEval(const Key& key = Key{}, bool rhythm = false);
  // A FitnessMax holding the melodic score of the melody in genotype 0.
  vendil::FitnessP evaluate(const vendil::IndividualP& individual) override;
  // Writes that score into the individual's own FitnessMax when no one else holds it; false otherwise.
  bool evaluateInPlace(vendil::Individual& individual) override;
  // An evaluator of its own for another thread, since each refills its line.
  vendil::EvaluateOpP threadCopy() const override;

 private:
  // A melody as the memory knows it: a byte per note, its length in the high half and its index in
  // the low (so never zero, lengths being 1 to 8), then zeros; four words to hash and compare. A
  // melody with lengths gives its bar words (RhythmicMelody::barWords), a byte per eighth.
  static constexpr std::size_t keyNotes = 32;
  using MelodyKey = std::array<std::uint64_t, keyNotes / sizeof(std::uint64_t)>;
  // The key of a melody without lengths of 1 to 32 notes; none for others, which are measured every
  // time.
  static std::optional<MelodyKey> keyOf(const std::vector<std::int8_t>& notes);

  // A melody scored lately and its score: a converging population breeds the same melodies again
  // and again, and a melody's score depends on nothing else. An empty slot's key is all zeros.
  struct Remembered {
    MelodyKey key{};
    double score = 0.0;
  };
  static constexpr int rememberedBits = 11;
  static constexpr std::size_t rememberedSlots = std::size_t{1} << rememberedBits;

  // The rhythm features' contributions for the bars' patterns scored lately: they read nothing but
  // the lengths, which the patterns make, and a population sounds each of its rhythms in many
  // melodies. The patterns are a byte per bar, held as one word; an empty slot's are all ones,
  // which no pattern number is.
  using PatternsKey = std::uint32_t;
  static constexpr PatternsKey noPatterns = ~PatternsKey{0};
  struct RememberedRhythm {
    PatternsKey patterns = noPatterns;
    MelodyTiming timing;                // of the notes the patterns start
    std::vector<double> contributions;  // empty until measured
  };
  static constexpr int rememberedRhythmBits = 10;
  static constexpr std::size_t rememberedRhythmSlots = std::size_t{1} << rememberedRhythmBits;

  // The score of the melody in genotype 0, remembered or measured.
  double melodyScore(const vendil::Individual& individual);
  // The score remembered for the melody's key, or measured and remembered now.
  double recalled(const MelodyKey& key, NoteVector& melody);
  // The score of a melody measured afresh.
  double measured(NoteVector& melody);
  // The score of a melody with lengths measured afresh, sounded first, its rhythm's timing and
  // contributions remembered.
  double measuredWithLengths(RhythmicMelody& melody);

  std::array<std::int8_t, 14> pitches_;  // of each note index in the key
  bool rhythm_;
  MelodyLine line_;  // reused from one melody to the next, so that scoring allocates nothing
  std::vector<Remembered> remembered_;       // by a hash of the key, made on first use
  std::vector<RememberedRhythm> rhythms_;    // by a hash of the patterns, made on first use
};

}  // namespace tavrel
