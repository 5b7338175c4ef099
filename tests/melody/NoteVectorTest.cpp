/*
 * Pins down the note-vector genotype and its operators: initialisation, mutation, crossover, XML
 * form, parameters and copying. Most tests of random behaviour feed scripted draws through a
 * State, then compare both the resulting notes and the ranges asked for, so the number, order and
 * bounds of the draws are fixed as well. The seeded test instead replays the same generator beside
 * the genotype. The XML tests write an element, parse it again and read it into a second melody,
 * and check that a refused element leaves the notes alone.
 */
#include "melody/NoteVector.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "support/Context.h"
#include "support/ScriptedRandomizer.h"
#include "support/XmlRoundTrip.h"
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/xml/xmlparser.h>

namespace {

using testsupport::bound;
using testsupport::ScriptedRandomizer;
using Notes = std::vector<std::int8_t>;
using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A context whose draws come from the script.
struct Scripted {
  explicit Scripted(std::vector<std::int32_t> answers)
      : random(std::make_shared<ScriptedRandomizer>(std::move(answers))) {
    // The state and the test share one randomizer, so the ranges it recorded can be read after the
    // run.
    state->useRandomizer(random);
  }
  vendil::StateP state = std::make_shared<vendil::State>();
  std::shared_ptr<ScriptedRandomizer> random;
};

// Size and notes come from the same vector, so they agree without calling initialize, which would
// use up scripted draws.
std::shared_ptr<tavrel::NoteVector> melody(const Notes& notes) {
  auto result = std::make_shared<tavrel::NoteVector>(static_cast<std::uint32_t>(notes.size()));
  result->notes = notes;
  return result;
}

bool isChordNote(std::int8_t note) {
  return std::find(tavrel::chordNotes.begin(), tavrel::chordNotes.end(), note) != tavrel::chordNotes.end();
}

TEST(NoteVectorInitialize, DrawsBothEndsFromTheChordBeforeTheMiddle) {
  // Draws 3 and 1 index the chord and give 7 for the first note and 2 for the last. The other
  // fourteen draws are the notes at places 1 to 14, in order.
  Scripted context({3, 1, 0, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1});
  tavrel::NoteVector vector(16);
  ASSERT_TRUE(vector.initialize(context.state));

  EXPECT_EQ(vector.notes, (Notes{7, 0, 13, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2}));
  Ranges expected{{0, 3}, {0, 3}};
  expected.insert(expected.end(), 14, {0, 13});
  EXPECT_EQ(context.random->ranges, expected);
}

TEST(NoteVectorInitialize, SeededMelodiesFollowTheDrawOrderAndStayInRange) {
  const auto state = std::make_shared<vendil::State>();
  for (const std::int32_t seed : {1, 77, 4242, -9}) {
    state->useRandomizer(std::make_shared<vendil::SimpleRandomizer>(seed));
    tavrel::NoteVector vector(16);
    ASSERT_TRUE(vector.initialize(state));

    // A second generator with the same seed yields the same sequence, so the draws here must
    // follow the genotype's own order: first note, last note, then the middle.
    vendil::SimpleRandomizer replay(seed);
    const auto first = tavrel::chordNotes[static_cast<std::size_t>(replay.drawInteger(0, 3))];
    const auto last = tavrel::chordNotes[static_cast<std::size_t>(replay.drawInteger(0, 3))];
    ASSERT_EQ(vector.notes.size(), 16u);
    EXPECT_EQ(vector.notes.front(), first) << "seed " << seed;
    EXPECT_EQ(vector.notes.back(), last) << "seed " << seed;
    EXPECT_TRUE(isChordNote(first) && isChordNote(last));
    for (std::size_t i = 1; i < 15; ++i) {
      EXPECT_EQ(vector.notes[i], replay.drawInteger(0, 13)) << "seed " << seed << ", note " << i;
      EXPECT_TRUE(vector.notes[i] >= 0 && vector.notes[i] <= 13);
    }
  }
}

TEST(NoteVectorInitialize, ShortMelodies) {
  // One note: both chord draws land on it and the second one stays.
  Scripted one({1, 2});
  tavrel::NoteVector single(1);
  EXPECT_TRUE(single.initialize(one.state));
  // Draw 1 gives chord note 2, then draw 2 gives chord note 4, which overwrites it.
  EXPECT_EQ(single.notes, (Notes{4}));
  EXPECT_EQ(one.random->ranges, (Ranges{{0, 3}, {0, 3}}));

  // No notes: no first or last note to place, so the genotype is unusable and nothing is drawn.
  Scripted none({});
  tavrel::NoteVector empty(0);
  EXPECT_FALSE(empty.initialize(none.state));
  EXPECT_TRUE(empty.notes.empty());
  EXPECT_TRUE(none.random->ranges.empty());
}

TEST(NoteVectorMutation, StepsOneNoteAndWrapsModulo13) {
  struct Case {
    std::int8_t before;
    std::int32_t directionDraw;
    std::int8_t after;
  };
  // Direction 1 steps up and 0 steps down. From 0, down wraps to 12, and from 12, up wraps to 0.
  // Note 13 lies outside the modulus: up gives 14 % 13 = 1 and down gives 12, so no case ends on
  // 13.
  const Case cases[] = {{0, 0, 12}, {12, 1, 0}, {13, 1, 1}, {13, 0, 12}, {5, 1, 6}, {5, 0, 4}};
  for (const Case& c : cases) {
    Scripted context({3, c.directionDraw});
    auto mutation = bound<tavrel::NoteVectorMutation>(context.state);
    Notes notes(16, 9);
    notes[3] = c.before;
    const auto genotype = melody(notes);

    EXPECT_TRUE(mutation.mutate(genotype));
    notes[3] = c.after;
    // Comparing the whole melody also shows that the other fifteen notes kept their 9.
    EXPECT_EQ(genotype->notes, notes) << int(c.before) << " with direction draw " << c.directionDraw;
    EXPECT_EQ(context.random->ranges, (Ranges{{0, 15}, {0, 1}}));
  }
}

TEST(NoteVectorMutation, MelodyWithoutNotesDrawsButWritesNothing) {
  Scripted context({0, 1});
  auto mutation = bound<tavrel::NoteVectorMutation>(context.state);
  // The constructor sets the size but leaves notes empty, so a write at the drawn place would fall
  // outside the vector. The mutation still succeeds and takes both of its draws.
  const auto genotype = std::make_shared<tavrel::NoteVector>(16);  // never initialised

  EXPECT_TRUE(mutation.mutate(genotype));
  EXPECT_TRUE(genotype->notes.empty());
  EXPECT_EQ(context.random->ranges.size(), 2u);
}

// Mates two uniform parents, all 1 and all 2, so each child note tells which parent it came from.
// run scripts the cut and the lead bit and checks the ranges they were drawn from. GoogleTest
// builds a new fixture for each test, so one that overwrites a parent does not disturb the others.
class NoteVectorCrossoverTest : public testing::Test {
 protected:
  Notes run(std::int32_t cut, std::int32_t bit, const std::shared_ptr<tavrel::NoteVector>& child) {
    Scripted context({cut, bit});
    auto crossover = bound<tavrel::NoteVectorCrossover>(context.state);
    EXPECT_TRUE(crossover.mate(first, second, child));
    EXPECT_EQ(context.random->ranges, (Ranges{{1, 15}, {0, 1}}));
    return child->notes;
  }

