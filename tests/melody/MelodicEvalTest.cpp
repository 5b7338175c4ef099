#include "melody/MelodicEval.h"

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "melody/Composer.h"
#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "melody/RhythmicMelody.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace {

std::vector<std::int8_t> melody(const std::string& names) {
  std::istringstream words(names);
  std::vector<std::int8_t> notes;
  for (std::string name; words >> name;) {
    notes.push_back(tavrel::noteIndexNamed(name).value());
  }
  return notes;
}

// Notes written with their lengths ("e1:8 c1 a1:2"), as the composer prints them; without any
// length written, a melody without lengths.
struct Written {
  std::vector<std::int8_t> notes;
  std::vector<std::int8_t> lengths;
};
Written written(const std::string& text, const tavrel::Key& key = {}) {
  std::istringstream words(text);
  Written result;
  bool lengthGiven = false;
  for (std::string word; words >> word;) {
    const auto note = tavrel::writtenNote(word, key).value();  // a name the key lacks throws
    result.notes.push_back(note.note);
    result.lengths.push_back(note.length);
    lengthGiven = lengthGiven || note.lengthGiven;
  }
  if (!lengthGiven) result.lengths.clear();
  return result;
}

double measureOf(const std::string& feature, const std::string& names) {
  const Written line = written(names);
  for (const tavrel::FeatureScore& part : tavrel::melodicBreakdown(line.notes, {}, line.lengths)) {
    if (part.feature->name == feature) {
      return part.value;
    }
  }
  ADD_FAILURE() << "no feature " << feature;
  return 0.0;
}

// Each feature measured on melodies small enough to count by hand.
TEST(MelodicEval, EachFeatureMeasuresWhatItNames) {
  struct Case {
    const char* feature;
    const char* melody;
    double value;
      // The rhythm's, for melodies written with lengths.
  };
  const Case cases[] = {
      {"stepMotion", "a1 h1 c1", 1.0},  // a major and a minor second
      {"stepMotion", "a1 c1 e1", 0.0},  // thirds are not steps
      {"stepMotion", "a1 h1 e1", 0.5},
      {"stepMotion", "a1 a1", 0.0},  // a repeated note is no step
      {"wideLeaps", "a1 f1", 1.0},   // a minor sixth
      {"wideLeaps", "a1 e1", 0.0},   // the fifth itself is not beyond a fifth
      {"wideLeaps", "a1 h1 a2", 0.5},
      {"unfilledGaps", "a1 d1 c1", 0.0},  // a fourth up, a step back down
      {"unfilledGaps", "a1 d1 e1", 1.0},  // a fourth followed by a step on the same way
      {"unfilledGaps", "a1 d1 g1", 2.0},  // unfilled, and two leaps one way
      {"unfilledGaps", "a1 d1 a1", 1.0},  // turned back by a leap, not a step
      {"unfilledGaps", "e1 d1 a1", 0.0},  // a leap as the last motion has nothing to answer it
      {"unfilledGaps", "a1 c1 e1", 0.0},  // thirds are no leaps
      {"tritones", "h1 f1 h1", 2.0},
      {"tritones", "c1 f1 c1", 0.0},  // fourths
      {"rangeExcess", "a1 c2", 0.0},  // an octave and a minor third
      {"rangeExcess", "a1 d2", 2.0},
      {"rangeShortfall", "a1 a2", 0.0},
      {"rangeShortfall", "a1 e1", 5.0},
      {"arch", "a1 c1 e1 c1 a1", 1.0},
      {"arch", "e1 d1 c1 h1 a1", 0.0},  // the peak at the start
      {"arch", "a1 h1 c1 e1 d1", 0.0},  // the peak too near the end
      {"arch", "c1 d1 e1 d1 d1", 0.0},  // the end only a step below the peak
      {"arch", "a1 c1 e1 a1", 0.0},     // too short for an arch
      {"tonicEnding", "e1 a1", 1.0},
      {"tonicEnding", "e1 a2", 1.0},
      {"tonicEnding", "a1 e1", 0.0},
      {"stepIntoTonic", "h1 a1", 1.0},
      {"stepIntoTonic", "g1 a2", 1.0},
      {"stepIntoTonic", "e1 a1", 0.0},  // the tonic by a leap
      {"stepIntoTonic", "h1 c1", 0.0},  // a step, not to the tonic
      {"halfCadence", "a1 h1 c1 d1 c1 h1 a1 e1", 1.0},
      {"halfCadence", "a1 h1 c1 d1 c1 d1 c1 h1", 1.0},
      {"halfCadence", "a1 h1 c1 d1 c1 h1 h1 g1", 1.0},
      {"halfCadence", "a1 h1 c1 d1 c1 h1 h1 a1", 0.0},
      {"halfCadence", "a1 h1 c1 d1 c1 h1 e1", 0.0},           // no bar 2 to end
      {"strongBeatHarmony", "a1 h1 c1 d1", 1.0},              // a and c: i
      {"strongBeatHarmony", "d1 e1 f1 e1", 1.0},              // d and f: iv
      {"strongBeatHarmony", "h1 c1 g1 f1", 1.0},              // h and g: V
      {"strongBeatHarmony", "a1 c1 h1 c1 e1 f1 e1 d1", 0.5},  // a and h share no chord
      {"strongBeatHarmony", "a1 h1 c1", 0.0},                 // no whole bar
      {"intervalRuns", "a1 a1 a1 a1", 0.0},                   // three repeats are still free
      {"intervalRuns", "a1 a1 a1 a1 a1 a1", 2.0},
      {"intervalRuns", "a1 h1 a1 h1 a1 h1", 0.0},  // up and down are different intervals
      {"oscillation", "a1 h1 a1 h1", 1.0},
      {"oscillation", "a1 h1 a1 h1 a1", 2.0},
      {"oscillation", "a1 a1 a1 a1", 0.0},
      {"fewPitches", "a1 h1 c1 d1 e1", 0.0},
      {"fewPitches", "a1 h1 a1 h1", 3.0},
      {"fewPitches", "a1 a2", 3.0},          // an octave apart is two pitches
      {"pitchZipf", "a1 a1 h1", 0.0},        // frequencies 2, 1: a slope of exactly -1
      {"pitchZipf", "a1 h1", 1.0},           // all equally often: slope 0
      {"pitchZipf", "a1 a1", 1.0},           // a single pitch counts as far off
      {"intervalZipf", "a1 h1 c1 h1", 0.0},  // sizes 2, 1, 1
      {"intervalZipf", "a1 h1 c1", 1.0},
      {"barRepeat", "a1 h1 c1 a1 e1 e1 e1 e1 c1 d1 e1 c1", 1.0},  // a sequence a third higher
      {"barRepeat", "a1 h1 c1 a1 e1 e1 e1 e1 a1 h1 c1 c1", 2.0 / 3.0},
      {"barRepeat", "a1 h1 c1 a1 e1 e1 e1 e1 c1 d1 e1", 0.0},  // no whole bar 3
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(measureOf(c.feature, c.melody), c.value) << c.feature << ": " << c.melody;
  }
}

