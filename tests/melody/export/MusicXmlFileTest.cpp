// The MusicXML score read back with the project's XML reader.
#include "melody/export/MusicXmlFile.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <vendil/xml/xmlparser.h>

#include "melody/export/ExportFixture.h"
#include "melody/Pitch.h"

namespace {

using testsupport::ExportTest;
using vendil::XmlElement;

// A missing child and one without text both give "", so a gap in the score shows up as a failed
// comparison. The null check matters because a std::string must not be built from a null pointer.
std::string text(const XmlElement& parent, const char* name) {
  const XmlElement element = parent.findChild(name);
  return element.isEmpty() || element.textAt(0) == nullptr ? "" : element.textAt(0);
}

TEST_F(ExportTest, MusicXmlScoreReadsBackAsFourMeasuresOfTheMelodysPitches) {
  const std::string file = path("melody.musicxml");
  std::string reason;
  ASSERT_TRUE(tavrel::writeMusicXmlFile(file, score, &reason)) << reason;
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // test of the prefix.
  EXPECT_EQ(contents(file).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);

  vendil::XmlParseReport report;
  const XmlElement top = vendil::parseFromFile(file.c_str(), "score-partwise", &report);
  ASSERT_FALSE(top.isEmpty()) << report.error;
  EXPECT_STREQ(top.attributeValue("version"), "4.0");

  // Comparing whole maps leaves the order of the fields open but fails on a missing or an
  // additional one. This run has the default key and neither style nor rhythm, and so exactly
  // these six settings.
  std::map<std::string, std::string> settings;
  const XmlElement miscellaneous = top.findChild("identification").findChild("miscellaneous");
  for (int i = 0; i < miscellaneous.childCount(); ++i) {
    const XmlElement field = miscellaneous.childAt(i);
    settings[field.attributeValue("name")] = field.textAt(0);
  }
  EXPECT_EQ(settings, (std::map<std::string, std::string>{{"seed", "7"},
                                                          {"population", "25"},
                                                          {"generations", "12"},
                                                          {"mutation", "0.25"},
                                                          {"tempo", "90"},
                                                          {"instrument", "40"}}));

  const XmlElement part = top.findChild("part");
  ASSERT_EQ(part.childCount("measure"), 4);
  const XmlElement opening = part.findChild("measure");
  const XmlElement attributes = opening.findChild("attributes");
  EXPECT_EQ(text(attributes.findChild("clef"), "sign") + text(attributes.findChild("clef"), "line"), "G2");
  EXPECT_EQ(
      text(attributes.findChild("time"), "beats") + "/" + text(attributes.findChild("time"), "beat-type"),
      "4/4");
  EXPECT_EQ(
      text(opening.findChild("direction").findChild("direction-type").findChild("metronome"), "per-minute"),
      "90");
  // Counts on across the measures, since score.notes is one flat list: the first note of the
  // second measure is k = 4.
  std::size_t k = 0;
  int measurePosition = 0;
  // The position is handed back to findChild on each pass so that it moves on to the next measure;
  // an empty element ends the loop. The notes inside use the same scheme, with a position that
  // starts again at 0 for each measure.
  for (XmlElement measure; !(measure = part.findChild("measure", &measurePosition)).isEmpty();) {
    EXPECT_EQ(measure.childCount("note"), 4);
    int notePosition = 0;
    for (XmlElement note; !(note = measure.findChild("note", &notePosition)).isEmpty(); ++k) {
      // Has to stop the test, because a surplus note would index past the end of score.notes
      // below.
      ASSERT_LT(k, score.notes.size());
      // The expected pitch comes from the project's own notation function, so this checks that the
      // writer agrees with it. The test of the chosen key below compares with pitches spelled out
      // by hand.
      const tavrel::NotatedPitch pitch = tavrel::notatedPitch(score.run.key, score.notes[k]);
      EXPECT_EQ(text(note.findChild("pitch"), "step"), std::string(1, pitch.step)) << k;
      EXPECT_EQ(text(note.findChild("pitch"), "octave"), std::to_string(pitch.octave)) << k;
      EXPECT_EQ(text(note, "duration"), "1") << k;  // one division: a quarter
      EXPECT_EQ(text(note, "type"), "quarter") << k;
    }
  }
  // Without this count, a score with too few notes would pass the loops unnoticed.
  EXPECT_EQ(k, 16u);
}

// A chosen key: its signature and mode, each note's alteration, an accidental where the signature
// does not give it (the raised seventh of harmonic minor), and the key among the run's settings.
TEST_F(ExportTest, MusicXmlScoreCarriesTheKeyAndTheAccidentals) {
  score.run.key = {11, tavrel::Mode::harmonicMinor};  // h minor: f# and c#, the leading tone a#
  score.run.style = tavrel::MelodyStyle::melodic;
  // Only the first eight notes are compared; the zeros fill up the four bars. An octave is seven
  // indices: 0 is B3 and 7 is B4, while 6 and 13 are the raised seventh, A sharp, in two octaves.
  score.notes = {0, 6, 7, 3, 13, 8, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string file = path("keyed.musicxml");
  ASSERT_TRUE(tavrel::writeMusicXmlFile(file, score, nullptr));
  vendil::XmlParseReport report;
  const XmlElement top = vendil::parseFromFile(file.c_str(), "score-partwise", &report);
  ASSERT_FALSE(top.isEmpty()) << report.error;
  std::map<std::string, std::string> settings;
  const XmlElement miscellaneous = top.findChild("identification").findChild("miscellaneous");
  for (int i = 0; i < miscellaneous.childCount(); ++i) {
    settings[miscellaneous.childAt(i).attributeValue("name")] = miscellaneous.childAt(i).textAt(0);
  }
  EXPECT_EQ(settings["style"], "melodic");
  EXPECT_EQ(settings["key"], "h");
  // The run's settings keep the exact mode, while the key signature below knows it only as minor.
  EXPECT_EQ(settings["mode"], "harmonic");
  const XmlElement part = top.findChild("part");
  const XmlElement key = part.findChild("measure").findChild("attributes").findChild("key");
  // Two sharps stand for f# and c#. The a# is not part of the signature, which is why those notes
  // need a written accidental.
  EXPECT_EQ(text(key, "fifths"), "2");
  EXPECT_EQ(text(key, "mode"), "minor");
  // Step, alteration, octave and accidental of the first bars' notes.
  const char* expected[] = {"B3", "A+14sharp", "B4", "E4", "A+15sharp", "C+15", "D4", "C+14"};
  int measurePosition = 0;
  std::size_t k = 0;
  // The count is tested first, so no further measure is fetched once all the expected notes have
  // been seen, here after two bars of four quarters.
  for (XmlElement measure;
       k < std::size(expected) && !(measure = part.findChild("measure", &measurePosition)).isEmpty();) {
    int notePosition = 0;
    for (XmlElement note;
         !(note = measure.findChild("note", &notePosition)).isEmpty() && k < std::size(expected); ++k) {
      const XmlElement pitch = note.findChild("pitch");
      const std::string alter = text(pitch, "alter");
      // Joins the parts into one text: "A+14sharp" is step A, alteration +1, octave 4 and a
      // written sharp. "C+15" is altered as well but ends after the octave, since the signature
      // already gives its sharp.
      EXPECT_EQ(text(pitch, "step") + (alter.empty() ? "" : (alter == "1" ? "+1" : alter)) +
                    text(pitch, "octave") + text(note, "accidental"),
                expected[k])
          << k;
    }
  }
  EXPECT_EQ(k, std::size(expected));
}

}  // namespace

namespace {

// Durations in eighths within measures of eight: each measure full, each note typed and dotted by
// its length, and the run's rhythm named among its settings.
TEST_F(ExportTest, MusicXmlScoreCarriesTheLengthsWithinWholeMeasures) {
  score.notes = {0, 2, 4, 7, 4, 2, 1, 0, 4, 0, 2, 4, 6, 7};
  // The lengths fill the four bars exactly, with no note crossing a bar line: 3+1+2+2, 1+1+2+4,
  // 4+4 and 1+1+2+4 eighths.
  score.lengths = {3, 1, 2, 2, 1, 1, 2, 4, 4, 4, 1, 1, 2, 4};
  score.run.rhythm = true;
  const std::string file = path("rhythm.musicxml");
  std::string reason;
  ASSERT_TRUE(tavrel::writeMusicXmlFile(file, score, &reason)) << reason;
  vendil::XmlParseReport report;
  const XmlElement top = vendil::parseFromFile(file.c_str(), "score-partwise", &report);
  ASSERT_FALSE(top.isEmpty()) << report.error;
  const XmlElement miscellaneous = top.findChild("identification").findChild("miscellaneous");
  // The rhythm is expected as the last of the settings, so a setting written after it would fail
  // here.
  const XmlElement last = miscellaneous.childAt(miscellaneous.childCount() - 1);
  EXPECT_STREQ(last.attributeValue("name"), "rhythm");

  const XmlElement part = top.findChild("part");
  ASSERT_EQ(part.childCount("measure"), 4);
  // Two divisions to a quarter make an eighth the unit, so durations equal the lengths above. The
  // score without lengths has one division, and its quarters last 1.
  EXPECT_EQ(text(part.findChild("measure").findChild("attributes"), "divisions"), "2");
  std::vector<std::string> written;
  int measurePosition = 0;
  for (XmlElement measure; !(measure = part.findChild("measure", &measurePosition)).isEmpty();) {
    int filled = 0;
    int notePosition = 0;
    for (XmlElement note; !(note = measure.findChild("note", &notePosition)).isEmpty();) {
      filled += std::stoi(text(note, "duration"));
      // Duration, type and dot together: a length of 3 eighths becomes "3quarter.", a quarter of 2
      // and its dot of 1.
      written.push_back(text(note, "duration") + text(note, "type") + (note.findChild("dot").isEmpty() ? "" : "."));
    }
    // The sum is taken for each measure by itself, so a long bar cannot make up for a short one.
    EXPECT_EQ(filled, 8) << measure.attributeValue("number");
  }
  EXPECT_EQ(written, (std::vector<std::string>{"3quarter.", "1eighth", "2quarter", "2quarter", "1eighth",
                                                "1eighth", "2quarter", "4half", "4half", "4half", "1eighth",
                                                "1eighth", "2quarter", "4half"}));
}

}  // namespace
