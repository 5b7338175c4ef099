#include "melody/MelodicEval.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "melody/NoteVectorEval.h"
#include <memory>

#include "melody/NoteLength.h"
#include "melody/NoteVector.h"
#include "melody/RhythmicMelody.h"
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace tavrel {

namespace {

// Clears a small array of counts by copying zeros over it: the compiler then writes a few wide
// stores, where clearing it in place becomes a string instruction that takes longer to start than
// the stores take.
template <typename Counts>
void clearCounts(Counts& counts) {
  static constexpr Counts zeros{};
  std::memcpy(&counts, &zeros, sizeof counts);
}

// Counts one more of a kind. Inline, since it runs twice for each note measured and the call
// would cost as much as the counting.
inline void countKind(std::array<int, pitchKinds>& counts, RankedCounts& ranks, std::size_t kind) {
  ranks.countOneMore(counts[kind]++);
}

// The longest note the line places in time, in eighths: a whole bar.
constexpr std::size_t longestLength = eighthsPerBar;

// A leap that asks to be filled: a fourth or wider.
constexpr int fillableLeap = 5;
constexpr int longestFreeRun = 3;

bool isStep(int interval) { return static_cast<unsigned>(std::abs(interval) - 1) < 2u; }
bool isLeap(int interval) { return std::abs(interval) >= fillableLeap; }

// What a motion and the next add to the unfilled gaps: a leap not answered by a step back counts
// 1, and a leap followed by another one way counts 1 more.
int gapsAt(int now, int next) {
  if (!isLeap(now)) {
    return 0;
  }
  const bool turnsBack = next != 0 && (next > 0) != (now > 0);
  return !(turnsBack && isStep(next)) + (isLeap(next) && !turnsBack);
}

// Intervals span -23..23 semitones.
constexpr int widestInterval = static_cast<int>(pitchKinds) - 1;
constexpr std::size_t intervalValues = 2 * widestInterval + 1;

// gapsAt for every pair of motions, looked up: whether a motion is a leap, and which way the next
// goes, follow no pattern a branch could learn. A row is padded to 64 entries, so that a row is
// found by a shift rather than a multiplication.
constexpr std::size_t paddedRow = 64;
static_assert(intervalValues <= paddedRow);
const auto gapTable = [] {
  std::array<std::array<std::int8_t, paddedRow>, intervalValues> table{};
  for (int now = -widestInterval; now <= widestInterval; ++now) {
    for (int next = -widestInterval; next <= widestInterval; ++next) {
      table[static_cast<std::size_t>(now + widestInterval)][static_cast<std::size_t>(next + widestInterval)] =
          static_cast<std::int8_t>(gapsAt(now, next));
    }
  }
  return table;
}();

}  // namespace

bool MelodyTiming::holds(const std::vector<std::int8_t>& noteLengths, std::size_t count) const {
  if (lengths.size() != count) {
    return false;
  }
  const auto kept = static_cast<std::ptrdiff_t>(std::min(noteLengths.size(), count));
  return std::equal(noteLengths.begin(), noteLengths.begin() + kept, lengths.begin()) &&
         std::all_of(lengths.begin() + kept, lengths.end(), [](std::int8_t length) { return length == quarter; });
}

void MelodyTiming::assign(const std::vector<std::int8_t>& noteLengths, std::size_t count) {
  lengths = noteLengths;
  lengths.resize(count, quarter);
  // Each note's position is written over the longest length from its onset, and the next note
  // writes over what it does not hold: the same stores for every length, where filling each
  // note's own eighths would branch on its length. Grown only, heard keeps room for the last.
  heard.resize(std::max(heard.size(), count * longestLength));
  std::size_t onset = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::fill_n(heard.begin() + static_cast<std::ptrdiff_t>(onset), longestLength, static_cast<std::uint32_t>(i));
    onset += static_cast<std::size_t>(lengths[i]);
  }
  eighths = onset;
}

void MelodyLine::assign(const std::vector<std::int8_t>& noteIndices, const std::vector<std::int8_t>& noteLengths,
                        const std::array<std::int8_t, 14>& indexPitches) {
  notes = &noteIndices;
  rhythm = !noteLengths.empty();
  // The notes heard in time stay as they are while the lengths do: from one melody without rhythm
  // to the next.
  if (!ownTiming.holds(noteLengths, noteIndices.size())) {
    ownTiming.assign(noteLengths, noteIndices.size());
  }
  timing = &ownTiming;
  tally(indexPitches);
}

