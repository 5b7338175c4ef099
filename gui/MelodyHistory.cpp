/*
 * Keeps the melodies of a session as a list with one current position, and carries that list to an
 * XML file and back. Saving turns each entry into one element with all its values as attributes;
 * opening checks each element in full before it takes the place of anything. The writing and
 * reading helpers are mirror images, so an attribute name or format changed in one must change in
 * the other. Adding, stepping and opening all keep the position inside the list whenever the list
 * is not empty.
 */
#include "gui/MelodyHistory.h"

#include "melody/Key.h"
#include "melody/MelodyStyle.h"
#include "melody/NoteLength.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include <vendil/framework/NumberConversion.h>
#include <vendil/xml/xmlparser.h>

namespace tavrel {
namespace {

// Both names are written on saving and looked for on opening, so changing either makes files
// already saved unreadable.
constexpr const char* topName = "TavrelHistory";
constexpr const char* entryName = "Melody";
constexpr int highestNoteIndex = 13;

// Seventeen significant digits are enough for a double to come back bit for bit, at the price of
// looks: 0.3 is written as 0.29999999999999999. The longest such text, with sign, point and
// exponent, fits the 32 characters.
std::string exact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string indicesText(const std::vector<std::int8_t>& notes) {
  std::string text;
  for (const std::int8_t note : notes) {
    // to_string takes the note as an int, so 7 gives the digit "7"; streaming an int8_t directly
    // would write it as a character. The notes 0, 4, 7 become "0 4 7".
    text += (text.empty() ? "" : " ") + std::to_string(note);
  }
  return text;
}

// Lengths in eighths, from an eighth to a half note, that fill the four bars with one per note.
bool readLengths(const char* text, std::size_t noteCount, std::vector<std::int8_t>& lengths) {
  lengths.clear();
  std::istringstream words(text);
  int eighths = 0, total = 0;
  while (words >> eighths) {
    // The range is tested on the int, before the cast to int8_t could change the value.
    if (eighths < eighth || eighths > half) return false;
    total += eighths;
    lengths.push_back(static_cast<std::int8_t>(eighths));
  }
  // The loop also ends at a word that is no number, and then the stream has not reached its end:
  // "2 x 2" stops at the x and is refused.
  return words.eof() && lengths.size() == noteCount && total == eighthsPerMelody;
}

bool readIndices(const char* text, std::vector<std::int8_t>& notes) {
  notes.clear();
  // A stream cannot be built from a null pointer, so an absent attribute reads as an empty list.
  std::istringstream words(text != nullptr ? text : "");
  int note = 0;
  while (words >> note) {
    if (note < 0 || note > highestNoteIndex) return false;
    notes.push_back(static_cast<std::int8_t>(note));
  }
  return words.eof();
}

vendil::XmlElement entryElement(const HistoryEntry& entry) {
  vendil::XmlElement element = vendil::XmlElement::createTopElement(entryName);
  const ComposeSettings& run = entry.score.run;
  element.addAttribute("seed", std::to_string(run.seed).c_str());
  element.addAttribute("population", std::to_string(run.populationSize).c_str());
  element.addAttribute("generations", std::to_string(run.generations).c_str());
  element.addAttribute("mutation", exact(run.mutationProbability).c_str());
  element.addAttribute("generator", run.generator == Generator::wide ? "mt64" : "simple");
  element.addAttribute("style", styleName(run.style));
  element.addAttribute("key", tonicName(run.key.tonic));
  element.addAttribute("mode", modeName(run.key.mode));
  // An empty text here means that the run had no start melody.
  element.addAttribute("start", indicesText(run.startMelody).c_str());
  element.addAttribute("tempo", std::to_string(entry.score.tempo).c_str());
  element.addAttribute("instrument", std::to_string(entry.score.instrument).c_str());
  element.addAttribute("fitness", exact(entry.fitness).c_str());
  element.addAttribute("edits", entry.edits.c_str());
  element.addAttribute("notes", indicesText(entry.score.notes).c_str());
  // Written only for a melody with lengths, so that files of melodies without them read as before.
  if (run.rhythm) {
    element.addAttribute("lengths", indicesText(entry.score.lengths).c_str());
  }
  return element;
}

// Every attribute present and a number of its kind; the notes and the start melody scale notes.
bool readEntry(const vendil::XmlElement& element, HistoryEntry& entry) {
  // Checks the range in 64 bits, which makes the later casts to 32 bits lossless: a population of
  // 4294967295 passes, 4294967296 is refused. The value is set only on success.
  const auto whole = [&element](const char* name, std::int64_t low, std::int64_t high, std::int64_t& value) {
    const auto number =
        vendil::toWholeNumber(element.attributeValue(name) ? element.attributeValue(name) : "");
    if (!number || *number < low || *number > high) return false;
    value = *number;
    return true;
  };
  std::int64_t seed = 0, population = 0, generations = 0, tempo = 0, instrument = 0;
  const char* generator = element.attributeValue("generator");
  const char* edits = element.attributeValue("edits");
  const auto mutation = vendil::toRealNumber<double>(
      element.attributeValue("mutation") ? element.attributeValue("mutation") : "");
  const auto fitness = vendil::toRealNumber<double>(
      element.attributeValue("fitness") ? element.attributeValue("fitness") : "");
  ComposeSettings& run = entry.score.run;
  // The lists are read straight into the entry, so after a false return it may be partly filled
  // and must be thrown away, as the caller does. The null tests also have to come before generator
  // and edits are made into strings.
  if (!whole("seed", INT32_MIN, INT32_MAX, seed) || !whole("population", 1, UINT32_MAX, population) ||
      !whole("generations", 0, UINT32_MAX, generations) ||
      !whole("tempo", lowestTempo, highestTempo, tempo) ||
      !whole("instrument", 0, highestInstrument, instrument) || !mutation || !fitness ||
      generator == nullptr || edits == nullptr ||
      !readIndices(element.attributeValue("notes"), entry.score.notes) ||
      !readIndices(element.attributeValue("start"), run.startMelody)) {
    return false;
  }
  const char* lengths = element.attributeValue("lengths");
  // The rhythm setting has no attribute of its own: the presence of lengths stands for it. Without
  // them the note count must be exactly melodyLength; with them it may vary, as long as each note
  // has a length and the sum fills the melody.
  run.rhythm = lengths != nullptr;
  if (run.rhythm ? !readLengths(lengths, entry.score.notes.size(), entry.score.lengths)
                 : entry.score.notes.size() != melodyLength) {
    return false;
  }
  const std::string generatorName = generator;
  const auto text = [&element](const char* name) {
    return std::string(element.attributeValue(name) ? element.attributeValue(name) : "");
  };
  const auto style = styleNamed(text("style"));
  const auto tonic = tonicNamed(text("key"));
  const auto mode = modeNamed(text("mode"));
  if ((generatorName != "simple" && generatorName != "mt64") || !style || !tonic || !mode) return false;
  run.style = *style;
  run.key = {*tonic, *mode};
  run.seed = static_cast<std::int32_t>(seed);
  run.populationSize = static_cast<std::uint32_t>(population);
  run.generations = static_cast<std::uint32_t>(generations);
  run.mutationProbability = *mutation;
  run.generator = generatorName == "mt64" ? Generator::wide : Generator::simple;
  entry.score.tempo = static_cast<int>(tempo);
  entry.score.instrument = static_cast<int>(instrument);
  entry.fitness = *fitness;
  entry.edits = edits;
  return true;
}

}  // namespace

// The entry goes to the end even when an earlier one is current, so stepping back and composing
// again discards nothing.
void MelodyHistory::add(HistoryEntry entry) {
  entries.push_back(std::move(entry));
  position = entries.size() - 1;
}

// The position stays, and so do the entries after it.
void MelodyHistory::replaceCurrent(HistoryEntry entry) {
  if (entries.empty()) {
    add(std::move(entry));
    return;
  }
  entries[position] = std::move(entry);
}

bool MelodyHistory::select(std::size_t index) {
  if (index >= entries.size()) return false;
  position = index;
  return true;
}

// The position is unsigned, so the test for zero keeps the subtraction from wrapping round.
bool MelodyHistory::back() { return position > 0 && select(position - 1); }

// At the last of three entries this asks for index 3, which select refuses; in an empty list it
// asks for 1, refused likewise.
bool MelodyHistory::forward() { return select(position + 1); }

// The current position is not written. The reason must not be null, since it is dereferenced when
// writing fails.
bool MelodyHistory::save(const std::string& path, std::string* reason) const {
  vendil::XmlElement top = vendil::XmlElement::createTopElement(topName);
  top.addAttribute("version", "1");
  for (const HistoryEntry& entry : entries) {
    top.addChild(entryElement(entry));
  }
  // Its bytes are copied as they are, under the UTF-8 the header names, whatever options the process has.
  const vendil::XmlStatus status =
      top.writeFile(path.c_str(), vendil::singleByteXmlOptions, "UTF-8", true, reason);
  // A reason already given by the writer is kept; the general message for the status only fills an
  // empty one.
  if (status != vendil::XmlNoError && reason->empty()) *reason = vendil::errorMessage(status);
  return status == vendil::XmlNoError;
}

bool MelodyHistory::open(const std::string& path, std::string* reason) {
  vendil::XmlParseReport report;
  const vendil::XmlElement top =
      vendil::parseFromFile(path.c_str(), vendil::singleByteXmlOptions, topName, &report);
  if (report.error != vendil::XmlNoError || top.isEmpty()) {
    *reason = report.error != vendil::XmlNoError ? vendil::errorMessage(report.error)
                                                 : std::string("no ") + topName + " element";
    return false;
  }
  // Entries gather in a list of their own, so a bad element halfway through leaves the shown
  // history untouched.
  std::vector<HistoryEntry> read;
  for (int i = 0; i < top.childCount(); ++i) {
    const vendil::XmlElement element = top.childAt(i);
    HistoryEntry entry;
    if (element.elementName() == nullptr || std::string(element.elementName()) != entryName ||
        !readEntry(element, entry)) {
      *reason = "melody " + std::to_string(i + 1) + " is not a melody of this program";
      return false;
    }
    read.push_back(std::move(entry));
  }
  // Refusing an empty list also keeps the subtraction below from wrapping, so an opened history
  // has a valid current entry.
  if (read.empty()) {
    *reason = "the list holds no melody";
    return false;
  }
  entries = std::move(read);
  position = entries.size() - 1;
  return true;
}

std::string describeEntry(const HistoryEntry& entry) {
  const ComposeSettings& run = entry.score.run;
  std::ostringstream line;
  // Meant for the eye, not for reading back: the mutation probability gets the stream's default
  // six digits, and the fitness loses its fraction, 412.9 showing as 412.
  line << run.seed << " \u00b7 " << run.populationSize << " \u00d7 " << run.generations << " \u00b7 "
       << run.mutationProbability << " \u00b7 fitness " << static_cast<int>(entry.fitness);
  if (run.generator == Generator::wide) line << " \u00b7 64-bitni";
  if (!run.startMelody.empty()) line << " \u00b7 nastavak";
  if (!entry.edits.empty()) line << " \u00b7 uredena";
  return line.str();
}

}  // namespace tavrel
