/*
 * Builds the score as a tree of XML elements and turns it into text behind a fixed header. The
 * tree takes the identification, the part list and the part in that order, as MusicXML prescribes
 * the sequence of elements. The part is filled by walking the notes with a running time in
 * eighths, which decides where measures open. The divisions declared in the first measure and the
 * duration of every note come from the same function, so that they agree.
 */
#include "melody/export/MusicXmlFile.h"

#include <vendil/framework/Format.h>
#include <vendil/xml/atomicfile.h>
#include <vendil/xml/xmlparser.h>
#include "melody/NoteLength.h"
#include "melody/Pitch.h"

namespace tavrel {
namespace {

using vendil::XmlElement;

// Notes from this staff step (the middle line) up have their stems down, as on the window's staff.
constexpr int firstStemDownStep = 9;

// The parent is taken by value, and callers go on adding to the element they get back, so this
// relies on a copied XmlElement standing for the same node of the tree. An empty text adds no text
// at all.
XmlElement child(XmlElement parent, const char* name, const std::string& text = std::string()) {
  XmlElement element = parent.addChild(XmlElement::createTopElement(name));
  if (!text.empty()) element.addText(text.c_str());
  return element;
}

void addSetting(XmlElement& miscellaneous, const char* name, const std::string& value) {
  child(miscellaneous, "miscellaneous-field", value).addAttribute("name", name);
}

void addIdentification(XmlElement& score, const Score& melody) {
  XmlElement identification = child(score, "identification");
  child(identification, "encoding").addChild(XmlElement::createTopElement("software")).addText("Tavrel");
  XmlElement miscellaneous = child(identification, "miscellaneous");
  addSetting(miscellaneous, "seed", std::to_string(melody.run.seed));
  addSetting(miscellaneous, "population", std::to_string(melody.run.populationSize));
  addSetting(miscellaneous, "generations", std::to_string(melody.run.generations));
  addSetting(miscellaneous, "mutation", vendil::formatNumber(melody.run.mutationProbability));
  addSetting(miscellaneous, "tempo", std::to_string(melody.tempo));
  // The program as the score holds it, counted from 0; the part list writes the same instrument
  // one higher.
  addSetting(miscellaneous, "instrument", std::to_string(melody.instrument));
  // Named only when chosen, so that the files of the default run read as they always did.
  if (melody.run.style != MelodyStyle::intervals) {
    addSetting(miscellaneous, "style", styleName(melody.run.style));
  }
  if (!isDefaultKey(melody.run.key)) {
    addSetting(miscellaneous, "key", tonicName(melody.run.key.tonic));
    addSetting(miscellaneous, "mode", modeName(melody.run.key.mode));
  }
  if (melody.run.rhythm) {
    addSetting(miscellaneous, "rhythm", "yes");
  }
}

// The mode as the key element names it: both minors are "minor".
const char* keyModeName(Mode mode) {
  return mode == Mode::naturalMinor || mode == Mode::harmonicMinor ? "minor" : modeName(mode);
}

// Zero gives "natural" because an accidental is written only where the note departs from the key
// signature: a step the signature flattens and the mode raises needs a natural sign.
const char* accidentalName(int alter) { return alter < 0 ? "flat" : alter > 0 ? "sharp" : "natural"; }

// The id "P1" must equal the one addPart gives its part, and "P1-I1" ties the MIDI settings to the
// instrument declared just before them.
void addPartList(XmlElement& score, const Score& melody) {
  XmlElement part = child(child(score, "part-list"), "score-part");
  part.addAttribute("id", "P1");
  child(part, "part-name", "Melodija");
  XmlElement instrument = child(part, "score-instrument");
  instrument.addAttribute("id", "P1-I1");
  child(instrument, "instrument-name", "Melodija");
  XmlElement midi = child(part, "midi-instrument");
  midi.addAttribute("id", "P1-I1");
  child(midi, "midi-channel", "1");
  child(midi, "midi-program", std::to_string(melody.instrument + 1));  // counted from 1 here
}

// Divisions of a quarter: eighths for a melody with lengths, whole quarters for one without.
int divisionsOf(const Score& melody) { return melody.lengths.empty() ? 1 : eighthsPerQuarter; }

// The note type and whether it is dotted, by length in eighths.
struct NoteType {
  const char* name;
  bool dotted;
};
// A length without a case of its own comes out as a plain quarter, so a new length in the rhythm
// patterns needs a case here as well.
NoteType noteType(std::int8_t length) {
  switch (length) {
    case eighth:
      return {"eighth", false};
    case dottedQuarter:
      return {"quarter", true};
    case half:
      return {"half", false};
    default:
      return {"quarter", false};
  }
}

// The first measure's key, time, clef and tempo mark.
void addOpening(XmlElement& measure, const Score& melody) {
  // The children follow the sequence MusicXML lays down: divisions, key, time, clef.
  XmlElement attributes = child(measure, "attributes");
  child(attributes, "divisions", std::to_string(divisionsOf(melody)));
  XmlElement key = child(attributes, "key");
  child(key, "fifths", std::to_string(keySignature(melody.run.key)));
  child(key, "mode", keyModeName(melody.run.key.mode));
  XmlElement time = child(attributes, "time");
  child(time, "beats", "4");
  child(time, "beat-type", "4");
  XmlElement clef = child(attributes, "clef");
  child(clef, "sign", "G");
  child(clef, "line", "2");
  XmlElement direction = child(measure, "direction");
  direction.addAttribute("placement", "above");
  XmlElement metronome = child(child(direction, "direction-type"), "metronome");
  child(metronome, "beat-unit", "quarter");
  child(metronome, "per-minute", std::to_string(melody.tempo));
  // The metronome mark is what a reader sees; this tempo is what a program uses for playback.
  child(direction, "sound").addAttribute("tempo", std::to_string(melody.tempo).c_str());
}

void addNote(XmlElement& measure, const Key& key, std::int8_t index, std::int8_t length, int divisions) {
  XmlElement note = child(measure, "note");
  XmlElement pitch = child(note, "pitch");
  const NotatedPitch notated = notatedPitch(key, index);
  child(pitch, "step", std::string(1, notated.step));
  if (notated.alter != 0) {
    child(pitch, "alter", std::to_string(notated.alter));
  }
  child(pitch, "octave", std::to_string(notated.octave));
  // With two divisions to the quarter a dotted quarter gives 3 * 2 / 2 = 3; with one division a
  // plain quarter gives 2 * 1 / 2 = 1. An eighth would round down to 0 with one division, which is
  // why a melody with lengths declares two.
  child(note, "duration", std::to_string(length * divisions / eighthsPerQuarter));
  const NoteType type = noteType(length);
  child(note, "type", type.name);
  if (type.dotted) {
    child(note, "dot");
  }
  // Shown where the key signature does not give it: the leading tone of harmonic minor.
  if (notated.alter != signatureAlter(key, notated.step)) {
    child(note, "accidental", accidentalName(notated.alter));
  }
  // The stem comes after the type, dot and accidental because the format fixes the order inside a
  // note, as it does for step, alter and octave inside the pitch.
  child(note, "stem", staffStep(notated) < firstStemDownStep ? "up" : "down");
}

void addPart(XmlElement& score, const Score& melody) {
  XmlElement part = child(score, "part");
  part.addAttribute("id", "P1");
  // Kept outside the loop, since the notes that follow go into the measure opened last. The first
  // note always opens one, as time starts at 0.
  XmlElement measure;
  const std::vector<std::int8_t> lengths = lengthsOf(melody.notes.size(), melody.lengths);
  int time = 0;  // in eighths
  for (std::size_t k = 0; k < melody.notes.size(); ++k) {
    // A measure opens only when the time lands exactly on a bar line, so the lengths must fill
    // each bar. Four quarters bring the time to 8, and the next note opens measure 8 / 8 + 1 = 2.
    // A note held across the bar line would leave the following notes in the old measure.
    if (time % eighthsPerBar == 0) {
      measure = child(part, "measure");
      measure.addAttribute("number", std::to_string(time / eighthsPerBar + 1).c_str());
      // The opening goes in before the first note, whose duration is counted in the divisions it
      // declares.
      if (k == 0) addOpening(measure, melody);
    }
    addNote(measure, melody.run.key, melody.notes[k], lengths[k], divisionsOf(melody));
    time += lengths[k];
  }
}

}  // namespace

std::string musicXmlText(const Score& score) {
  XmlElement top = XmlElement::createTopElement("score-partwise");
  top.addAttribute("version", "4.0");
  addIdentification(top, score);
  addPartList(top, score);
  addPart(top, score);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
         "\"http://www.musicxml.org/dtds/partwise.dtd\">\n" +
         top.toText(true, vendil::XmlOptions{});  // UTF-8, as the file declares
}

bool writeMusicXmlFile(const std::string& path, const Score& score, std::string* reason) {
  return vendil::writeFileAtomically(path, musicXmlText(score), reason);
}

}  // namespace tavrel