// Every feature's value of whole melodies and their score, to the last bit: plain and with lengths,
// in three keys, from two notes to forty (a pitch heard eighteen times, past what the composer's melodies reach).
TEST(MelodicEval, WholeMelodiesKeepTheirExactScores) {
  struct Case {
    tavrel::Key key;
    const char* melody;
    const char* values;  // in the breakdown's order, then the score
  };
  const tavrel::Key harmonic{9, tavrel::Mode::harmonicMinor};
  const tavrel::Key cMajor{0, tavrel::Mode::major};
  const std::string scale = "a1 h1 c1 d1 e1 f1 g1 a2 h2 c2 d2 e2 f2 g2 f2 e2 d2 c2 h2 a2 ";
  const std::string forty = scale + "a1 a1 h1 a1 a1 a1 c1 a1 a1 a1 a1 h1 a1 a1 a1 a1 a1 a1 a1 a1";
  const Case cases[] = {
      {{}, "e1 f1 g1 a2 h2 c2 h2 g1 a2 h2 c2 d2 e2 c2 h2 a2",
       "0.8666666666666667 0 0 0 0 0 1 1 1 1 1 0 0 0 0.20894837980349201 0.19899606952987914 1 124.92055550666629"},
      {{}, "c1 g2 e1 a1 f2 d1 h2 c2 a1 e2 g1 c1 d2 f1 h1 e1",
       "0.066666666666666666 0.66666666666666663 16 1 7 0 0 0 0 0 0.25 0 0 0 0.66356196260903544 0.36855047476252079 0.66666666666666663 -171.32112437371555"},
      {{}, "e1 g1 e1 g1 e1 g1 e1 g1 e1 g1 e1 g1 e1 g1 e1 g1",
       "0 0 0 0 0 9 0 0 0 1 1 0 13 3 1 1 1 -167"},
      {{}, "a1 a2",
       "0 1 0 0 0 0 0 1 0 0 0 0 0 3 1 1 0 -95"},
      {{}, forty.c_str(),
       "0.58974358974358976 0.02564102564102564 1 0 7 0 1 1 0 0 0.69999999999999996 4 0 0 0.13304196060478701 0.75846662770260687 1 -13.668932036920094"},
      {harmonic, "c1 d1 e1 f1 e1 d1 c1 e1 g#1 a2 h2 c2 h2 a2 g#1 a2",
       "0.8666666666666667 0 0 0 0 0 1 1 1 1 1 0 0 0 0.49574086095166314 0.041470331531213045 1 123.62788807517124"},
      {cMajor, "g1 c1 e1 d1 f1 a2 g1 e1 c2 h2 a2 g1 f1 d1 h2 c2",
       "0.46666666666666667 0.13333333333333333 2 0 0 0 0 1 1 0 0.5 0 0 0 0.69393364133082414 0.11064296963222053 0.33333333333333331 48.954233890369558"},
      {{}, "c1:2 d1:2 e1:4. f1:8 g1:2 a2:2 h2:2 c2 h2 a2:2",
       "1 0 0 0 0 0 1 1 1 1 0.5 0 0 0 0.60812946200913021 6.6613381477509392e-16 1 3 0.05555555555555558 1 1 1 1 157.8075942687976"},
      {{}, "a1:8 h1:8 c1 d1:4. e1:8 f1:2 g1:8 a2:8 h2 c2:8 d2:8 e2:4. f2:8 g2:2 a2:2 h2",
       "0.93333333333333335 0.066666666666666666 0 0 7 0 1 0 0 1 0.5 0 0 0 0.74146555325414498 1.0125600511116963 0.33333333333333331 3 0.23333333333333328 0.5 1 0.625 0 49.543077289674919"},
      {harmonic, "a1:2 g#1:8 a1:8 h1 c1:4. d1:8 e1:2 f1 g#1 a2:2 g#1 a2:2",
       "0.72727272727272729 0.18181818181818182 1 0 0 0 0 1 1 1 0.66666666666666663 0 1 0 0.40751633584648106 0.087704224641281137 0 3 0.31818181818181823 1 1 0.875 0 92.661430758758755"},
  };
  for (const Case& c : cases) {
    const Written line = written(c.melody, c.key);
    std::string values;
    char number[32];
    for (const tavrel::FeatureScore& part : tavrel::melodicBreakdown(line.notes, c.key, line.lengths)) {
      std::snprintf(number, sizeof number, "%.17g ", part.value);
      values += number;
    }
    std::snprintf(number, sizeof number, "%.17g", tavrel::melodicScore(line.notes, c.key, line.lengths));
    values += number;
    EXPECT_EQ(values, c.values) << c.melody;
  }
}