void MelodyLine::assign(const std::vector<std::int8_t>& noteIndices, const MelodyTiming& noteTiming,
                        const std::array<std::int8_t, 14>& indexPitches) {
  notes = &noteIndices;
  rhythm = true;
  timing = &noteTiming;
  tally(indexPitches);
}

void MelodyLine::tally(const std::array<std::int8_t, 14>& indexPitches) {
  const std::vector<std::int8_t>& noteIndices = *notes;
  const std::size_t count = noteIndices.size();
  // One pass gives the pitches and intervals, their counts, the lowest pitch and the first highest,
  // and what three features count from motion to motion.
  std::array<int, pitchKinds> pitchCounts;
  clearCounts(pitchCounts);
  clearCounts(intervalCounts);
  pitchRanks.start(count);
  intervalRanks.start(count == 0 ? 0 : count - 1);
  // Counted in locals and stored at the end: the members are ints that the stores into the
  // counts might overwrite, as far as the compiler knows, so it would store and reload them at
  // every note.
  const int firstPitch = count == 0 ? 0 : indexPitches[static_cast<std::size_t>(noteIndices[0])];
  int lowest = firstPitch;
  int highest = firstPitch;
  int gapCount = 0;
  int runExcess = 0;
  int alternationCount = 0;
  int previousPitch = firstPitch;
  // The motion before, and whether it turned straight back; before the first, none, which is no
  // leap and no turn.
  int previous = 0;
  bool turnedBack = false;
  int run = 0;  // motions in a row equal to the last
  for (std::size_t i = 0; i < count; ++i) {
    const int pitch = indexPitches[static_cast<std::size_t>(noteIndices[i])];
    countKind(pitchCounts, pitchRanks, static_cast<std::size_t>(pitch));
    // Selected rather than branched to: a new lowest or highest note comes at no foreseeable place,
    // nor does a repeated motion or an alternation.
    lowest = std::min(lowest, pitch);
    highest = std::max(highest, pitch);
    if (i > 0) {
      const int motion = pitch - previousPitch;
      countKind(intervalCounts, intervalRanks, static_cast<std::size_t>(std::abs(motion)));
      gapCount += gapTable[static_cast<std::size_t>(previous + widestInterval)]
                          [static_cast<std::size_t>(motion + widestInterval)];
      run = motion == previous ? run + 1 : 1;
      runExcess += run > longestFreeRun;
      // Two notes alternate when a motion turns straight back after one that did: three motions
      // go there and back and there again. Pitches rise with the note index, so equal pitches are
      // equal notes.
      const bool turnsBack = (motion == -previous) & (motion != 0);
      alternationCount += turnedBack & turnsBack;
      turnedBack = turnsBack;
      previous = motion;
    }
    previousPitch = pitch;
  }
  // The first highest note, sought once the highest pitch is known: followed note by note, a new
  // highest note would come at no foreseeable place.
  std::size_t highestAt = 0;
  while (highestAt + 1 < count && indexPitches[static_cast<std::size_t>(noteIndices[highestAt])] != highest) {
    ++highestAt;
  }
  first = firstPitch;
  last = previousPitch;
  lastMotion = previous;
  low = lowest;
  high = highest;
  peak = highestAt;
  gaps = gapCount;
  longRuns = runExcess;
  alternations = alternationCount;
}

void RankedCounts::start(std::size_t total) {
  // Grown only, with room for counts up to the total and for the first few always.
  constexpr std::size_t fewCounts = 16;
  const std::size_t needed = std::max(total + 2, fewCounts);
  if (atLeast.size() < needed) {
    atLeast.resize(needed);
  }
  // The last counting raised atLeast from index 1 up to its highest count, byRank[0]. A fixed
  // few are cleared, a handful of stores where clearing up to the highest count would mispredict
  // its end, unless some kind occurred more often than that (a long melody).
  if (static_cast<std::size_t>(byRank[0]) < fewCounts) {
    std::fill_n(atLeast.begin(), fewCounts, 0);
  } else {
    std::fill(atLeast.begin(), atLeast.end(), 0);
  }
  clearCounts(byRank);
}

