#include "programs/ComposerCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "melody/Composer.h"
#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "support/TempFolder.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string errors;
};

Outcome command(const tavrel::ComposeOptions& options) {
  std::ostringstream out;
  std::ostringstream errors;
  const int code = tavrel::composeCommand(options, out, errors);
  return {code, out.str(), errors.str()};
}

tavrel::ComposeOptions seeded(bool quiet) {
  tavrel::ComposeOptions options;
  options.population = "12";
  options.generations = "4";
  options.seed = "9";
  options.quiet = quiet;
  return options;
}

TEST(ComposeCommand, RefusesBadValuesWithOneLineAndNoRun) {
  struct Case {
    const char* option;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"population", "abc", "--population \"abc\": not a whole number\n"},
      {"population", "", "--population \"\": not a whole number\n"},
      {"population", "12x", "--population \"12x\": not a whole number\n"},
      {"population", "1.5", "--population \"1.5\": not a whole number\n"},
      {"population", "12 ", "--population \"12 \": not a whole number\n"},
      {"population", "0", "--population \"0\": must be at least 1\n"},
      {"population", "-3", "--population \"-3\": must be at least 1\n"},
      {"population", "4294967296",
       "--population \"4294967296\": too large for the memory this process may use\n"},
      {"population", "99999999999999999999999",
       "--population \"99999999999999999999999\": too large for the memory this process may use\n"},
      {"generations", "ten", "--generations \"ten\": not a whole number\n"},
      {"generations", "-1", "--generations \"-1\": must be at least 1\n"},
      {"generations", "0", "--generations \"0\": must be at least 1\n"},
      {"generations", "4294967296", "--generations \"4294967296\": must be at most 4294967295\n"},
      {"mutation", "half", "--mutation \"half\": not a real number\n"},
      {"mutation", "1.5", "--mutation \"1.5\": must lie between 0 and 1\n"},
      {"mutation", "-0.1", "--mutation \"-0.1\": must lie between 0 and 1\n"},
      {"mutation", "nan", "--mutation \"nan\": must lie between 0 and 1\n"},
      {"mutation", "inf", "--mutation \"inf\": must lie between 0 and 1\n"},
      {"seed", "x1", "--seed \"x1\": not a whole number\n"},
      {"seed", "2147483648", "--seed \"2147483648\": must fit a signed 32-bit integer\n"},
      {"seed", "-2147483649", "--seed \"-2147483649\": must fit a signed 32-bit integer\n"},
      {"tempo", "fast", "--tempo \"fast\": not a whole number\n"},
      {"tempo", "19", "--tempo \"19\": must lie between 20 and 300\n"},
      {"tempo", "301", "--tempo \"301\": must lie between 20 and 300\n"},
      {"instrument", "-1", "--instrument \"-1\": must lie between 0 and 127\n"},
      {"instrument", "128", "--instrument \"128\": must lie between 0 and 127\n"},
      {"generator", "mt19937", "--generator \"mt19937\": must be simple or mt64\n"},
      {"generator", "", "--generator \"\": must be simple or mt64\n"},
      {"style", "Melodic", "--style \"Melodic\": must be intervals or melodic\n"},
      {"key", "b", "--key \"b\": must be one of c c# d d# e f f# g g# a a# h\n"},
      {"mode", "aeolian",
       "--mode \"aeolian\": must be one of minor harmonic major dorian phrygian lydian mixolydian\n"},
  };
  for (const Case& c : cases) {
    tavrel::ComposeOptions options = seeded(false);
    const std::string option = c.option;
    (option == "population"    ? options.population
     : option == "generations" ? options.generations
     : option == "mutation"    ? options.mutation
     : option == "tempo"       ? options.tempo
     : option == "instrument"  ? options.instrument
     : option == "generator"   ? options.generator
     : option == "style"       ? options.style
     : option == "key"         ? options.key
     : option == "mode"        ? options.mode
                               : options.seed) = c.value;
    const Outcome outcome = command(options);
    EXPECT_EQ(outcome.code, tavrel::exitBadUsage) << c.option << " " << c.value;
    EXPECT_EQ(outcome.errors, c.message);
    EXPECT_EQ(outcome.out, "") << c.option << " " << c.value;
  }
}

