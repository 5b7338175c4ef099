#include "melody/RhythmicMelody.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include <gtest/gtest.h>

#include "melody/MelodyStyle.h"
#include "support/Context.h"
#include "support/XmlRoundTrip.h"
#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/xml/xmlparser.h>

namespace {

using testsupport::bound;
using Lengths = std::vector<std::int8_t>;

// Four bars exactly, no note across a bar line, every length one the notation can write.
void expectFourWholeBars(const Lengths& lengths, const std::string& what) {
  EXPECT_EQ(std::accumulate(lengths.begin(), lengths.end(), 0), tavrel::eighthsPerMelody) << what;
  int time = 0;
  for (const std::int8_t length : lengths) {
    EXPECT_TRUE(length >= tavrel::eighth && length <= tavrel::half) << what;
    EXPECT_EQ(time / tavrel::eighthsPerBar, (time + length - 1) / tavrel::eighthsPerBar) << what;
    time += length;
  }
}

std::shared_ptr<tavrel::RhythmicMelody> melody(std::array<std::int8_t, 4> patterns, std::int8_t firstPitch) {
  auto result = std::make_shared<tavrel::RhythmicMelody>();
  result->patterns = patterns;
  for (std::size_t i = 0; i < result->places.size(); ++i) {
    result->places[i] = static_cast<std::int8_t>((firstPitch + i) % 14);
  }
  result->sound();
  return result;
}

TEST(RhythmicMelody, EveryPatternFillsABarAndStartsNotesOnBeatsOneAndThree) {
  for (const tavrel::RhythmPattern& pattern : tavrel::rhythmPatterns) {
    EXPECT_EQ(std::accumulate(pattern.begin(), pattern.end(), 0), tavrel::eighthsPerBar);
    int time = 0;
    bool onBeat3 = false;
    for (const std::int8_t length : pattern) {
      onBeat3 = onBeat3 || time == tavrel::eighthsPerBar / 2;
      time += length;
    }
    EXPECT_TRUE(onBeat3);
  }
}

// The notes sound from the places where the patterns start them: bar 1 in half notes sounds places
// 0 and 4, bar 2 in eighths and a half (1 1 1 1 4) places 8, 9, 10, 11 and 12.
TEST(RhythmicMelody, SoundsThePlacesThePatternsStart) {
  const auto line = melody({3, 14, 0, 3}, 0);
  EXPECT_EQ(line->notes, (Lengths{0, 4, 8, 9, 10, 11, 12, 2, 4, 6, 8, 10, 0}));
  EXPECT_EQ(line->lengths, (Lengths{4, 4, 1, 1, 1, 1, 4, 2, 2, 2, 2, 4, 4}));
  expectFourWholeBars(line->lengths, "sounded");
}

// The bar words give back the sounding notes and their lengths, every pattern in every bar, and
// change with a sounding place but not with a place nobody hears.
TEST(RhythmicMelody, BarWordsHoldWhatSoundsAndNothingElse) {
  const auto patternCount = static_cast<std::int8_t>(tavrel::rhythmPatterns.size());
  for (std::int8_t p = 0; p < patternCount; ++p) {
    const auto line = melody({p, static_cast<std::int8_t>((p + 1) % patternCount),
                              static_cast<std::int8_t>((p + 5) % patternCount),
                              static_cast<std::int8_t>((p + 11) % patternCount)},
                             p);
    const auto words = line->barWords();
    std::array<std::uint8_t, tavrel::eighthsPerMelody> bytes{};
    std::memcpy(bytes.data(), words.data(), bytes.size());
    Lengths notes, lengths;
    for (const std::uint8_t byte : bytes) {
      if (byte != 0) {
        notes.push_back(static_cast<std::int8_t>(byte & 0x0F));
        lengths.push_back(static_cast<std::int8_t>(byte >> 4));
      }
    }
    EXPECT_EQ(notes, line->notes) << "patterns from " << int{p};
    EXPECT_EQ(lengths, line->lengths) << "patterns from " << int{p};

    auto changed = *line;
    // The eighth after the onset of the first note longer than an eighth: held, not sounded.
    std::size_t unheard = 1;
    for (std::size_t i = 0; line->lengths[i] == tavrel::eighth; ++i) unheard += tavrel::eighth;
    changed.places[unheard] = static_cast<std::int8_t>((changed.places[unheard] + 1) % 14);
    EXPECT_EQ(changed.barWords(), words) << "patterns from " << int{p};
    changed.places[0] = static_cast<std::int8_t>((changed.places[0] + 1) % 14);
    EXPECT_NE(changed.barWords(), words) << "patterns from " << int{p};
  }
}

// Seeded, the operators and the initialisation never leave the four bars, and a child's places
// each come from one of its parents at the same place.
TEST(RhythmicMelody, OperatorsKeepFourWholeBars) {
  const vendil::StateP state = testsupport::makeState();
  state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(11));
  auto crossover = bound<tavrel::RhythmicMelodyCrossover>(state);
  auto mutation = bound<tavrel::RhythmicMelodyMutation>(state);
  std::vector<std::shared_ptr<tavrel::RhythmicMelody>> pool;
  for (int i = 0; i < 6; ++i) {
    pool.push_back(std::make_shared<tavrel::RhythmicMelody>());
    ASSERT_TRUE(pool.back()->initialize(state));
    expectFourWholeBars(pool.back()->lengths, "initialised");
    EXPECT_TRUE(std::count(tavrel::chordNotes.begin(), tavrel::chordNotes.end(), pool.back()->notes.front()));
    EXPECT_TRUE(std::count(tavrel::chordNotes.begin(), tavrel::chordNotes.end(), pool.back()->notes.back()));
  }
  bool rhythmChanged = false;
  for (int round = 0; round < 300; ++round) {
    const auto& a = pool[static_cast<std::size_t>(round % 6)];
    const auto& b = pool[static_cast<std::size_t>((round + 1) % 6)];
    auto child = std::make_shared<tavrel::RhythmicMelody>(*pool[static_cast<std::size_t>((round + 2) % 6)]);
    ASSERT_TRUE(crossover.mate(a, b, child));
    for (std::size_t i = 0; i < child->places.size(); ++i) {
      EXPECT_TRUE(child->places[i] == a->places[i] || child->places[i] == b->places[i]);
    }
    const auto before = child->patterns;
    ASSERT_TRUE(mutation.mutate(child));
    rhythmChanged = rhythmChanged || child->patterns != before;
    // The operators leave the sounding to the reader.
    child->soundIfChanged();
    expectFourWholeBars(child->lengths, "round " + std::to_string(round));
    // Whatever the operators remade or kept, the notes and lengths are those a melody made afresh
    // from the same places and patterns sounds.
    tavrel::RhythmicMelody resounded;
    resounded.places = child->places;
    resounded.patterns = child->patterns;
    resounded.sound();
    EXPECT_EQ(child->notes, resounded.notes) << "round " << round;
    EXPECT_EQ(child->lengths, resounded.lengths) << "round " << round;
    pool[static_cast<std::size_t>((round + 3) % 6)] = child;
  }
  EXPECT_TRUE(rhythmChanged);
}