namespace {

constexpr int beatsPerBar = 4;
constexpr int degreesPerOctave = 7;
// Wider than a fifth.
constexpr int wideLeap = 7;
// An octave and a minor third.
constexpr int singableRange = 15;
constexpr int fullRange = 12;
constexpr int fewestFreePitches = 5;

// Scale degrees by note index, looked up: the features ask for them at every strong beat.
constexpr std::array<int, 2 * degreesPerOctave> degrees = {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6};
int degree(std::int8_t note) { return degrees[static_cast<std::size_t>(note)]; }
bool isTonic(std::int8_t note) { return degree(note) == 0; }

// The share of the intervals from smallest to largest semitones in size.
double shareOfSizes(const MelodyLine& line, std::size_t smallest, std::size_t largest) {
  if (line.notes->size() < 2) {
    return 0.0;
  }
  int count = 0;
  for (std::size_t size = smallest; size <= largest; ++size) count += line.intervalCounts[size];
  return static_cast<double>(count) / static_cast<double>(line.notes->size() - 1);
}

double stepMotion(const MelodyLine& line) { return shareOfSizes(line, 1, 2); }

double wideLeaps(const MelodyLine& line) { return shareOfSizes(line, wideLeap + 1, pitchKinds - 1); }

// Leaps not answered by a step back, and pairs of leaps one way: each counts 1. A filled leap
// earns nothing, so that filling never pays better than moving by step in the first place.
double unfilledGaps(const MelodyLine& line) { return line.gaps; }

double tritones(const MelodyLine& line) {
  constexpr std::size_t tritone = 6;
  return line.intervalCounts[tritone];
}

int range(const MelodyLine& line) { return line.high - line.low; }

// Semitones beyond an octave and a third.
double rangeExcess(const MelodyLine& line) { return std::max(0, range(line) - singableRange); }

// Semitones short of an octave: a tune that stays within a few neighbouring notes is noodling.
double rangeShortfall(const MelodyLine& line) { return std::max(0, fullRange - range(line)); }

// 1 when the highest note lies inside the melody and both ends lie at least a third below it.
double arch(const MelodyLine& line) {
  const std::size_t count = line.notes->size();
  if (count < 5) {
    return 0.0;
  }
  const int peak = line.high;
  const bool inside = line.peak >= 2 && line.peak + 3 <= count;
  constexpr int third = 3;
  return inside && peak - line.first >= third && peak - line.last >= third ? 1.0 : 0.0;
}

double tonicEnding(const MelodyLine& line) {
  return !line.notes->empty() && isTonic(line.notes->back()) ? 1.0 : 0.0;
}

double stepIntoTonic(const MelodyLine& line) {
  return line.notes->size() >= 2 && isTonic(line.notes->back()) && isStep(line.lastMotion) ? 1.0 : 0.0;
}

// The note of the melody heard at the eighth, by its position.
std::int8_t noteAt(const MelodyLine& line, std::size_t eighthFromStart) {
  return (*line.notes)[line.timing->heard[eighthFromStart]];
}

// The last note of bar 2 on a tone of the dominant (degrees 5, 7 and 2).
double halfCadence(const MelodyLine& line) {
  constexpr std::size_t endOfBar2 = 2 * eighthsPerBar - 1;
  if (line.timing->eighths <= endOfBar2) {
    return 0.0;
  }
  const int d = degree(noteAt(line, endOfBar2));
  return d == 4 || d == 6 || d == 1 ? 1.0 : 0.0;
}

// Whether two notes, by index, both belong to one of the chords i, iv and V: looked up, since
// trying the chords in turn stops at a different one from bar to bar.
const auto shareAChord = [] {
  // Scale degrees (0 the tonic) of each chord, as a set of bits.
  constexpr std::array<unsigned, 3> chords = {0b0010101u, 0b0101001u, 0b1010010u};
  constexpr std::size_t noteIndices = 2 * degreesPerOctave;
  std::array<std::array<bool, noteIndices>, noteIndices> table{};
  for (std::size_t first = 0; first < noteIndices; ++first) {
    for (std::size_t second = 0; second < noteIndices; ++second) {
      const unsigned both = (1u << degrees[first]) | (1u << degrees[second]);
      table[first][second] =
          std::any_of(chords.begin(), chords.end(), [both](unsigned chord) { return (both & chord) == both; });
    }
  }
  return table;
}();

// The share of whole bars whose beats 1 and 3 both belong to one of the chords i, iv and V.
double strongBeatHarmony(const MelodyLine& line) {
  const std::size_t bars = line.timing->eighths / eighthsPerBar;
  if (bars == 0) {
    return 0.0;
  }
  constexpr std::size_t beat3 = eighthsPerBar / 2;
  std::size_t harmonised = 0;
  for (std::size_t bar = 0; bar < bars; ++bar) {
    const std::size_t start = bar * eighthsPerBar;
    harmonised += shareAChord[static_cast<std::size_t>(noteAt(line, start))]
                             [static_cast<std::size_t>(noteAt(line, start + beat3))];
  }
  return static_cast<double>(harmonised) / static_cast<double>(bars);
}

// Intervals beyond the third in a row of one and the same interval.
double intervalRuns(const MelodyLine& line) { return line.longRuns; }

// Places where two notes alternate: A B A B.
double oscillation(const MelodyLine& line) { return line.alternations; }

double fewPitches(const MelodyLine& line) {
  return std::max(0, fewestFreePitches - line.pitchRanks.kinds());
}

// Natural logarithms of 0..32, the ranks and counts a melody of the composer gives; longer
// melodies compute theirs.
constexpr std::size_t tabledLogs = eighthsPerMelody + 1;
const auto logs = [] {
  std::array<double, tabledLogs> table{};
  for (std::size_t i = 1; i < table.size(); ++i) {
    table[i] = std::log(static_cast<double>(i));
  }
  return table;
}();

double logOf(int number) {
  return number < static_cast<int>(tabledLogs) ? logs[static_cast<std::size_t>(number)]
                                               : std::log(static_cast<double>(number));
}

// The sums over ranks 1..r of log rank and its square, by r: the same for every melody.
struct RankSums {
  std::array<double, pitchKinds + 1> ofLog{};
  std::array<double, pitchKinds + 1> ofSquare{};
};
const RankSums rankSums = [] {
  RankSums sums;
  for (std::size_t rank = 1; rank <= pitchKinds; ++rank) {
    const double x = logOf(static_cast<int>(rank));
    sums.ofLog[rank] = sums.ofLog[rank - 1] + x;
    sums.ofSquare[rank] = sums.ofSquare[rank - 1] + x * x;
  }
  return sums;
}();

// How far the slope of log frequency over log rank lies from -1; a single kind of value lies
// as far as values that all occur once (slope 0).
double zipfDistance(const RankedCounts& counts) {
  const int ranks = counts.kinds();
  if (ranks < 2) {
    return 1.0;
  }
  double sumY = 0.0, sumXY = 0.0;
  for (std::size_t rank = 1; rank <= static_cast<std::size_t>(ranks); ++rank) {
    const double y = logOf(counts.byRank[rank - 1]);
    sumY += y;
    sumXY += logs[rank] * y;
  }
  const double sumX = rankSums.ofLog[static_cast<std::size_t>(ranks)];
  const double sumXX = rankSums.ofSquare[static_cast<std::size_t>(ranks)];
  const double slope = (ranks * sumXY - sumX * sumY) / (ranks * sumXX - sumX * sumX);
  return std::abs(slope + 1.0);
}

double pitchZipf(const MelodyLine& line) { return zipfDistance(line.pitchRanks); }

double intervalZipf(const MelodyLine& line) { return zipfDistance(line.intervalRanks); }

// The share of bar 1's three motions from beat to beat (in scale steps) that bar 3 repeats: a repeat
// or a sequence of the opening.
double barRepeat(const MelodyLine& line) {
  constexpr std::size_t bar3 = 2 * eighthsPerBar;
  if (line.timing->eighths < bar3 + eighthsPerBar) {
    return 0.0;
  }
  int same = 0;
  for (std::size_t beat = 1; beat < beatsPerBar; ++beat) {
    const std::size_t now = beat * eighthsPerQuarter;
    const std::size_t before = now - eighthsPerQuarter;
    same += noteAt(line, now) - noteAt(line, before) == noteAt(line, bar3 + now) - noteAt(line, bar3 + before);
  }
  return same / static_cast<double>(beatsPerBar - 1);
}

// Rhythm: the kinds of length used, up to three; one kind throughout is a drill.
double lengthVariety(const MelodyLine& line) {
  std::array<bool, half + 1> used{};
  for (const std::int8_t length : line.timing->lengths) {
    used[static_cast<std::size_t>(std::min(length, half))] = true;
  }
  constexpr std::ptrdiff_t enoughKinds = 3;
  return static_cast<double>(std::min(enoughKinds, std::count(used.begin(), used.end(), true)));
}

// The share of neighbouring notes of different lengths beyond a half: a rhythm that changes at
// almost every note has no pulse.
double rhythmChaos(const MelodyLine& line) {
  if (line.timing->lengths.size() < 2) {
    return 0.0;
  }
  std::size_t changes = 0;
  for (std::size_t i = 1; i < line.timing->lengths.size(); ++i) {
    changes += line.timing->lengths[i] != line.timing->lengths[i - 1];
  }
  constexpr double calmShare = 0.5;
  return std::max(0.0, static_cast<double>(changes) / static_cast<double>(line.timing->lengths.size() - 1) - calmShare);
}

// The last note's length in half notes (at most 1): the melody comes to rest.
double longEnding(const MelodyLine& line) {
  return line.timing->lengths.empty() ? 0.0 : std::min<double>(line.timing->lengths.back(), half) / half;
}

// The note heard at the end of bar 2 lasting at least a quarter: the first phrase breathes.
double phraseBreath(const MelodyLine& line) {
  constexpr std::size_t endOfBar2 = 2 * eighthsPerBar - 1;
  return line.timing->eighths > endOfBar2 && line.timing->lengths[line.timing->heard[endOfBar2]] >= quarter ? 1.0 : 0.0;
}

// The share of beats 1 and 3 on which a note starts rather than being held over from before.
double strongBeatOnsets(const MelodyLine& line) {
  constexpr std::size_t beat3 = eighthsPerBar / 2;
  std::size_t beats = 0;
  std::size_t onsets = 0;
  for (std::size_t t = 0; t < line.timing->eighths; t += beat3) {
    ++beats;
    onsets += t == 0 || line.timing->heard[t] != line.timing->heard[t - 1];
  }
  return beats == 0 ? 0.0 : static_cast<double>(onsets) / static_cast<double>(beats);
}

// Bar 3 in the rhythm of bar 1, note for note.
double barRhythmRepeat(const MelodyLine& line) {
  constexpr std::size_t bar3 = 2 * eighthsPerBar;
  if (line.timing->eighths < bar3 + eighthsPerBar) {
    return 0.0;
  }
  for (std::size_t t = 1; t < eighthsPerBar; ++t) {
    const bool startsInBar1 = line.timing->heard[t] != line.timing->heard[t - 1];
    const bool startsInBar3 = line.timing->heard[bar3 + t] != line.timing->heard[bar3 + t - 1];
    if (startsInBar1 != startsInBar3) return 0.0;
  }
  return 1.0;
}

// The features and their weights, in the order the breakdown lists them. Constant, so that the
// score calls each measure directly rather than through its pointer.
constexpr std::array<MelodicFeature, 17> melodicTable = {{
    {"stepMotion", 60.0, stepMotion},
    {"wideLeaps", -60.0, wideLeaps},
    {"unfilledGaps", -6.0, unfilledGaps},
    {"tritones", -10.0, tritones},
    {"rangeExcess", -4.0, rangeExcess},
    {"rangeShortfall", -3.0, rangeShortfall},
    {"arch", 8.0, arch},
    {"tonicEnding", 30.0, tonicEnding},
    {"stepIntoTonic", 10.0, stepIntoTonic},
    {"halfCadence", 8.0, halfCadence},
    {"strongBeatHarmony", 12.0, strongBeatHarmony},
    {"intervalRuns", -15.0, intervalRuns},
    {"oscillation", -8.0, oscillation},
    {"fewPitches", -15.0, fewPitches},
    {"pitchZipf", -10.0, pitchZipf},
    {"intervalZipf", -10.0, intervalZipf},
    {"barRepeat", 9.0, barRepeat},
}};

constexpr std::array<MelodicFeature, 6> rhythmTable = {{
    {"lengthVariety", 3.0, lengthVariety},
    {"rhythmChaos", -20.0, rhythmChaos},
    {"longEnding", 10.0, longEnding},
    {"phraseBreath", 5.0, phraseBreath},
    {"strongBeatOnsets", 6.0, strongBeatOnsets},
    {"barRhythmRepeat", 4.0, barRhythmRepeat},
}};

}  // namespace