// The key's mode gives the intervals: f to g# is an augmented second in harmonic minor, no step,
// and g# to a the step into the tonic.
TEST(MelodicEval, TheModeGivesTheIntervals) {
  const tavrel::Key harmonic{9, tavrel::Mode::harmonicMinor};
  const std::vector<std::int8_t> notes = {5, 6, 7};  // f1 g1 a2, or f1 g#1 a2
  const auto measure = [&notes](const tavrel::Key& key, const char* feature) {
    for (const tavrel::FeatureScore& part : tavrel::melodicBreakdown(notes, key)) {
      if (std::string(part.feature->name) == feature) return part.value;
    }
    return -1.0;
  };
  EXPECT_DOUBLE_EQ(measure({}, "stepMotion"), 1.0);
  EXPECT_DOUBLE_EQ(measure(harmonic, "stepMotion"), 0.5);
  EXPECT_DOUBLE_EQ(measure(harmonic, "stepIntoTonic"), 1.0);
  EXPECT_NE(tavrel::melodicScore(notes, harmonic), tavrel::melodicScore(notes));

  auto genotype = std::make_shared<tavrel::NoteVector>(3);
  genotype->notes = notes;
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(genotype);
  EXPECT_DOUBLE_EQ(tavrel::MelodicEval(harmonic).evaluate(individual)->value,
                   tavrel::melodicScore(notes, harmonic));
}

