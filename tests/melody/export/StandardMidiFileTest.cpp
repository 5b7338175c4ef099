// Files built in memory and read back by a MIDI reader: lengths and times that need more than one
// byte of a variable-length quantity come back whole. The MIDI library of the other tests refuses
// meta events longer than 127 bytes, so midicsv reads these files.
#include "melody/export/StandardMidiFile.h"

#include <cstdlib>
#include <string>

#include "melody/export/ExportFixture.h"
#include <vendil/xml/atomicfile.h>

namespace {

using testsupport::ExportTest;

TEST_F(ExportTest, LongTextsAndDistantTicksReadBack) {
  tavrel::StandardMidiFile built(480);
  const std::string longText(300, 'x');  // a length of two bytes
  built.addText(0, tavrel::StandardMidiFile::textEvent, longText);
  // Deltas of one, two and three bytes: 127, 128 and 20000 ticks.
  for (const int tick : {127, 255, 20255}) {
    built.addMessage(tick, {0x90, 60, 90});
  }
  const std::string file = path("built.mid");
  const std::string csv = path("built.csv");
  ASSERT_TRUE(vendil::writeFileAtomically(file, built.bytes()));
  ASSERT_EQ(std::system(("midicsv '" + file + "' '" + csv + "'").c_str()), 0);
  EXPECT_EQ(contents(csv),
            "0, 0, Header, 0, 1, 480\n"
            "1, 0, Start_track\n"
            "1, 0, Text_t, \"" +
                longText +
                "\"\n"
                "1, 127, Note_on_c, 0, 60, 90\n"
                "1, 255, Note_on_c, 0, 60, 90\n"
                "1, 20255, Note_on_c, 0, 60, 90\n"
                "1, 20255, End_track\n"
                "0, 0, End_of_file\n");
}

}  // namespace