const std::vector<MelodicFeature>& melodicFeatures() {
  static const std::vector<MelodicFeature> features(melodicTable.begin(), melodicTable.end());
  return features;
}

const std::vector<MelodicFeature>& rhythmFeatures() {
  static const std::vector<MelodicFeature> features(rhythmTable.begin(), rhythmTable.end());
  return features;
}

namespace {

// Each feature's contribution, weight × measure, in the table's order, handed one after another
// to the sink.
template <const auto& table, typename Sink, std::size_t... feature>
void contribute(const MelodyLine& line, Sink&& sink, std::index_sequence<feature...>) {
  (sink(table[feature].weight * table[feature].measure(line)), ...);
}

template <const auto& table, typename Sink>
void contribute(const MelodyLine& line, Sink&& sink) {
  contribute<table>(line, sink, std::make_index_sequence<table.size()>{});
}

// The rhythm features' contributions are those of the line's lengths, measured here when empty;
// they are added one by one, as they would be if measured again.
double scoreOf(const MelodyLine& line, std::vector<double>& rhythmContributions) {
  double score = 0.0;
  contribute<melodicTable>(line, [&score](double contribution) { score += contribution; });
  if (line.rhythm) {
    if (rhythmContributions.empty()) {
      contribute<rhythmTable>(line, [&rhythmContributions](double contribution) {
        rhythmContributions.push_back(contribution);
      });
    }
    for (const double contribution : rhythmContributions) score += contribution;
  }
  return score;
}

// Whether two keys are the same, word by word and without a branch: the arrays' own comparison
// calls a library routine to compare bytes, dearer than four words.
template <std::size_t words>
bool sameKey(const std::array<std::uint64_t, words>& some, const std::array<std::uint64_t, words>& others) {
  std::uint64_t differences = 0;
  for (std::size_t word = 0; word < words; ++word) differences |= some[word] ^ others[word];
  return differences == 0;
}

// The slot of a key among 2^bits: each word multiplied by an odd number of its own carries every
// one of its bits into the top bits of the product, and the top bits of the products' sum pick the
// slot. It runs for every melody scored, remembered or not, so the words are taken in one
// expression rather than a loop.
template <int bits, std::size_t words, std::size_t... word>
std::size_t slotOf(const std::array<std::uint64_t, words>& key, std::index_sequence<word...>) {
  constexpr std::array<std::uint64_t, 4> oddMultipliers = {0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u,
                                                           0x94D049BB133111EBu, 0xD6E8FEB86659FD93u};
  static_assert(words <= oddMultipliers.size());
  return static_cast<std::size_t>(((key[word] * oddMultipliers[word]) + ...) >> (64 - bits));
}

template <int bits, std::size_t words>
std::size_t slotOf(const std::array<std::uint64_t, words>& key) {
  return slotOf<bits>(key, std::make_index_sequence<words>{});
}

}  // namespace