// Children bred by the operators are sounded by the evaluators of both styles before they are
// scored: each scores a child as the melody made afresh from its places and patterns.
TEST(RhythmicMelody, EvaluatorsScoreTheMelodyABredChildSounds) {
  const vendil::StateP state = testsupport::makeState();
  state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(3));
  auto crossover = bound<tavrel::RhythmicMelodyCrossover>(state);
  auto mutation = bound<tavrel::RhythmicMelodyMutation>(state);
  const tavrel::Key key{2, tavrel::Mode::harmonicMinor};  // D harmonic minor
  for (const tavrel::MelodyStyle style : tavrel::melodyStyles) {
    const vendil::EvaluateOpP evaluator = tavrel::makeEvaluator(style, key, true);
    std::vector<std::shared_ptr<tavrel::RhythmicMelody>> pool(4);
    for (auto& member : pool) {
      member = std::make_shared<tavrel::RhythmicMelody>();
      ASSERT_TRUE(member->initialize(state));
    }
    for (int round = 0; round < 200; ++round) {
      auto child = std::make_shared<tavrel::RhythmicMelody>();
      ASSERT_TRUE(crossover.mate(pool[static_cast<std::size_t>(round % 4)],
                                 pool[static_cast<std::size_t>((round + 1) % 4)], child));
      if (round % 2 == 0) {
        ASSERT_TRUE(mutation.mutate(child));
      }
      tavrel::RhythmicMelody resounded;
      resounded.places = child->places;
      resounded.patterns = child->patterns;
      resounded.sound();
      auto individual = std::make_shared<vendil::Individual>();
      individual->push_back(child);
      EXPECT_EQ(evaluator->evaluate(individual)->value,
                tavrel::scoreMelody(resounded.notes, style, key, resounded.lengths).score)
          << tavrel::styleName(style) << ", round " << round;
      pool[static_cast<std::size_t>((round + 2) % 4)] = child;
    }
  }
}

