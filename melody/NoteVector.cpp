#include "melody/NoteVector.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/xml/xmlparser.h>

namespace tavrel {

const std::array<std::int8_t, 14> scalePitches = {0, 2, 3, 5, 7, 8, 10, 12, 14, 15, 17, 19, 20, 22};
const std::array<std::int8_t, 4> chordNotes = {0, 2, 4, 7};
const std::array<const char*, 23> noteNames = {"a1",  "a#1", "h1",  "c1",  "c#1", "d1",  "d#1", "e1",
                                               "f1",  "f#1", "g1",  "g#1", "a2",  "a#2", "h2",  "c2",
                                               "c#2", "d2",  "d#2", "e2",  "f2",  "f#2", "g2"};

NoteVector::NoteVector(std::uint32_t noteCount) : size(noteCount) { name = "NoteVector"; }

bool NoteVector::initialize(const vendil::StateP& state) {
  // A melody without notes has no first and last note to put on the chord.
  if (size == 0) {
    notes.clear();
    return false;
  }
  vendil::Randomizer& random = *state->randomizer();
  notes.resize(size);
  // The two ends are drawn before the middle: a seeded run depends on this order.
  notes[0] = chordNotes[static_cast<std::size_t>(random.drawInteger(0, 3))];
  notes[size - 1] = chordNotes[static_cast<std::size_t>(random.drawInteger(0, 3))];
  for (std::uint32_t i = 1; i + 1 < size; ++i) {
    notes[i] = static_cast<std::int8_t>(random.drawInteger(0, 13));
  }
  return true;
}

vendil::GenotypeP NoteVector::copy() const { return std::make_shared<NoteVector>(*this); }

std::vector<vendil::CrossoverOpP> NoteVector::crossoverOperators() {
  return {std::make_shared<NoteVectorCrossover>()};
}

std::vector<vendil::MutationOpP> NoteVector::mutationOperators() {
  return {std::make_shared<NoteVectorMutation>()};
}

std::uint64_t NoteVector::estimateBytes(const vendil::StateP&, std::string* setting) const {
  // The size is the object's own: the registry's key only reports it.
  *setting = name + ".size " + std::to_string(size);
  return vendil::genotypeObjectBytes + vendil::heapBlockBytes + size;
}

void NoteVector::declareParameters(const vendil::StateP& state) {
  state->registry()->declare(name + ".size", std::uint32_t(size), genotypeIndex);
}

void NoteVector::write(vendil::XmlElement& element) const {
  element = vendil::XmlElement::createTopElement("NoteVector");
  element.addAttribute("size", std::to_string(size).c_str());
  element.addText(noteNamesText(notes).c_str());
}

bool NoteVector::read(const vendil::XmlElement& element) {
  std::uint64_t count = 0;
  const std::vector<std::string_view> names = vendil::wordsOf(vendil::textOf(element));
  if (!vendil::hasName(element, "NoteVector") || !vendil::readCount(element, "size", count) ||
      count != size || names.size() != size) {
    return false;
  }
  std::vector<std::int8_t> read(size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto index = noteIndexNamed(names[i]);
    if (!index) {
      return false;
    }
    read[i] = *index;
  }
  notes = std::move(read);
  return true;
}

bool NoteVectorCrossover::mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
                               const vendil::GenotypeP& child) {
  const auto& first = static_cast<const NoteVector&>(*parent1);
  const auto& second = static_cast<const NoteVector&>(*parent2);
  auto& offspring = static_cast<NoteVector&>(*child);
  vendil::Randomizer& random = *state->randomizer();
  const auto cut = static_cast<std::size_t>(random.drawInteger(1, static_cast<std::int32_t>(first.size) - 1));
  const bool secondLeads = random.drawInteger(0, 1) == 1;
  const NoteVector& head = secondLeads ? second : first;
  const NoteVector& tail = secondLeads ? first : second;
  // Only positions all three melodies hold are written, so a short partner cannot be overrun.
  // Each position reads only its own index, so the child may be one of the parents.
  const std::size_t length = std::min(
      {static_cast<std::size_t>(first.size), head.notes.size(), tail.notes.size(), offspring.notes.size()});
  // Two block copies, the head's notes up to the cut and the tail's from it. memmove, since the
  // child may be one of the parents: each block then lies exactly on itself.
  const std::size_t split = std::min(cut, length);
  std::memmove(offspring.notes.data(), head.notes.data(), split);
  std::memmove(offspring.notes.data() + split, tail.notes.data() + split, length - split);
  return true;
}

bool NoteVectorMutation::mutate(const vendil::GenotypeP& genotype) {
  auto& melody = static_cast<NoteVector&>(*genotype);
  vendil::Randomizer& random = *state->randomizer();
  const auto position =
      static_cast<std::size_t>(random.drawInteger(0, static_cast<std::int32_t>(melody.size) - 1));
  const int direction = random.drawInteger(0, 1) == 1 ? 1 : -1;
  // The draws are made even for a melody without notes, so the run's sequence does not shift.
  if (position < melody.notes.size()) {
    // Modulo 13, not 14: a stepped note never becomes the top g2, and 13 wraps to 1 or 12.
    melody.notes[position] = static_cast<std::int8_t>((melody.notes[position] + direction + 13) % 13);
  }
  return true;
}

}  // namespace tavrel
