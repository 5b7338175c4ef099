// The window's list of melodies: stepping through it, and the file it is saved as, read back.
#include "gui/MelodyHistory.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Exercises a list of melodies with a cursor, first in memory and then through its XML file. The
// entries made here keep the default tempo, generator, style and key, and the tests set only what
// they need to differ, mostly the seed, which then tells entries apart. The fixture gives each
// file test a directory of its own. One test saves and opens a varied list and compares it field
// by field; the other saves a good file, spoils one piece of its text at a time and checks that
// opening fails.
HistoryEntry entry(std::int32_t seed) {
  HistoryEntry made;
  made.score.notes = {0, 2, 4, 7, 9, 7, 4, 2, 0, 2, 4, 7, 9, 13, 4, 0};
  made.score.run.seed = seed;
  made.score.run.populationSize = 50000;
  made.score.run.generations = 30;
  made.score.run.mutationProbability = 0.3;
  made.fitness = 412.5;
  return made;
}

class MelodyHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = testing::TempDir() + "tavrel_history_XXXXXX";
    // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
    // writable buffer, and folder then holds the real path. If it fails, the fatal assertion keeps
    // the test body from running.
    ASSERT_NE(::mkdtemp(&folder[0]), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string folder;
};

TEST(MelodyHistory, StepsBackAndForwardWithinTheList) {
  MelodyHistory history;
  EXPECT_FALSE(history.back());
  EXPECT_FALSE(history.forward());
  history.add(entry(1));
  history.add(entry(2));
  history.add(entry(3));
  EXPECT_EQ(history.current().score.run.seed, 3);
  // Adding moves the cursor to the newest entry, so nothing lies ahead of it.
  EXPECT_FALSE(history.forward());
  EXPECT_TRUE(history.back());
  EXPECT_TRUE(history.back());
  EXPECT_FALSE(history.back());
  EXPECT_EQ(history.current().score.run.seed, 1);
  // Indexes start at 0, so with three entries 3 is just past the end, while 1 is the middle one
  // that replaceCurrent then overwrites without changing the size.
  EXPECT_FALSE(history.select(3));
  EXPECT_TRUE(history.select(1));
  HistoryEntry edited = entry(2);
  edited.edits = "3:7>8";
  history.replaceCurrent(edited);
  EXPECT_EQ(history.at(1).edits, "3:7>8");
  EXPECT_EQ(history.size(), 3u);
}

// Every field comes back exactly, the generator, the start melody, the edits and a third melody's
// lengths included.
TEST_F(MelodyHistoryTest, SavedListOpensAsItWas) {
  MelodyHistory history;
  history.add(entry(-7));
  HistoryEntry second = entry(2147483647);
  second.score.run.generator = Generator::wide;
  second.score.run.style = MelodyStyle::melodic;
  second.score.run.key = {11, Mode::harmonicMinor};
  // The sum is 0.30000000000000004 as a double, not 0.3, so the exact comparison below fails if
  // the file keeps too few digits.
  second.score.run.mutationProbability = 0.1 + 0.2;
  second.score.run.startMelody = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  second.score.tempo = 300;
  second.score.instrument = 127;
  second.fitness = -3.25;
  second.edits = "0:0>1 15:0>2";
  history.add(second);
  HistoryEntry third = entry(3);
  third.score.run.rhythm = true;
  third.score.notes = {0, 2, 4, 7, 4, 2, 0, 1, 2, 1, 0};
  // One length for each of the 11 notes, adding up to 32 eighths.
  third.score.lengths = {4, 4, 2, 2, 3, 1, 4, 2, 2, 4, 4};  // in eighths: four whole bars
  history.add(third);
  std::string reason;
  ASSERT_TRUE(history.save(folder + "/h.xml", &reason)) << reason;

  MelodyHistory opened;
  ASSERT_TRUE(opened.open(folder + "/h.xml", &reason)) << reason;
  ASSERT_EQ(opened.size(), 3u);
  // Opening leaves the cursor on the last entry.
  EXPECT_EQ(opened.currentIndex(), 2u);
  for (std::size_t i = 0; i < 3; ++i) {
    const HistoryEntry& a = history.at(i);
    const HistoryEntry& b = opened.at(i);
    EXPECT_EQ(b.score.notes, a.score.notes);
    EXPECT_EQ(b.score.run.seed, a.score.run.seed);
    EXPECT_EQ(b.score.run.populationSize, a.score.run.populationSize);
    EXPECT_EQ(b.score.run.generations, a.score.run.generations);
    EXPECT_EQ(b.score.run.mutationProbability, a.score.run.mutationProbability);
    EXPECT_EQ(b.score.run.generator, a.score.run.generator);
    EXPECT_EQ(b.score.run.style, a.score.run.style);
    EXPECT_EQ(b.score.run.key.tonic, a.score.run.key.tonic);
    EXPECT_EQ(b.score.run.key.mode, a.score.run.key.mode);
    EXPECT_EQ(b.score.run.startMelody, a.score.run.startMelody);
    EXPECT_EQ(b.score.run.rhythm, a.score.run.rhythm);
    EXPECT_EQ(b.score.lengths, a.score.lengths);
    EXPECT_EQ(b.score.tempo, a.score.tempo);
    EXPECT_EQ(b.score.instrument, a.score.instrument);
    EXPECT_EQ(b.fitness, a.fitness);
    EXPECT_EQ(b.edits, a.edits);
  }
}

// A file that is not such a list is refused with a reason, and the list stays as it was.
TEST_F(MelodyHistoryTest, AFileThatIsNoListLeavesTheListAsItWas) {
  MelodyHistory saved;
  saved.add(entry(5));
  std::string reason;
  ASSERT_TRUE(saved.save(folder + "/good.xml", &reason)) << reason;
  std::ifstream in(folder + "/good.xml");
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Works on a fresh copy each time, so every case has a single defect. If the text sought is
  // absent, replace throws std::out_of_range, so a case cannot silently test the unspoilt file.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The edits to the good file include a first note of 14, 15 notes instead of 16, and two lengths
  // for 16 notes.
  const std::string broken[] = {
      "",
      "not xml at all",
      "<Other/>",
      "<TavrelHistory version=\"1\"></TavrelHistory>",
      replaced("notes=\"0 2", "notes=\"14 2"),
      replaced("notes=\"0 2 4", "notes=\"0 2"),
      replaced("tempo=\"120\"", "tempo=\"10\""),
      replaced("generator=\"simple\"", "generator=\"other\""),
      replaced("seed=\"5\"", "seed=\"five\""),
      replaced("style=\"intervals\"", "style=\"other\""),
      replaced("mode=\"minor\"", "mode=\"aeolian\""),
      replaced("notes=", "lengths=\"4 4\" notes="),
  };
  for (const std::string& text : broken) {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // open reads it.
    std::ofstream(folder + "/bad.xml") << text;
    MelodyHistory history;
    // Seed 9 differs from the file's 5, so an entry taken from the refused file would show.
    history.add(entry(9));
    // Cleared so that the previous case's reason cannot pass for this one's.
    reason.clear();
    EXPECT_FALSE(history.open(folder + "/bad.xml", &reason)) << text;
    EXPECT_FALSE(reason.empty()) << text;
    ASSERT_EQ(history.size(), 1u) << text;
    EXPECT_EQ(history.current().score.run.seed, 9);
  }
  MelodyHistory history;
  EXPECT_FALSE(history.open(folder + "/missing.xml", &reason));
}

}  // namespace
}  // namespace tavrel
