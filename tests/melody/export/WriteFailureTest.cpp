// Every file writer refuses a place it cannot write with one reason and keeps the file that was there.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "melody/export/ExportFixture.h"
#include "melody/export/MidiFile.h"
#include "melody/export/MusicXmlFile.h"
#include "melody/export/WavFile.h"

namespace {

using testsupport::ExportTest;
using Writer = bool (*)(const std::string&, const tavrel::Score&, std::string*);

// One signature for the three formats lets a test loop over them; the name serves as file name in
// the test folder and as label of a failed check.
const struct {
  const char* name;
  Writer write;
} writers[] = {{"melody.mid", tavrel::writeMidiFile},
               {"melody.musicxml", tavrel::writeMusicXmlFile},
               {"melody.wav", tavrel::writeWavFile}};

TEST_F(ExportTest, AFolderOrAMissingFolderAtThePathIsRefusedWithTheSystemsReason) {
  for (const auto& writer : writers) {
    const std::string folderAsFile = path(writer.name);
    ASSERT_EQ(mkdir(folderAsFile.c_str(), 0755), 0);
    std::string reason;
    EXPECT_FALSE(writer.write(folderAsFile, score, &reason)) << writer.name;
    EXPECT_EQ(reason, "Is a directory") << writer.name;
    // The same string is passed again, so the second refusal has to overwrite the first reason
    // rather than append to it.
    EXPECT_FALSE(writer.write(path("missing/") + writer.name, score, &reason)) << writer.name;
    EXPECT_EQ(reason, "No such file or directory") << writer.name;
  }
}

TEST_F(ExportTest, AnUnwritableFolderKeepsTheFileThatWasThere) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  for (const auto& writer : writers) {
    std::ofstream(path(writer.name)) << "kept";
  }
  // Only the folder loses its write bit; the files stay writable. A writer that truncated the old
  // file in place would succeed here, so the expected refusal has to come from creating something
  // in the folder.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  for (const auto& writer : writers) {
    std::string reason;
    EXPECT_FALSE(writer.write(path(writer.name), score, &reason)) << writer.name;
    EXPECT_EQ(reason, "Permission denied") << writer.name;
    EXPECT_EQ(contents(path(writer.name)), "kept") << writer.name;
  }
  // Entries of a read-only folder cannot be deleted, so the write bit has to return before
  // cleanup.
  chmod(folder.c_str(), 0755);
}

TEST_F(ExportTest, AMissingSoundFontIsNamedWithItsPackageAndTheOldAudioIsKept) {
  const std::string file = path("melody.wav");
  std::ofstream(file) << "kept";
  ::setenv("TAVREL_SOUNDFONT", path("none.sf2").c_str(), 1);
  std::string reason;
  // The result is only stored here: the variable belongs to the whole process and is unset before
  // the checks, so later tests do not inherit it.
  const bool written = tavrel::writeWavFile(file, score, &reason);
  ::unsetenv("TAVREL_SOUNDFONT");
  EXPECT_FALSE(written);
  EXPECT_EQ(reason,
            "no sound font at " + path("none.sf2") +
                " (install the Debian package fluid-soundfont-gm, or set TAVREL_SOUNDFONT to a .sf2 file)");
  EXPECT_EQ(contents(file), "kept");
}

}  // namespace
