#pragma once
// The genotype of a melody: a fixed number of note indices into two octaves of a minor scale.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <vendil/genotypes/Genotype.h>
#include "melody/Pitch.h"

namespace tavrel {

// Pitch in semitones above the lowest note, by note index 0..13.
extern const std::array<std::int8_t, 14> scalePitches;
// The note indices a melody may start and end on: the lowest note, its third, fifth and octave.
extern const std::array<std::int8_t, 4> chordNotes;
// Note names by pitch 0..22.
extern const std::array<const char*, 23> noteNames;

class NoteVector : public vendil::Genotype {
 public:
  explicit NoteVector(std::uint32_t noteCount);
  // Draws the first and last note from the chord, then the middle; false only for size 0.
  bool initialize(const vendil::StateP& state) override;
  vendil::GenotypeP copy() const override;
  std::vector<vendil::CrossoverOpP> crossoverOperators() override;
  std::vector<vendil::MutationOpP> mutationOperators() override;
  // Publishes "NoteVector.size"; the size given to the constructor stays the one used.
  void declareParameters(const vendil::StateP& state) override;
  std::uint64_t estimateBytes(const vendil::StateP& state, std::string* setting) const override;
  // A "NoteVector" element with the size and the note names.
  void write(vendil::XmlElement& element) const override;
  // Reads that element back when it holds this melody's number of notes, each a scale note's name.
  bool read(const vendil::XmlElement& element) override;

  // The size comes first so that it fills the four bytes the base leaves free after its own
  // fields: the object stays within a smaller heap block, a saving every individual carries.
  std::uint32_t size;              // fixed by the constructor
  std::vector<std::int8_t> notes;  // note indices 0..13
};

// One-point crossover: a head of one parent, the tail of the other.
class NoteVectorCrossover : public vendil::CrossoverOp {
 public:
  bool mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
            const vendil::GenotypeP& child) override;
};

// Steps one note up or down the scale, wrapping modulo 13.
class NoteVectorMutation : public vendil::MutationOp {
 public:
  bool mutate(const vendil::GenotypeP& genotype) override;
};

}  // namespace tavrel
