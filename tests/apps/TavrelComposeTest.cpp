// Runs the built tavrel-compose as a user would and checks its streams and exit code.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

// Splits at newlines. A final newline adds no empty entry, so "a\nb\n" and "a\nb" both give two
// lines, and empty text gives none; blank lines in between are kept and counted.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    result.push_back(line);
  }
  return result;
}

testsupport::ProgramOutcome runCompose(const std::vector<std::string>& arguments) {
  return testsupport::runProgram(TAVREL_COMPOSE, arguments);
}

TEST(TavrelCompose, QuietPrintsTheMelodyAndTheFitnessLine) {
  const testsupport::ProgramOutcome outcome = runCompose({"--seed", "1", "--quiet"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.errors, "");
  const auto printed = lines(outcome.out);
  // An assertion rather than an expectation, because the checks below index both lines.
  ASSERT_EQ(printed.size(), 2u);
  // Sixteen scale note names, each followed by one space.
  const std::set<std::string> scale = {"a1", "h1", "c1", "d1", "e1", "f1", "g1",
                                       "a2", "h2", "c2", "d2", "e2", "f2", "g2"};
  // Extraction by whitespace drops the spaces between names, so the trailing space that belongs to
  // the format gets its own check after the loop.
  std::istringstream names(printed[0]);
  std::vector<std::string> melody;
  for (std::string name; names >> name;) {
    EXPECT_EQ(scale.count(name), 1u) << name;
    melody.push_back(name);
  }
  EXPECT_EQ(melody.size(), 16u);
  EXPECT_EQ(printed[0].back(), ' ');
  // Searching backwards from position 0 can match at the very start and nowhere else, which makes
  // this a "starts with" test; the same idiom recurs below.
  EXPECT_EQ(printed[1].rfind("Najbolji fitness: ", 0), 0u);
  // The label is 18 characters long, so the scan starts at the figure. Digits and a minus sign are
  // allowed; in "12.5" the point would be found at 20 and fail the test.
  EXPECT_EQ(printed[1].find_first_not_of("0123456789-", 18), std::string::npos);
}

// Both runs share a seed, so they must reach the same fitness. The quiet run prints just its
// melody and fitness, which makes the two texts searched for at the end marks of the fuller
// output.
TEST(TavrelCompose, FullOutputIsTheRunEndingWithTheQuietRunsResult) {
  const testsupport::ProgramOutcome quiet = runCompose({"--seed", "1", "--quiet"});
  const testsupport::ProgramOutcome full = runCompose({"--seed", "1"});
  EXPECT_EQ(full.code, 0);
  const auto printed = lines(full.out);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(printed.back(), lines(quiet.out).back());
  EXPECT_NE(full.out.find("Best of run: "), std::string::npos);
  EXPECT_NE(full.out.find("Nova: "), std::string::npos);
}

TEST(TavrelCompose, BadInputEndsWithOneLineAndExitCode2) {
  // The numeric cases sit at the edges: 2147483648 is one past the largest signed 32-bit integer,
  // and 4000000000 would still fit an unsigned one. Others cover the attached "=" form, a missing
  // value, a stray argument and a single note, which has no interval to score.
  const std::vector<std::vector<std::string>> cases = {
      {"--population", "many"},
      {"--population", "0"},
      {"--population", "-5"},
      {"--population", "4000000000"},
      {"--generations", "-1"},
      {"--generations", "2.5"},
      {"--generations=-1"},
      {"--mutation", "1.01"},
      {"--mutation", "x"},
      {"--seed", "2147483648"},
      {"--seed", "one"},
      {"--population"},
      {"--unknown"},
      {"extra"},
      {"--tempo", "10"},
      {"--instrument", "200"},
      {"--style", "nice"},
      {"--score", "e1 x9"},
      {"--score", "e1"},
      {"--key", "b"},
      {"--mode", "ionian"},
  };
  for (const auto& arguments : cases) {
    const testsupport::ProgramOutcome outcome = runCompose(arguments);
    const std::string shown = testing::PrintToString(arguments);
    EXPECT_EQ(outcome.code, 2) << shown;
    EXPECT_EQ(outcome.out, "") << shown;
    // A failure here ends the whole test with the remaining cases unrun, while the expectations
    // around it let the loop go on.
    ASSERT_EQ(lines(outcome.errors).size(), 1u) << shown << ": " << outcome.errors;
    // The line names the option.
    const std::string option = arguments[0].substr(0, arguments[0].find('='));
    // "--generations=-1" is cut at its "=" to "--generations"; an argument without one is searched
    // for whole, so the stray "extra" must be quoted back too.
    EXPECT_NE(outcome.errors.find(option), std::string::npos) << shown << ": " << outcome.errors;
  }
}

// Scoring composes nothing: only the score line, whatever the other options say.
TEST(TavrelCompose, ScorePrintsOnlyTheScore) {
  // The octave number changes at a, so a2 lies just above g1 and c1 to a2 is a sixth. The
  // population option is there to show that it has no effect on scoring.
  const testsupport::ProgramOutcome intervals = runCompose({"--score", "e1 c1 a2", "--population", "5"});
  EXPECT_EQ(intervals.code, 0);
  EXPECT_EQ(intervals.errors, "");
  EXPECT_EQ(intervals.out, "Ocjena: 85\n");  // a major third, 40, and a major sixth, 45
  const testsupport::ProgramOutcome melodic =
      runCompose({"--style", "melodic", "--score", "h1 a1", "--explain"});
  EXPECT_EQ(melodic.code, 0);
  // The explanation takes 17 lines and the score stays last, so a script can still read the final
  // line.
  EXPECT_EQ(lines(melodic.out).size(), 18u);
  EXPECT_EQ(lines(melodic.out).back().rfind("Ocjena: ", 0), 0u);
}

TEST(TavrelCompose, HelpShowsTheUsage) {
  const testsupport::ProgramOutcome outcome = runCompose({"--help"});
  EXPECT_EQ(outcome.code, 0);
  // The list is kept by hand: an option added to the program is not checked until it is added
  // here.
  for (const char* option : {"--population", "--generations", "--mutation", "--seed", "--quiet", "--midi",
                             "--musicxml", "--wav", "--png", "--svg", "--play", "--tempo", "--instrument",
                             "--style", "--key", "--mode", "--score", "--explain"}) {
    EXPECT_NE(outcome.out.find(option), std::string::npos) << option;
  }
}

// A picture needs a display (or a build with the desktop toolkit): each one missing is one line
// naming its option and file and what to get, the other files are written, and the exit code says
// that a file failed.
TEST(TavrelCompose, PicturesWithoutADisplayAreToldAndTheOtherFilesWritten) {
  const testsupport::TempFile midi("no-display.mid");
  const testsupport::TempFile png("no-display.png");
  const testsupport::TempFile svg("no-display.svg");
  // The program is started through env with both display variables removed, so the result is the
  // same when the tests themselves run in a desktop session.
  const testsupport::ProgramOutcome outcome = testsupport::runProgram(
      "env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", TAVREL_COMPOSE, "--seed", "1", "--quiet", "--midi",
              midi.path(), "--png", png.path(), "--svg", svg.path()});
  // A failed output file gives 3, distinct from the 2 of bad input.
  EXPECT_EQ(outcome.code, 3);
  EXPECT_EQ(outcome.out, runCompose({"--seed", "1", "--quiet"}).out);
  // MThd is the tag that opens a standard MIDI file.
  EXPECT_EQ(midi.read().substr(0, 4), "MThd");
  EXPECT_EQ(png.read(), "");
  EXPECT_EQ(svg.read(), "");
  const auto told = lines(outcome.errors);
  // Two lines, one for each picture and in the order checked below; the MIDI file that succeeded
  // is not mentioned.
  ASSERT_EQ(told.size(), 2u) << outcome.errors;
  const std::string missing =
#ifdef TAVREL_DESKTOP
      "no display to draw on (set DISPLAY to a running X server, or run the program under xvfb-run from the "
      "Debian package xvfb)";
#else
      "this build draws no pictures (build it with the desktop program, which needs libwxgtk3.2-dev)";
#endif
  EXPECT_EQ(told[0], "--png \"" + png.path() + "\": not written: " + missing);
  EXPECT_EQ(told[1], "--svg \"" + svg.path() + "\": not written: " + missing);
}

}  // namespace