std::vector<FeatureScore> melodicBreakdown(const std::vector<std::int8_t>& notes, const Key& key,
                                           const std::vector<std::int8_t>& lengths) {
  MelodyLine line;
  line.assign(notes, lengths, keyPitches(key));
  std::vector<FeatureScore> scores;
  const auto add = [&line, &scores](const std::vector<MelodicFeature>& features) {
    for (const MelodicFeature& feature : features) {
      const double value = feature.measure(line);
      // Plus zero, so that a feature that did not count shows 0 and not -0 under a negative weight.
      scores.push_back({&feature, value, feature.weight * value + 0.0});
    }
  };
  add(melodicFeatures());
  if (line.rhythm) {
    add(rhythmFeatures());
  }
  return scores;
}

double melodicScore(const std::vector<std::int8_t>& notes, const Key& key, const std::vector<std::int8_t>& lengths) {
  MelodyLine line;
  line.assign(notes, lengths, keyPitches(key));
  std::vector<double> rhythmContributions;
  return scoreOf(line, rhythmContributions);
}

MelodicEval::MelodicEval(const Key& key, bool rhythm) : pitches_(keyPitches(key)), rhythm_(rhythm) {}

std::optional<MelodicEval::MelodyKey> MelodicEval::keyOf(const std::vector<std::int8_t>& notes) {
  const std::size_t count = notes.size();
  if (count == 0 || count > keyNotes) {
    return std::nullopt;
  }
  // Every note a quarter, marked in the high half of its byte, so that no note's byte is zero.
  static const auto quarterMarks = [] {
    std::array<std::uint8_t, keyNotes> all{};
    all.fill(static_cast<std::uint8_t>(quarter << lengthShift));
    return all;
  }();
  // Copied whole and joined a word at a time: a loop over the notes would cost more than the
  // hash and comparison it serves.
  MelodyKey key{};
  MelodyKey marks{};
  std::memcpy(key.data(), notes.data(), count);
  std::memcpy(marks.data(), quarterMarks.data(), count);
  for (std::size_t word = 0; word < key.size(); ++word) {
    key[word] |= marks[word];
  }
  return key;
}