TEST(ComposeCommand, AcceptsTheEdgesOfEachRange) {
  tavrel::ComposeOptions options = seeded(true);
  options.population = " 1";
  options.generations = "1";
  options.mutation = "1";
  options.seed = "-2147483648";
  options.tempo = "20";
  options.instrument = "0";
  EXPECT_EQ(command(options).code, tavrel::exitSuccess);
  options.mutation = "0";
  options.seed = "2147483647";
  options.tempo = "300";
  options.instrument = "127";
  EXPECT_EQ(command(options).code, tavrel::exitSuccess);
}

TEST(ComposeCommand, QuietPrintsTheMelodyAndItsFitnessOnly) {
  tavrel::ComposeSettings settings;
  settings.populationSize = 12;
  settings.generations = 4;
  settings.seed = 9;
  const auto melody = tavrel::compose(settings);
  ASSERT_TRUE(melody);

  const Outcome outcome = command(seeded(true));
  EXPECT_EQ(outcome.code, tavrel::exitSuccess);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.out, tavrel::noteNamesText(melody->notes) + "\nNajbolji fitness: " +
                             std::to_string(static_cast<int>(melody->fitness)) + "\n");
}

TEST(ComposeCommand, FullOutputIsTheRunFollowedByTheFitnessLine) {
  const Outcome quiet = command(seeded(true));
  const Outcome full = command(seeded(false));
  EXPECT_EQ(full.code, tavrel::exitSuccess);
  const std::string last = quiet.out.substr(quiet.out.find("Najbolji fitness: "));
  ASSERT_GT(full.out.size(), last.size());
  EXPECT_EQ(full.out.substr(full.out.size() - last.size()), last);
  EXPECT_NE(full.out.find("\nBest of run: \n<HallOfFame"), std::string::npos);
}

// The seed shown for a run given none composes the same melody when given back.
TEST(ComposeCommand, WithoutASeedAFreshOneIsShownAndRepeatsTheRun) {
  tavrel::ComposeOptions options = seeded(true);
  options.seed = "0";
  const Outcome fresh = command(options);
  EXPECT_EQ(fresh.code, tavrel::exitSuccess);
  ASSERT_EQ(fresh.errors.rfind("Sjeme: ", 0), 0u) << fresh.errors;
  ASSERT_EQ(fresh.errors.back(), '\n');
  options.seed = fresh.errors.substr(7, fresh.errors.size() - 8);
  const Outcome again = command(options);
  EXPECT_EQ(again.errors, "");
  EXPECT_EQ(again.out, fresh.out);
  // Two fresh seeds drawn at once differ.
  EXPECT_NE(tavrel::freshSeed(), tavrel::freshSeed());
}

// Every file is written after the result is printed and changes nothing before it; a file that
// cannot be written costs only itself.
TEST(ComposeCommand, FilesLeaveTheOutputAsItWasAndAFailureCostsOnlyItsOwnFile) {
  const std::string folder = testing::TempDir() + "compose-files-" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  tavrel::ComposeOptions options = seeded(false);
  options.files.midi = folder + "/m.mid";
  options.files.musicXml = folder;  // a folder: refused
  options.files.wav = folder + "/m.wav";
  tavrel::MediaPlugin media(TAVREL_MEDIA_PLUGIN);
  options.files.media = &media;
  const Outcome withFiles = command(options);
  EXPECT_EQ(withFiles.code, tavrel::exitFileFailed);
  EXPECT_EQ(withFiles.out, command(seeded(false)).out);
  EXPECT_EQ(withFiles.errors, "--musicxml \"" + folder + "\": not written: Is a directory\n");
  struct stat status;
  EXPECT_EQ(::stat((folder + "/m.mid").c_str(), &status), 0);
  EXPECT_EQ(::stat((folder + "/m.wav").c_str(), &status), 0);
  std::system(("rm -rf '" + folder + "'").c_str());
}

