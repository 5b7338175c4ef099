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

namespace {

// Melodies of up to this many notes are crossed eight notes at a time by masks; longer ones, which
// the composer never makes, by two block copies.
constexpr std::size_t maskedNotes = 64;

// maskedNotes bytes of 0xFF, then as many of 0. Read from maskedNotes - split on, its bytes are set
// at the positions before the split and clear from it, in memory order whatever the byte order.
constexpr std::array<unsigned char, 2 * maskedNotes> splitWindow = [] {
  std::array<unsigned char, 2 * maskedNotes> window{};
  for (std::size_t i = 0; i < maskedNotes; ++i) {
    window[i] = 0xFF;
  }
  return window;
}();

// The note a step lands on, by the note plus the step plus one: looked up rather than divided.
// Modulo 13, not 14: a stepped note never becomes the top g2, and 13 wraps to 1 or 12.
constexpr std::array<std::int8_t, 16> steppedNotes = [] {
  std::array<std::int8_t, 16> landing{};
  for (std::size_t sum = 0; sum < landing.size(); ++sum) {
    landing[sum] = static_cast<std::int8_t>((sum - 1 + 13) % 13);
  }
  return landing;
}();

std::uint64_t wordAt(const void* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A long melody's crossing: two block copies, the head's notes up to the split and the tail's from
// it. memmove, since the child may be one of the parents: each block then lies exactly on itself.
// Out of line, so that the short melodies' crossing keeps its registers.
[[gnu::noinline]] void copyHeadAndTail(std::int8_t* out, const std::int8_t* head, const std::int8_t* tail,
                                       std::size_t split, std::size_t length) {
  std::memmove(out, head, split);
  std::memmove(out + split, tail + split, length - split);
}

}  // namespace

bool NoteVectorCrossover::mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
                               const vendil::GenotypeP& child) {
  const auto& first = static_cast<const NoteVector&>(*parent1);
  const auto& second = static_cast<const NoteVector&>(*parent2);
  auto& offspring = static_cast<NoteVector&>(*child);
  vendil::Randomizer& random = *state->randomizer();
  const auto cut = static_cast<std::size_t>(random.drawInteger(1, static_cast<std::int32_t>(first.size) - 1));
  const bool secondLeads = random.drawInteger(0, 1) == 1;
  // Only positions all three melodies hold are written, so a short partner cannot be overrun.
  const std::size_t length = std::min(
      {static_cast<std::size_t>(first.size), first.notes.size(), second.notes.size(), offspring.notes.size()});
  const std::size_t split = std::min(cut, length);
  const std::int8_t* const firstNotes = first.notes.data();
  const std::int8_t* const secondNotes = second.notes.data();
  std::int8_t* const out = offspring.notes.data();
  // Each position reads only its own index in both parents before it is written, so the child may
  // be one of them.
  if (length > maskedNotes) {
    copyHeadAndTail(out, secondLeads ? secondNotes : firstNotes, secondLeads ? firstNotes : secondNotes, split,
                    length);
    return true;
  }
  // Eight notes at a time, each from the first parent or the second by a mask: the positions before
  // the split, turned over when the second parent leads. No branch depends on the draws (a coin toss
  // is what a branch predictor cannot guess) and nothing is called.
  const unsigned char* const beforeSplit = splitWindow.data() + maskedNotes - split;
  const std::uint64_t secondHead = 0 - static_cast<std::uint64_t>(secondLeads);
  const std::size_t wholeWords = length / 8 * 8;
  std::size_t i = 0;
  for (; i < wholeWords; i += 8) {
    const std::uint64_t fromFirst = wordAt(beforeSplit + i) ^ secondHead;
    const std::uint64_t secondWord = wordAt(secondNotes + i);
    const std::uint64_t word = secondWord ^ ((wordAt(firstNotes + i) ^ secondWord) & fromFirst);
    std::memcpy(out + i, &word, sizeof word);
  }
  for (; i < length; ++i) {
    out[i] = (i < split) != secondLeads ? firstNotes[i] : secondNotes[i];
  }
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
    std::int8_t& note = melody.notes[position];
    note = steppedNotes[static_cast<std::size_t>(note + direction + 1) % steppedNotes.size()];
  }
  return true;
}

}  // namespace tavrel
