#pragma once
// The genotype of a melody with note lengths: a pitch for each of the 32 eighth-note places of four
// bars of 4/4 and one rhythm pattern per bar. A note sounds at each place where its bar's pattern
// starts one and holds for the pattern's length; the pitches of the other places wait unheard until a
// pattern starts a note there. Crossover and mutation change pitches and whole patterns only, so
// every melody fills the four bars exactly.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "melody/NoteLength.h"
#include "melody/NoteVector.h"

namespace tavrel {

// A bar's note lengths in eighths, summing to a bar; each starts a note on beats 1 and 3.
using RhythmPattern = std::vector<std::int8_t>;
extern const std::vector<RhythmPattern> rhythmPatterns;

// A pattern as words with a byte per eighth of its bar: at each onset, onsets keeps the place's
// note and lengths sets the length in the high half.
struct PatternWords {
  std::uint64_t onsets = 0;   // all ones in the byte of each onset
  std::uint64_t lengths = 0;  // each note's length in the high half of its onset's byte
};
extern const std::vector<PatternWords> patternWords;  // by pattern number

// The inherited notes are the sounding ones, so that every melody evaluator reads them as it reads
// a melody without lengths; lengths holds their lengths in eighths. After crossover or mutation they
// are made only when asked for (soundIfChanged).
class RhythmicMelody : public NoteVector {
 public:
  RhythmicMelody();
  // Draws the bars' patterns, then the first and last sounding notes from the chord, then the others.
  bool initialize(const vendil::StateP& state) override;
  vendil::GenotypeP copy() const override;
  std::vector<vendil::CrossoverOpP> crossoverOperators() override;
  std::vector<vendil::MutationOpP> mutationOperators() override;
  void declareParameters(const vendil::StateP& state) override;
  std::uint64_t estimateBytes(const vendil::StateP& state, std::string* setting) const override;
  // A "RhythmicMelody" element with the bars' pattern numbers and the names of the 32 places' pitches.
  void write(vendil::XmlElement& element) const override;
  bool read(const vendil::XmlElement& element) override;

  // Remakes notes and lengths from places and patterns, after either changed.
  void sound();
  // Sounds the melody if an operator changed it since it last sounded. Crossover and mutation leave
  // that to whoever reads the notes or lengths next: most of the melodies a converging population
  // breeds are ones the evaluator remembers by their places and patterns, and nobody reads their
  // notes.
  void soundIfChanged();
  // The melody as it sounds, a word per bar and a byte per eighth: the note that starts there with
  // its length in the high half, zero where none starts. Melodies sound alike when these are equal.
  std::array<std::uint64_t, barsPerMelody> barWords() const;

  std::array<std::int8_t, eighthsPerMelody> places{};  // note indices 0..13 by eighth
  std::array<std::int8_t, barsPerMelody> patterns{};      // indices into rhythmPatterns
  std::vector<std::int8_t> lengths;                       // of the sounding notes, in eighths

 private:
  // The patterns that lengths were made from: a melody whose rhythm stayed as it was needs only
  // its notes read again from the places. None at first.
  std::array<std::int8_t, barsPerMelody> soundedPatterns_;
  bool changed_ = false;  // by an operator since the melody last sounded

  friend class RhythmicMelodyCrossover;
  friend class RhythmicMelodyMutation;
};

// One cut at an eighth: the places before it and the bars that end by it from one parent, the rest
// from the other.
class RhythmicMelodyCrossover : public vendil::CrossoverOp {
 public:
  bool mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
            const vendil::GenotypeP& child) override;
};

// Either gives one bar another pattern or steps one sounding note up or down the scale.
class RhythmicMelodyMutation : public vendil::MutationOp {
 public:
  bool mutate(const vendil::GenotypeP& genotype) override;
};

// Inline, as it runs for every melody the evaluator is asked for: the call would cost a good part
// of what it does.
inline std::array<std::uint64_t, barsPerMelody> RhythmicMelody::barWords() const {
  std::array<std::uint64_t, barsPerMelody> words;
  // Unrolled: it runs for every melody scored, and the loop's own counting would cost as much.
#pragma GCC unroll 4
  for (std::size_t bar = 0; bar < words.size(); ++bar) {
    const PatternWords& pattern = patternWords[static_cast<std::size_t>(patterns[bar])];
    std::uint64_t barPlaces = 0;
    std::memcpy(&barPlaces, places.data() + bar * eighthsPerBar, eighthsPerBar);
    words[bar] = (barPlaces & pattern.onsets) | pattern.lengths;
  }
  return words;
}

}  // namespace tavrel