// The sound and picture plug-in is loaded only for the options that need it: without it those
// options fail, each in one line naming the file and why, and everything else is written.
TEST(ComposeCommand, AMissingPlugInCostsOnlyTheFilesThatNeedIt) {
  const std::string folder = testing::TempDir() + "compose-plugin-" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  tavrel::MediaPlugin missing(folder + "/none.so");
  tavrel::ComposeOptions options = seeded(true);
  options.files.media = &missing;
  options.files.midi = folder + "/m.mid";
  options.files.wav = folder + "/m.wav";
  options.files.png = folder + "/m.png";
  options.files.play = true;
  const Outcome outcome = command(options);
  EXPECT_EQ(outcome.code, tavrel::exitFileFailed);
  EXPECT_EQ(outcome.out, command(seeded(true)).out);
  const std::string why = "the sound and picture plug-in cannot be loaded (" + folder +
                          "/none.so: cannot open shared object file: No such file or directory)";
  EXPECT_EQ(outcome.errors, "--wav \"" + folder + "/m.wav\": not written: " + why + "\n--png \"" + folder +
                                "/m.png\": not written: " + why + "\n--play: " + why + "\n");
  struct stat status;
  EXPECT_EQ(::stat((folder + "/m.mid").c_str(), &status), 0);
  EXPECT_NE(::stat((folder + "/m.wav").c_str(), &status), 0);
  // An ordinary run never looks for it.
  tavrel::ComposeOptions quiet = seeded(true);
  quiet.files.media = &missing;
  EXPECT_EQ(command(quiet).code, tavrel::exitSuccess);
  std::system(("rm -rf '" + folder + "'").c_str());
}

// Two files that are one file would keep only the last writer's bytes: refused in one line before
// the run, whether the names are equal or meet through a link.
TEST(ComposeCommand, RefusesFilesThatAreOneFileBeforeTheRun) {
  const testsupport::TempFolder folder;
  std::filesystem::create_symlink(folder / "m.mid", folder / "link.mid");
  const struct {
    std::string midi, musicXml, wav, svg;
    std::string message;
  } cases[] = {
      {folder / "a", folder / "a", folder / "a", "",
       "tavrel-compose: --midi \"" + folder / "a" + "\" and --musicxml \"" + folder / "a" + "\" are the same file\n"},
      {"", folder / "b", "", folder / "b",
       "tavrel-compose: --musicxml \"" + folder / "b" + "\" and --svg \"" + folder / "b" + "\" are the same file\n"},
      {folder / "m.mid", "", folder / "link.mid", "",
       "tavrel-compose: --midi \"" + folder / "m.mid" + "\" and --wav \"" + folder / "link.mid" +
           "\" are the same file\n"},
  };
  for (const auto& c : cases) {
    tavrel::ComposeOptions options = seeded(true);
    options.files.midi = c.midi;
    options.files.musicXml = c.musicXml;
    options.files.wav = c.wav;
    options.files.svg = c.svg;
    const Outcome outcome = command(options);
    EXPECT_EQ(outcome.code, tavrel::exitBadUsage);
    EXPECT_EQ(outcome.errors, c.message);
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "a")) << "nothing is written";
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.mid"));
  // Distinct files go ahead.
  tavrel::ComposeOptions options = seeded(true);
  options.files.midi = folder / "c.mid";
  options.files.musicXml = folder / "c.musicxml";
  EXPECT_EQ(command(options).code, tavrel::exitSuccess);
}