// The score is the weighted sum the breakdown lists, and the evaluator gives the individual that
// score, whatever fitness it held before.
TEST(MelodicEval, ScoreIsTheSumOfTheBreakdownAndTheEvaluatorGivesIt) {
  const auto notes = melody("e1 f1 g1 a2 h2 c2 h2 g1 a2 h2 c2 d2 e2 c2 h2 a2");
  double sum = 0.0;
  for (const tavrel::FeatureScore& part : tavrel::melodicBreakdown(notes)) {
    EXPECT_DOUBLE_EQ(part.contribution, part.feature->weight * part.value) << part.feature->name;
    sum += part.contribution;
  }
  EXPECT_DOUBLE_EQ(tavrel::melodicScore(notes), sum);

  auto genotype = std::make_shared<tavrel::NoteVector>(tavrel::melodyLength);
  genotype->notes = notes;
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(genotype);
  individual->fitness = std::make_shared<vendil::FitnessMax>();
  tavrel::MelodicEval evaluator;
  const auto fitness = evaluator.evaluate(individual);
  ASSERT_NE(std::dynamic_pointer_cast<vendil::FitnessMax>(fitness), nullptr);
  EXPECT_TRUE(fitness->isValid());
  EXPECT_DOUBLE_EQ(fitness->value, sum);
}

// An evaluator keeps what it can from one melody to the next, whole scores included; each melody
// still gets the score it gets alone, whatever came before it, scored into a new fitness or in
// place into the individual's own, and so does each from the evaluator of another thread, which
// leaves a fitness that another holds too as it was. The second turn sounds the first one's notes
// in other lengths; the last repeats the first.
TEST(MelodicEval, MelodiesScoredInTurnScoreAsAlone) {
  struct Bars {
    std::array<std::int8_t, tavrel::barsPerMelody> patterns;
    std::int8_t lowest;  // the places rise from it by step
  };
  const Bars turns[] = {{{0, 1, 2, 3}, 0}, {{4, 1, 2, 3}, 0},  {{0, 1, 2, 3}, 4},
                        {{4, 1, 2, 3}, 2}, {{9, 14, 4, 3}, 1}, {{0, 1, 2, 3}, 0}};
  tavrel::MelodicEval evaluator(tavrel::Key{}, true);
  const auto other = evaluator.threadCopy();
  ASSERT_NE(other, nullptr);
  for (const Bars& bars : turns) {
    auto genotype = std::make_shared<tavrel::RhythmicMelody>();
    genotype->patterns = bars.patterns;
    for (std::size_t place = 0; place < genotype->places.size(); ++place) {
      genotype->places[place] = static_cast<std::int8_t>((bars.lowest + place / 2) % 14);
    }
    genotype->sound();
    auto individual = std::make_shared<vendil::Individual>();
    individual->push_back(genotype);
    const double alone = tavrel::melodicScore(genotype->notes, {}, genotype->lengths);
    EXPECT_EQ(evaluator.evaluate(individual)->value, alone);
    individual->fitness = std::make_shared<vendil::FitnessMax>();
    const vendil::Fitness* const own = individual->fitness.get();
    EXPECT_TRUE(evaluator.evaluateInPlace(*individual));
    EXPECT_EQ(individual->fitness.get(), own);
    EXPECT_TRUE(own->isValid());
    EXPECT_EQ(own->value, alone);
    const vendil::FitnessP heldToo = individual->fitness;
    heldToo->valid = false;
    EXPECT_FALSE(other->evaluateInPlace(*individual));
    EXPECT_FALSE(heldToo->isValid());
    EXPECT_EQ(other->evaluate(individual)->value, alone);
  }
}

