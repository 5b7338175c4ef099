// The MusicXML score read back with the project's XML reader.
#include "melody/export/MusicXmlFile.h"

#include <cstring>
#include <map>

#include <vendil/xml/xmlparser.h>

#include "melody/export/ExportFixture.h"
#include "melody/Pitch.h"

namespace {

using testsupport::ExportTest;
using vendil::XmlElement;

std::string text(const XmlElement& parent, const char* name) {
  const XmlElement element = parent.findChild(name);
  return element.isEmpty() || element.textAt(0) == nullptr ? "" : element.textAt(0);
}

TEST_F(ExportTest, MusicXmlScoreReadsBackAsFourMeasuresOfTheMelodysPitches) {
  const std::string file = path("melody.musicxml");
  std::string reason;
  ASSERT_TRUE(tavrel::writeMusicXmlFile(file, score, &reason)) << reason;
  EXPECT_EQ(contents(file).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);

  vendil::XmlParseReport report;
  const XmlElement top = vendil::parseFromFile(file.c_str(), "score-partwise", &report);
  ASSERT_FALSE(top.isEmpty()) << report.error;
  EXPECT_STREQ(top.attributeValue("version"), "4.0");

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
  std::size_t k = 0;
  int measurePosition = 0;
  for (XmlElement measure; !(measure = part.findChild("measure", &measurePosition)).isEmpty();) {
    EXPECT_EQ(measure.childCount("note"), 4);
    int notePosition = 0;
    for (XmlElement note; !(note = measure.findChild("note", &notePosition)).isEmpty(); ++k) {
      ASSERT_LT(k, score.notes.size());
      const tavrel::NotatedPitch pitch = tavrel::notatedPitch(score.notes[k]);
      EXPECT_EQ(text(note.findChild("pitch"), "step"), std::string(1, pitch.step)) << k;
      EXPECT_EQ(text(note.findChild("pitch"), "octave"), std::to_string(pitch.octave)) << k;
      EXPECT_EQ(text(note, "duration"), "1") << k;  // one division: a quarter
      EXPECT_EQ(text(note, "type"), "quarter") << k;
    }
  }
  EXPECT_EQ(k, 16u);
}

}  // namespace