// The A-minor scale up and down, scored by both styles: the interval score's 180 and the melodic
// breakdown worked out by hand (the two Zipf distances aside).
TEST(ComposeCommand, ScorePrintsTheScoreAndExplainsItFeatureByFeature) {
  const char* scale = "a1 h1 c1 d1 e1 f1 g1 a2 g1 f1 e1 d1 c1 h1 a1 a1";
  struct Case {
    const char* style;
    bool explain;
    const char* out;
  };
  const Case cases[] = {
      {"intervals", false, "Ocjena: 180\n"},
      {"intervals", true, "intervalScores: 180 * 1 = 180\nOcjena: 180\n"},
      {"melodic", false, "Ocjena: 88.9351\n"},
      {"melodic", true,
       "stepMotion: 0.933333 * 60 = 56\n"
       "wideLeaps: 0 * -60 = 0\n"
       "unfilledGaps: 0 * -6 = 0\n"
       "tritones: 0 * -10 = 0\n"
       "rangeExcess: 0 * -4 = 0\n"
       "rangeShortfall: 0 * -3 = 0\n"
       "arch: 1 * 8 = 8\n"
       "tonicEnding: 1 * 30 = 30\n"
       "stepIntoTonic: 0 * 10 = 0\n"
       "halfCadence: 0 * 8 = 0\n"
       "strongBeatHarmony: 1 * 12 = 12\n"
       "intervalRuns: 0 * -15 = 0\n"
       "oscillation: 0 * -8 = 0\n"
       "fewPitches: 0 * -15 = 0\n"
       "pitchZipf: 0.693934 * -10 = -6.93934\n"
       "intervalZipf: 1.01256 * -10 = -10.1256\n"
       "barRepeat: 0 * 9 = 0\n"
       "Ocjena: 88.9351\n"},
  };
  for (const Case& c : cases) {
    tavrel::ComposeOptions options;
    options.scoring = true;
    options.scoreNotes = scale;
    options.style = c.style;
    options.explain = c.explain;
    const Outcome outcome = command(options);
    EXPECT_EQ(outcome.code, tavrel::exitSuccess) << c.style;
    EXPECT_EQ(outcome.errors, "") << c.style;
    EXPECT_EQ(outcome.out, c.out) << c.style << (c.explain ? " explained" : "");
  }
}

TEST(ComposeCommand, ScoreRefusesWhatIsNoMelodyWithOneLine) {
  struct Case {
    const char* notes;
    const char* style;
    const char* message;
  };
  const Case cases[] = {
      {"e1 x9 a1", "intervals",
       "--score \"e1 x9 a1\": unknown note \"x9\"; the notes are a1 h1 c1 d1 e1 f1 g1 a2 h2 c2 d2 e2 f2 "
       "g2\n"},
      {"e1 g#1", "melodic",  // a name of the table that is no scale note
       "--score \"e1 g#1\": unknown note \"g#1\"; the notes are a1 h1 c1 d1 e1 f1 g1 a2 h2 c2 d2 e2 f2 g2\n"},
      {"e1", "melodic", "--score \"e1\": needs at least 2 notes\n"},
      {"", "intervals", "--score \"\": needs at least 2 notes\n"},
      {"e1 a1", "pretty", "--style \"pretty\": must be intervals or melodic\n"},
  };
  for (const Case& c : cases) {
    tavrel::ComposeOptions options;
    options.scoring = true;
    options.scoreNotes = c.notes;
    options.style = c.style;
    const Outcome outcome = command(options);
    EXPECT_EQ(outcome.code, tavrel::exitBadUsage) << c.notes;
    EXPECT_EQ(outcome.errors, c.message);
    EXPECT_EQ(outcome.out, "") << c.notes;
  }
}