// More melodies than an evaluator remembers, scored twice over: melodies that meet in its memory
// still get each its own score.
TEST(MelodicEval, ManyMelodiesScoredTwiceScoreAsAlone) {
  constexpr int melodies = 5000;
  std::mt19937 draw(7);
  std::vector<vendil::IndividualP> individuals;
  std::vector<double> alone;
  for (int i = 0; i < melodies; ++i) {
    auto genotype = std::make_shared<tavrel::RhythmicMelody>();
    for (std::int8_t& pattern : genotype->patterns) {
      pattern = static_cast<std::int8_t>(draw() % tavrel::rhythmPatterns.size());
    }
    for (std::int8_t& place : genotype->places) place = static_cast<std::int8_t>(draw() % 14);
    genotype->sound();
    individuals.push_back(std::make_shared<vendil::Individual>());
    individuals.back()->push_back(genotype);
    alone.push_back(tavrel::melodicScore(genotype->notes, {}, genotype->lengths));
  }
  tavrel::MelodicEval evaluator(tavrel::Key{}, true);
  int wrong = 0;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < individuals.size(); ++i) {
      wrong += evaluator.evaluate(individuals[i])->value != alone[i];
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Melodies the evaluator's memory might confuse: one that ends on the lowest note and the same
// melody without it, and melodies longer than its key holds, which it measures every time, two of
// them sounding one note so often that its count outgrows what the evaluator clears by default.
// Each, scored in turn and twice over, gets the score it gets alone.
TEST(MelodicEval, MelodiesOfOtherLengthsKeepTheirOwnScores) {
  const std::string opening = "e1 f1 g1 a2 h2 c2 h2 g1 a2 h2 c2 d2 e2 c2 h2 ";
  std::string manyA;
  std::string manyC;
  for (int i = 0; i < 20; ++i) manyA += "a1 ";
  for (int i = 0; i < 18; ++i) manyC += "c1 ";
  const std::vector<std::string> turns = {
      opening + "a1", opening, opening + "a1", opening + opening + opening,
      opening + opening + opening + "a1", "a1 a1", "a1 a1 a1", manyA + opening, manyC + opening,
  };
  tavrel::MelodicEval evaluator;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& names : turns) {
      const auto notes = melody(names);
      auto genotype = std::make_shared<tavrel::NoteVector>(static_cast<std::uint32_t>(notes.size()));
      genotype->notes = notes;
      auto individual = std::make_shared<vendil::Individual>();
      individual->push_back(genotype);
      EXPECT_EQ(evaluator.evaluate(individual)->value, tavrel::melodicScore(notes)) << names;
    }
  }
}

// What the evaluator is for: a stepwise tune that closes on the tonic outranks arpeggio drills
// and random notes, which the interval score ranks above it.
TEST(MelodicEval, ATuneOutranksDrillsAndRandomNotes) {
  const double tune = tavrel::melodicScore(melody("e1 f1 g1 a2 h2 c2 h2 g1 a2 h2 c2 d2 e2 c2 h2 a2"));
  for (const char* other :
       {"e1 g1 e1 g1 e1 g1 e1 g1 e1 g1 e1 g1 e1 g1 e1 g1", "h1 d1 f1 h1 d1 f1 h1 d1 f1 h1 d1 f1 h1 d1 f1 h1",
        "c1 g2 e1 a1 f2 d1 h2 c2 a1 e2 g1 c1 d2 f1 h1 e1"}) {
    EXPECT_GT(tune, tavrel::melodicScore(melody(other))) << other;
  }
}

// Without lengths the breakdown is what it always was; with them, the melody's features are measured
// in time (the half cadence is the note heard at the end of bar 2) and the rhythm's follow.
TEST(MelodicEval, LengthsAddTheRhythmFeaturesAndPlaceTheBeats) {
  const std::string tune = "e1 f1 g1 a2 h2 c2 h2 g1 a2 h2 c2 d2 e2 c2 h2 a2";
  const auto plain = tavrel::melodicBreakdown(melody(tune));
  EXPECT_EQ(plain.size(), tavrel::melodicFeatures().size());
  const Written quarters = written("e1:4" + tune.substr(2));  // one length written: all quarters
  const auto timed = tavrel::melodicBreakdown(quarters.notes, {}, quarters.lengths);
  ASSERT_EQ(timed.size(), tavrel::melodicFeatures().size() + tavrel::rhythmFeatures().size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(timed[i].value, plain[i].value) << plain[i].feature->name;
  }
  // Bar 2 ends on e1 (degree 5) only when the notes before it are halves.
  const auto cadence = [](const std::string& text) {
    const Written line = written(text);
    return tavrel::melodicBreakdown(line.notes, {}, line.lengths)[9].value;
  };
  ASSERT_EQ(std::string(tavrel::melodicFeatures()[9].name), "halfCadence");
  EXPECT_EQ(cadence("a1:2 c1:2 d1:2 e1:2 a1:2 a1:2"), 1.0);
  EXPECT_EQ(cadence("a1 c1 d1 e1 a1 c1 d1 c1 a1:2 a1:2"), 0.0);
}

}  // namespace