double MelodicEval::measured(NoteVector& melody) {
  if (rhythm_) {
    return measuredWithLengths(static_cast<RhythmicMelody&>(melody));
  }
  static const std::vector<std::int8_t> noLengths;
  line_.assign(melody.notes, noLengths, pitches_);
  std::vector<double> noRhythm;
  return scoreOf(line_, noRhythm);
}

double MelodicEval::measuredWithLengths(RhythmicMelody& melody) {
  // Keyed by the bars' patterns, which make the lengths, all the rhythm features read: the word
  // multiplied by an odd number carries every pattern into the top bits, which pick the slot.
  PatternsKey patterns = 0;
  static_assert(sizeof(patterns) == barsPerMelody);
  std::memcpy(&patterns, melody.patterns.data(), sizeof(patterns));
  constexpr std::uint64_t oddMultiplier = 0x9E3779B97F4A7C15u;
  RememberedRhythm& rhythm = rhythms_[(patterns * oddMultiplier) >> (64 - rememberedRhythmBits)];
  melody.soundIfChanged();
  if (rhythm.patterns != patterns) {
    rhythm.patterns = patterns;
    rhythm.timing.assign(melody.lengths, melody.notes.size());
    rhythm.contributions.clear();
  }
  line_.assign(melody.notes, rhythm.timing, pitches_);
  return scoreOf(line_, rhythm.contributions);
}