// With parents that differ at every place and in every bar, a child shows where the cut fell: its
// places are one parent's up to the cut and the other's from it, and its bars are the first
// parent's only where they end by the cut. The child may be either parent, or a third melody.
TEST(RhythmicMelody, CrossoverTakesTheHeadBeforeTheCutAndTheTailFromIt) {
  const vendil::StateP state = testsupport::makeState();
  state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(5));
  auto crossover = bound<tavrel::RhythmicMelodyCrossover>(state);
  std::vector<int> cutsSeen(tavrel::eighthsPerMelody, 0);
  for (int round = 0; round < 600; ++round) {
    auto first = std::make_shared<tavrel::RhythmicMelody>();
    auto second = std::make_shared<tavrel::RhythmicMelody>();
    first->places.fill(2);
    second->places.fill(9);
    first->patterns = {0, 1, 2, 3};
    second->patterns = {4, 5, 6, 7};
    first->sound();
    second->sound();
    const tavrel::RhythmicMelody firstBefore = *first;
    const tavrel::RhythmicMelody secondBefore = *second;
    const std::shared_ptr<tavrel::RhythmicMelody> children[] = {std::make_shared<tavrel::RhythmicMelody>(),
                                                                first, second};
    const auto& child = children[round % 3];
    ASSERT_TRUE(crossover.mate(first, second, child));
    const tavrel::RhythmicMelody& head = child->places[0] == 2 ? firstBefore : secondBefore;
    const tavrel::RhythmicMelody& tail = child->places[0] == 2 ? secondBefore : firstBefore;
    const auto cut = static_cast<std::size_t>(
        std::find(child->places.begin(), child->places.end(), tail.places[0]) - child->places.begin());
    ASSERT_GE(cut, 1u);
    ASSERT_LT(cut, child->places.size());
    ++cutsSeen[cut];
    for (std::size_t place = cut; place < child->places.size(); ++place) {
      EXPECT_EQ(child->places[place], tail.places[place]) << "cut " << cut << ", place " << place;
    }
    for (std::size_t bar = 0; bar < child->patterns.size(); ++bar) {
      const bool headBar = (bar + 1) * tavrel::eighthsPerBar <= cut;
      EXPECT_EQ(child->patterns[bar], (headBar ? head : tail).patterns[bar]) << "cut " << cut << ", bar " << bar;
    }
  }
  // Every cut from the first place to the last was drawn, the bars' edges among them.
  EXPECT_EQ(std::count(cutsSeen.begin() + 1, cutsSeen.end(), 0), 0);
}

TEST(RhythmicMelody, ReadsBackWhatItWroteAndRefusesWhatIsNoMelody) {
  const auto written = melody({1, 15, 8, 2}, 3);
  vendil::XmlElement element;
  written->write(element);
  tavrel::RhythmicMelody read;
  ASSERT_TRUE(read.read(testsupport::reparsed(element)));
  EXPECT_EQ(read.places, written->places);
  EXPECT_EQ(read.patterns, written->patterns);
  EXPECT_EQ(read.lengths, written->lengths);

  const std::string places = "a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 "
                             "a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1 a1";
  const std::string refused[] = {
      "<RhythmicMelody patterns=\"0 0 0 16\">" + places + "</RhythmicMelody>",
      "<RhythmicMelody patterns=\"0 0 0\">" + places + "</RhythmicMelody>",
      "<RhythmicMelody>" + places + "</RhythmicMelody>",
      "<RhythmicMelody patterns=\"0 0 0 0\">a1 a1</RhythmicMelody>",
      "<RhythmicMelody patterns=\"0 0 0 0\">" + places.substr(3) + " x1</RhythmicMelody>",
      "<NoteVector patterns=\"0 0 0 0\">" + places + "</NoteVector>",
  };
  for (const std::string& text : refused) {
    tavrel::RhythmicMelody kept = *written;
    EXPECT_FALSE(kept.read(testsupport::elementOf(text))) << text;
    EXPECT_EQ(kept.places, written->places) << text;
    EXPECT_EQ(kept.patterns, written->patterns) << text;
  }
  const std::string fine = "<RhythmicMelody patterns=\"0 0 0 15\">" + places + "</RhythmicMelody>";
  EXPECT_TRUE(read.read(testsupport::elementOf(fine)));
}

}  // namespace
