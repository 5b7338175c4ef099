#include "melody/RhythmicMelody.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include <vendil/framework/MemoryBudget.h>
#include <vendil/framework/NumberConversion.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/xml/xmlparser.h>
#include "melody/Pitch.h"

namespace tavrel {

const std::vector<RhythmPattern> rhythmPatterns = {
    {2, 2, 2, 2}, {4, 2, 2},    {2, 2, 4},       {4, 4},          {3, 1, 2, 2},    {2, 2, 3, 1},
    {3, 1, 4},    {4, 3, 1},    {3, 1, 3, 1},    {1, 1, 2, 2, 2}, {2, 1, 1, 2, 2}, {2, 2, 1, 1, 2},
    {2, 2, 2, 1, 1}, {1, 1, 2, 4}, {1, 1, 1, 1, 4}, {2, 1, 1, 4},
};

namespace {

const std::int32_t lastPattern = static_cast<std::int32_t>(rhythmPatterns.size()) - 1;
constexpr std::int32_t lastPlace = eighthsPerMelody - 1;
// One mutation in this many changes a bar's rhythm; the others step a pitch.
constexpr std::int32_t mutationsPerRhythmChange = 4;

std::int8_t chordNote(vendil::Randomizer& random) {
  return chordNotes[static_cast<std::size_t>(random.drawInteger(0, 3))];
}

// A pattern's lengths padded with zeros to the eighths of a bar, how many notes it has, and the
// eighth of the bar on which each starts.
struct PaddedPattern {
  std::array<std::int8_t, eighthsPerBar> lengths{};
  std::size_t count = 0;
  std::array<std::int8_t, eighthsPerBar> onsets{};
};
const auto paddedPatterns = [] {
  std::vector<PaddedPattern> padded(rhythmPatterns.size());
  for (std::size_t i = 0; i < padded.size(); ++i) {
    std::copy(rhythmPatterns[i].begin(), rhythmPatterns[i].end(), padded[i].lengths.begin());
    padded[i].count = rhythmPatterns[i].size();
    for (std::size_t note = 1; note < padded[i].count; ++note) {
      padded[i].onsets[note] = static_cast<std::int8_t>(padded[i].onsets[note - 1] + rhythmPatterns[i][note - 1]);
    }
  }
  return padded;
}();

}  // namespace

const std::vector<PatternWords> patternWords = [] {
  static_assert(sizeof(std::uint64_t) == eighthsPerBar);
  std::vector<PatternWords> words(rhythmPatterns.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::array<std::uint8_t, eighthsPerBar> onsets{};
    std::array<std::uint8_t, eighthsPerBar> lengths{};
    std::size_t onset = 0;
    for (const std::int8_t length : rhythmPatterns[i]) {
      onsets[onset] = 0xFF;
      lengths[onset] = static_cast<std::uint8_t>(length << lengthShift);
      onset += static_cast<std::size_t>(length);
    }
    std::memcpy(&words[i].onsets, onsets.data(), eighthsPerBar);
    std::memcpy(&words[i].lengths, lengths.data(), eighthsPerBar);
  }
  return words;
}();

namespace {

// Whether two melodies' bars have the same patterns, compared as one word: the arrays' own
// comparison calls a library routine, dearer than the four bytes.
bool samePatterns(const std::array<std::int8_t, barsPerMelody>& some,
                  const std::array<std::int8_t, barsPerMelody>& others) {
  std::uint32_t someWord = 0;
  std::uint32_t otherWord = 0;
  static_assert(sizeof(someWord) == barsPerMelody);
  std::memcpy(&someWord, some.data(), sizeof(someWord));
  std::memcpy(&otherWord, others.data(), sizeof(otherWord));
  return someWord == otherWord;
}

// A window onto a byte of all ones for each of a melody's places, then as many zero bytes: slid
// by a cut, it masks the places (or bars) before the cut.
const auto headWindow = [] {
  std::array<std::uint8_t, 2 * eighthsPerMelody> window{};
  std::fill_n(window.begin(), eighthsPerMelody, 0xFF);
  return window;
}();

// The genes before the cut from the head and the others from the tail, through a mask rather than
// a branch: the cut is drawn anew for every child, and a copy as long as the cut branches on it.
template <std::size_t size>
std::array<std::int8_t, size> spliced(const std::array<std::int8_t, size>& head,
                                      const std::array<std::int8_t, size>& tail, std::size_t cut) {
  static_assert(size <= eighthsPerMelody);
  const std::uint8_t* fromHead = headWindow.data() + eighthsPerMelody - cut;
  std::array<std::int8_t, size> joined;
  for (std::size_t i = 0; i < size; ++i) {
    joined[i] = static_cast<std::int8_t>((head[i] & fromHead[i]) | (tail[i] & ~fromHead[i]));
  }
  return joined;
}

}  // namespace

RhythmicMelody::RhythmicMelody() : NoteVector(eighthsPerMelody) {
  name = "RhythmicMelody";
  soundedPatterns_.fill(-1);
}

void RhythmicMelody::soundIfChanged() {
  if (changed_) {
    sound();
  }
}

void RhythmicMelody::sound() {
  changed_ = false;
  if (!samePatterns(patterns, soundedPatterns_)) {
    soundedPatterns_ = patterns;
    // Each bar's lengths are copied whole, padding and all, and the next bar's written over the
    // padding: a copy as long as each pattern would branch on its length.
    std::array<std::int8_t, eighthsPerMelody + eighthsPerBar> barLengths{};
    std::size_t count = 0;
    for (const std::int8_t pattern : patterns) {
      const PaddedPattern& bar = paddedPatterns[static_cast<std::size_t>(pattern)];
      std::memcpy(barLengths.data() + count, bar.lengths.data(), bar.lengths.size());
      count += bar.count;
    }
    // Assigned in place: it runs after every crossover and rhythm change, and the vectors keep
    // their room from one melody to the next.
    lengths.assign(barLengths.begin(), barLengths.begin() + static_cast<std::ptrdiff_t>(count));
    notes.resize(count);
  }
  // Alone when a crossover or a pitch step changed places only, common once a population shares
  // its rhythms.
  const std::int8_t* place = places.data();
  const std::int8_t* length = lengths.data();
  for (std::int8_t& note : notes) {
    note = *place;
    place += *length++;
  }
}

bool RhythmicMelody::initialize(const vendil::StateP& state) {
  vendil::Randomizer& random = *state->randomizer();
  for (std::int8_t& pattern : patterns) {
    pattern = static_cast<std::int8_t>(random.drawInteger(0, lastPattern));
  }
  const auto lastLength = rhythmPatterns[static_cast<std::size_t>(patterns.back())].back();
  const std::size_t lastOnset = places.size() - static_cast<std::size_t>(lastLength);
  places[0] = chordNote(random);
  places[lastOnset] = chordNote(random);
  for (std::size_t i = 1; i < places.size(); ++i) {
    if (i != lastOnset) places[i] = static_cast<std::int8_t>(random.drawInteger(0, 13));
  }
  sound();
  return true;
}

vendil::GenotypeP RhythmicMelody::copy() const { return std::make_shared<RhythmicMelody>(*this); }

std::vector<vendil::CrossoverOpP> RhythmicMelody::crossoverOperators() {
  return {std::make_shared<RhythmicMelodyCrossover>()};
}

std::vector<vendil::MutationOpP> RhythmicMelody::mutationOperators() {
  return {std::make_shared<RhythmicMelodyMutation>()};
}

void RhythmicMelody::declareParameters(const vendil::StateP&) {
  // Its shape is fixed: four bars of eighths, nothing a user sets.
}

std::uint64_t RhythmicMelody::estimateBytes(const vendil::StateP&, std::string* setting) const {
  *setting = name;
  // The fixed places, the patterns and those the lengths were made from, and two vectors of at
  // most one note per eighth.
  return vendil::genotypeObjectBytes + eighthsPerMelody + 2 * barsPerMelody +
         2 * (vendil::heapBlockBytes + eighthsPerMelody);
}

void RhythmicMelody::write(vendil::XmlElement& element) const {
  element = vendil::XmlElement::createTopElement("RhythmicMelody");
  std::string numbers;
  for (const std::int8_t pattern : patterns) {
    numbers += (numbers.empty() ? "" : " ") + std::to_string(pattern);
  }
  element.addAttribute("patterns", numbers.c_str());
  element.addText(noteNamesText(std::vector<std::int8_t>(places.begin(), places.end())).c_str());
}

bool RhythmicMelody::read(const vendil::XmlElement& element) {
  const char* numbers = element.attributeValue("patterns");
  const std::vector<std::string_view> names = vendil::wordsOf(vendil::textOf(element));
  if (!vendil::hasName(element, "RhythmicMelody") || !numbers || names.size() != places.size()) {
    return false;
  }
  const std::vector<std::string_view> patternNumbers = vendil::wordsOf(numbers);
  if (patternNumbers.size() != patterns.size()) return false;
  decltype(patterns) readPatterns{};
  for (std::size_t bar = 0; bar < patterns.size(); ++bar) {
    const auto number = vendil::toWholeNumber(std::string(patternNumbers[bar]).c_str());
    if (!number || *number < 0 || *number > lastPattern) return false;
    readPatterns[bar] = static_cast<std::int8_t>(*number);
  }
  decltype(places) readPlaces{};
  for (std::size_t i = 0; i < places.size(); ++i) {
    const auto index = noteIndexNamed(names[i]);
    if (!index) return false;
    readPlaces[i] = *index;
  }
  patterns = readPatterns;
  places = readPlaces;
  sound();
  return true;
}

bool RhythmicMelodyCrossover::mate(const vendil::GenotypeP& parent1, const vendil::GenotypeP& parent2,
                                   const vendil::GenotypeP& child) {
  const auto& first = static_cast<const RhythmicMelody&>(*parent1);
  const auto& second = static_cast<const RhythmicMelody&>(*parent2);
  auto& offspring = static_cast<RhythmicMelody&>(*child);
  vendil::Randomizer& random = *state->randomizer();
  const auto cut = static_cast<std::size_t>(random.drawInteger(1, lastPlace));
  const bool secondLeads = random.drawInteger(0, 1) == 1;
  // Looked up rather than branched on, which the random order would mispredict half the time. The
  // parents' genes are read before the child's are written, since the child may be either parent.
  const std::array<const RhythmicMelody*, 2> parents = {&first, &second};
  const RhythmicMelody& head = *parents[secondLeads];
  const RhythmicMelody& tail = *parents[!secondLeads];
  offspring.places = spliced(head.places, tail.places, cut);
  // A bar that the cut splits takes its rhythm from the tail.
  offspring.patterns = spliced(head.patterns, tail.patterns, cut / eighthsPerBar);
  offspring.changed_ = true;
  return true;
}

bool RhythmicMelodyMutation::mutate(const vendil::GenotypeP& genotype) {
  auto& melody = static_cast<RhythmicMelody&>(*genotype);
  vendil::Randomizer& random = *state->randomizer();
  if (random.drawInteger(1, mutationsPerRhythmChange) == 1) {
    const auto bar = static_cast<std::size_t>(random.drawInteger(0, barsPerMelody - 1));
    melody.patterns[bar] = static_cast<std::int8_t>(random.drawInteger(0, lastPattern));
    melody.changed_ = true;
    return true;
  }
  // A sounding note, so that no step is spent on a pitch nobody hears. It is found from the
  // patterns, so that a melody an operator changed before need not be sounded for it.
  std::array<std::size_t, barsPerMelody> firstNotes{};  // of each bar, by its number in the melody
  std::size_t count = 0;
  for (std::size_t bar = 0; bar < barsPerMelody; ++bar) {
    firstNotes[bar] = count;
    count += paddedPatterns[static_cast<std::size_t>(melody.patterns[bar])].count;
  }
  const auto note = static_cast<std::size_t>(random.drawInteger(0, static_cast<std::int32_t>(count) - 1));
  const int direction = random.drawInteger(0, 1) == 1 ? 1 : -1;
  // Counted rather than sought: which bar holds the note follows no pattern a branch could learn.
  static_assert(barsPerMelody == 4, "the count below compares with the first note of each later bar");
  const std::size_t bar = (note >= firstNotes[1]) + (note >= firstNotes[2]) + (note >= firstNotes[3]);
  const PaddedPattern& pattern = paddedPatterns[static_cast<std::size_t>(melody.patterns[bar])];
  std::int8_t& pitch =
      melody.places[bar * eighthsPerBar + static_cast<std::size_t>(pattern.onsets[note - firstNotes[bar]])];
  // Modulo 13 as for melodies without lengths: the top g2 is reached only by crossover or the start.
  pitch = static_cast<std::int8_t>((pitch + direction + 13) % 13);
  // The rhythm stays, so a melody that sounds as it is has this note alone sound different.
  if (!melody.changed_) {
    melody.notes[note] = pitch;
  }
  return true;
}

}  // namespace tavrel