vendil::FitnessP MelodicEval::evaluate(const vendil::IndividualP& individual) {
  return maximisedFitness(individual, melodyScore(*individual));
}

bool MelodicEval::evaluateInPlace(vendil::Individual& individual) {
  if (!vendil::rewritable<vendil::FitnessMax>(individual.fitness)) {
    return false;
  }
  vendil::Fitness& fitness = *individual.fitness;
  fitness.valid = true;
  fitness.value = melodyScore(individual);
  return true;
}

// Inline, as it runs for every melody scored: the call would cost a good part of what it does.
inline double MelodicEval::recalled(const MelodyKey& key, NoteVector& melody) {
  Remembered& remembered = remembered_[slotOf<rememberedBits>(key)];
  if (!sameKey(remembered.key, key)) {
    remembered.key = key;
    remembered.score = measured(melody);
  }
  return remembered.score;
}

double MelodicEval::melodyScore(const vendil::Individual& individual) {
  auto& melody = static_cast<NoteVector&>(*individual[0]);
  if (remembered_.empty()) {
    remembered_.resize(rememberedSlots);
    rhythms_.resize(rememberedRhythmSlots);
  }
  if (rhythm_) {
    // A melody with lengths has its key ready in its bar words, with no loop over its notes.
    static_assert(std::tuple_size_v<MelodyKey> == barsPerMelody);
    return recalled(static_cast<const RhythmicMelody&>(melody).barWords(), melody);
  }
  const std::optional<MelodyKey> key = keyOf(melody.notes);
  return key ? recalled(*key, melody) : measured(melody);
}

vendil::EvaluateOpP MelodicEval::threadCopy() const { return std::make_shared<MelodicEval>(*this); }

}  // namespace tavrel