  std::shared_ptr<tavrel::NoteVector> first = melody(Notes(16, 1));
  std::shared_ptr<tavrel::NoteVector> second = melody(Notes(16, 2));
};

// Bit 0 puts the first parent before the cut, bit 1 the second. With cut 5, places 0 to 4 come
// from the leading parent and 5 to 15 from the other.
TEST_F(NoteVectorCrossoverTest, CutAndBitChooseHeadAndTail) {
  Notes firstHead(16, 2);
  std::fill_n(firstHead.begin(), 5, 1);
  EXPECT_EQ(run(5, 0, melody(Notes(16, 0))), firstHead);

  Notes secondHead(16, 1);
  std::fill_n(secondHead.begin(), 5, 2);
  EXPECT_EQ(run(5, 1, melody(Notes(16, 0))), secondHead);

  // The highest cut, 15, still leaves one note to the other parent.
  Notes lastOnly(16, 1);
  lastOnly[15] = 2;
  EXPECT_EQ(run(15, 0, melody(Notes(16, 0))), lastOnly);
}

TEST_F(NoteVectorCrossoverTest, ChildMayBeAParent) {
  // The tournament's worst member can also be drawn as a parent.
  Notes expected(16, 1);
  // Child and first parent are one object here: places 0 to 4 take the second parent's 2s, while
  // places 5 to 15 must keep the 1s already there.
  std::fill_n(expected.begin(), 5, 2);
  EXPECT_EQ(run(5, 1, first), expected);
}

TEST_F(NoteVectorCrossoverTest, ShortChildIsNotOverrun) {
  // The cut is still drawn from 1 to 15, but only the child's four places are filled: two before
  // cut 2 and two from it.
  EXPECT_EQ(run(2, 0, melody(Notes(4, 0))), (Notes{1, 1, 2, 2}));
}

// Every cut and either lead, for lengths crossed by words alone, by words and single notes, by single
// notes alone and, beyond 64 notes, by block copies; into a third melody and into either parent. The
// parents differ at every position and repeat only every 14 notes, so a note taken from the wrong
// parent or a shifted place shows.
TEST(NoteVectorCrossover, EveryCutAndLeadTakesTheHeadBeforeTheCutAndTheTailFromIt) {
  for (const std::size_t length : {16u, 20u, 5u, 70u}) {
    Notes firstNotes(length), secondNotes(length);
    for (std::size_t i = 0; i < length; ++i) {
      firstNotes[i] = static_cast<std::int8_t>(i % 14);
      secondNotes[i] = static_cast<std::int8_t>((i + 7) % 14);
    }
    for (std::int32_t cut = 1; cut < static_cast<std::int32_t>(length); ++cut) {
      for (const std::int32_t bit : {0, 1}) {
        const Notes& head = bit == 1 ? secondNotes : firstNotes;
        const Notes& tail = bit == 1 ? firstNotes : secondNotes;
        Notes expected(tail);
        std::copy_n(head.begin(), cut, expected.begin());
        for (const int target : {0, 1, 2}) {  // a third melody, the first parent, the second
          // Parents are made afresh for each target, because mate overwrites a parent that is also
          // the child.
          const auto first = melody(firstNotes);
          const auto second = melody(secondNotes);
          const auto child = target == 1 ? first : target == 2 ? second : melody(Notes(length, 13));
          Scripted context({cut, bit});
          auto crossover = bound<tavrel::NoteVectorCrossover>(context.state);
          ASSERT_TRUE(crossover.mate(first, second, child));
          EXPECT_EQ(child->notes, expected) << length << " notes, cut " << cut << ", bit " << bit << ", child "
                                            << target;
        }
      }
    }
  }
}

TEST(NoteVectorWrite, ElementHoldsSizeAndNoteNames) {
  struct Case {
    Notes notes;
    const char* text;
  };
  // Together the cases cover all fourteen indices. The digit rises at each a, so 6 is g1 and 7 is
  // a2.
  const Case cases[] = {{{1, 3, 13}, "h1 d1 g2 "},
                        {{0, 2, 4, 7}, "a1 c1 e1 a2 "},
                        {{5, 6, 8, 9, 10, 11, 12}, "f1 g1 h2 c2 d2 e2 f2 "}};
  for (const Case& c : cases) {
    vendil::XmlElement element;
    melody(c.notes)->write(element);
    EXPECT_STREQ(element.elementName(), "NoteVector");
    EXPECT_EQ(element.attributeValue("size"), std::to_string(c.notes.size()));
    EXPECT_STREQ(element.textAt(0), c.text);
  }
}

TEST(NoteVectorRead, ReadsBackWhatWriteWroteForEveryNote) {
  Notes all(14);
  for (std::int8_t note = 0; note < 14; ++note) {
    all[static_cast<std::size_t>(note)] = static_cast<std::int8_t>(13 - note);
  }
  for (const Notes& notes : {all, Notes{0}}) {
    vendil::XmlElement element;
    melody(notes)->write(element);
    const std::string written = element.toText(false);
    // The size must match or read refuses the element; the filler of 3s would show if the notes
    // were not replaced.
    auto target = melody(Notes(notes.size(), 3));
    ASSERT_TRUE(target->read(testsupport::reparsed(element))) << written;
    EXPECT_EQ(target->notes, notes);
    vendil::XmlElement again;
    target->write(again);
    EXPECT_EQ(again.toText(false), written);
  }
}

TEST(NoteVectorRead, RefusesOtherCountsAndNamesOutsideTheScale) {
  for (const char* text :
       {"<NoteVector size=\"3\">a1 c1 e1 </NoteVector>",  // another size than the melody's
        "<NoteVector size=\"4\">a1 c1 e1 </NoteVector>",  // fewer notes than the size says
        "<NoteVector size=\"4\">a1 c1 e1 a2 h2 </NoteVector>",
        "<NoteVector size=\"4\">a1 c#1 e1 a2 </NoteVector>",  // a note outside the minor scale
        "<NoteVector size=\"4\">a1 c1 e1 b1 </NoteVector>", "<NoteVector>a1 c1 e1 a2 </NoteVector>",
        "<BitString size=\"4\">a1 c1 e1 a2 </BitString>"}) {
    // Nothing may be stored until the whole element is accepted: with c#1 in second place, storing
    // a1 at once would turn the first note from 1 into 0.
    auto target = melody({1, 1, 1, 1});
    EXPECT_FALSE(target->read(testsupport::elementOf(text))) << text;
    EXPECT_EQ(target->notes, (Notes{1, 1, 1, 1})) << text;
  }
}

TEST(NoteVectorParameters, SizeIsPublishedButNotReadBack) {
  const auto state = std::make_shared<vendil::State>();
  tavrel::NoteVector vector(16);
  vector.declareParameters(state);
  EXPECT_EQ(state->registry()->typeOf("NoteVector.size"), vendil::ParamUnsigned);
  EXPECT_EQ(state->registry()->get<std::uint32_t>("NoteVector.size"), 16u);

  // Changing the published value has no effect on initialize, which keeps the 16 given to the
  // constructor.
  state->registry()->assign("NoteVector.size", std::uint32_t(4));
  ASSERT_TRUE(vector.initialize(state));
  EXPECT_EQ(vector.notes.size(), 16u);

  // A second genotype publishes under its index.
  tavrel::NoteVector other(8);
  // The index must be set before declaring, since it selects the entry written to.
  other.genotypeIndex = 1;
  other.declareParameters(state);
  EXPECT_EQ(state->registry()->get<std::uint32_t>("NoteVector.size", 1), 8u);
}

TEST(NoteVectorCopy, IsIndependentOfItsSource) {
  auto source = melody({0, 2, 4, 7});
  source->genotypeIndex = 2;
  const auto copy = std::static_pointer_cast<tavrel::NoteVector>(source->copy());

  EXPECT_EQ(copy->name, "NoteVector");
  EXPECT_EQ(copy->genotypeIndex, 2u);
  EXPECT_EQ(copy->size, 4u);
  EXPECT_EQ(copy->notes, source->notes);
  // Writing through the copy shows that it has its own notes: the source keeps its 0.
  copy->notes[0] = 13;
  EXPECT_EQ(source->notes[0], 0);
}

}  // namespace