// A composed run with a style and a key prints what the library composes with the same settings
// (the window's way), the melody named in its key.
TEST(ComposeCommand, StyleAndKeyComposeAsTheLibraryDoes) {
  struct Case {
    const char* style;
    const char* key;
    const char* mode;
    tavrel::MelodyStyle libraryStyle;
    tavrel::Key libraryKey;
    bool rhythm;
  };
  const Case cases[] = {
      {"melodic", "a", "minor", tavrel::MelodyStyle::melodic, {}, false},
      {"melodic", "a", "harmonic", tavrel::MelodyStyle::melodic, {9, tavrel::Mode::harmonicMinor}, false},
      {"intervals", "f#", "lydian", tavrel::MelodyStyle::intervals, {6, tavrel::Mode::lydian}, false},
      {"melodic", "d", "dorian", tavrel::MelodyStyle::melodic, {2, tavrel::Mode::dorian}, true},
      {"intervals", "a", "minor", tavrel::MelodyStyle::intervals, {}, true},
  };
  for (const Case& c : cases) {
    tavrel::ComposeSettings settings;
    settings.populationSize = 12;
    settings.generations = 4;
    settings.seed = 9;
    settings.style = c.libraryStyle;
    settings.key = c.libraryKey;
    settings.rhythm = c.rhythm;
    const auto melody = tavrel::compose(settings);
    ASSERT_TRUE(melody);
    tavrel::ComposeOptions options = seeded(true);
    options.style = c.style;
    options.key = c.key;
    options.mode = c.mode;
    options.rhythm = c.rhythm;
    const Outcome outcome = command(options);
    EXPECT_EQ(outcome.code, tavrel::exitSuccess);
    EXPECT_EQ(outcome.out, tavrel::melodyText(melody->notes, melody->lengths, c.libraryKey) + "\nNajbolji fitness: " +
                               std::to_string(static_cast<int>(melody->fitness)) + "\n")
        << c.style << " " << c.key << " " << c.mode;
  }
}

// --score reads the names of the chosen key and scores with its intervals: a1 g#1 a2 is a semitone
// below the octave in harmonic minor (a fifth and a semitone), g1 is no note of it.
TEST(ComposeCommand, ScoreReadsTheNamesOfTheKey) {
  tavrel::ComposeOptions options;
  options.scoring = true;
  options.mode = "harmonic";
  options.scoreNotes = "a1 e1 g#1 a2";  // a fifth 35, a major third 40, a minor second 5
  EXPECT_EQ(command(options).out, "Ocjena: 80\n");
  options.scoreNotes = "a1 g1";
  EXPECT_EQ(
      command(options).errors,
      "--score \"a1 g1\": unknown note \"g1\"; the notes are a1 h1 c1 d1 e1 f1 g#1 a2 h2 c2 d2 e2 f2 g#2\n");
}

// --score reads lengths after the names: any length given (or --rhythm) adds the rhythm features
// to the melodic breakdown; the interval score ignores them. A length it cannot write is refused.
TEST(ComposeCommand, ScoreReadsLengthsAndScoresTheRhythm) {
  tavrel::ComposeOptions options;
  options.scoring = true;
  options.explain = true;
  options.style = "melodic";
  options.scoreNotes = "a1 c1 e1 a2";
  const std::string plain = command(options).out;
  EXPECT_EQ(plain.find("longEnding"), std::string::npos);
  options.scoreNotes = "a1:8 c1:8 e1 a2:2";
  const std::string timed = command(options).out;
  EXPECT_NE(timed.find("\nlengthVariety: 3 * 3 = 9\n"), std::string::npos) << timed;
  EXPECT_NE(timed.find("\nlongEnding: 1 * 10 = 10\n"), std::string::npos) << timed;
  options.scoreNotes = "a1 c1 e1 a2";
  options.rhythm = true;
  EXPECT_NE(command(options).out.find("\nlengthVariety: 1 * 3 = 3\n"), std::string::npos);

  options.style = "intervals";
  options.explain = false;
  options.scoreNotes = "a1:2 e1:8 g1 a2:4.";
  EXPECT_EQ(command(options).out, "Ocjena: 100\n");  // a fifth 35, a minor third 50, a whole tone 15
  options.scoreNotes = "a1 e1 g1 a2";
  EXPECT_EQ(command(options).out, "Ocjena: 100\n");

  options.scoreNotes = "a1 e1:16";
  const Outcome refused = command(options);
  EXPECT_EQ(refused.code, tavrel::exitBadUsage);
  EXPECT_EQ(refused.errors, "--score \"a1 e1:16\": unknown length \":16\"; the lengths are :8 :4 :4. :2\n");
}

}  // namespace
