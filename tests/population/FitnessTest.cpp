/*
 * Checks the two single-valued scores, one that prefers the larger value and one that prefers the
 * smaller. Tables of pairs cover the comparison, first by value alone and then with constraint
 * violations, which take precedence. Other tests cover copying, the validity flag, which belongs
 * to one object, and the XML round trip through a rounded and an exact form. Reading goes two
 * ways: readFitness() picks the class from the element, while read() fills an existing object and
 * leaves it untouched on refusal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "support/Context.h"
#include "support/Counter.h"
#include "support/Demes.h"
#include "support/XmlRoundTrip.h"
#include <vendil/population/Fitness.h>
#include <vendil/xml/xmlparser.h>

using namespace vendil;
using namespace testsupport;

namespace {

// An ordered comparison with NaN is false, so a score of this value neither outranks nor is
// outranked, in both classes.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Comparison {
  bool minimised;
  double left;
  double right;
  bool leftOutranks;
};

FitnessP scoreOf(bool minimised, double value) {
  return minimised ? fitnessOf<FitnessMin>(value) : fitnessOf<FitnessMax>(value);
}

}  // namespace

TEST(Fitness, OutranksIsStrictAndFollowsTheClass) {
  const Comparison table[] = {
      {false, 5, 3, true},
      {false, 3, 5, false},
      {false, 3, 3, false},
      {true, 3, 5, true},
      {true, 5, 3, false},
      {true, 3, 3, false},
      {false, notANumber, 1, false},
      {false, 1, notANumber, false},
      {false, notANumber, notANumber, false},
      {true, notANumber, 1, false},
      {true, 1, notANumber, false},
      {true, notANumber, notANumber, false},
  };
  for (const Comparison& c : table) {
    EXPECT_EQ(scoreOf(c.minimised, c.left)->outranks(scoreOf(c.minimised, c.right)), c.leftOutranks)
        << (c.minimised ? "FitnessMin " : "FitnessMax ") << c.left << " vs " << c.right;
  }
}

TEST(Fitness, TheCallersRuleDecidesWhateverTheOthersClass) {
  // The left side's class decides: 5 > 3 holds for the maximiser and 3 < 5 for the minimiser, so
  // in this mixed pair both outrank each other. Ordering individuals by this rule therefore needs
  // one class throughout.
  EXPECT_TRUE(fitnessOf<FitnessMax>(5)->outranks(fitnessOf<FitnessMin>(3)));
  EXPECT_TRUE(fitnessOf<FitnessMin>(3)->outranks(fitnessOf<FitnessMax>(5)));
}

TEST(Fitness, CopyKeepsClassValidityAndValueButSharesNothing) {
  FitnessP minimised = fitnessOf<FitnessMin>(4);
  // Invalidated before the copy, so that a copy which started out valid by default would be
  // noticed.
  minimised->invalidate();
  FitnessP twin = minimised->copy();

  ASSERT_NE(twin, minimised);
  EXPECT_NE(std::dynamic_pointer_cast<FitnessMin>(twin), nullptr);
  EXPECT_FALSE(twin->isValid());
  EXPECT_EQ(twin->value, 4);
  twin->value = 9;
  EXPECT_EQ(minimised->value, 4);

  FitnessP maximised = fitnessOf<FitnessMax>(1)->copy();
  EXPECT_NE(std::dynamic_pointer_cast<FitnessMax>(maximised), nullptr);
  EXPECT_TRUE(maximised->isValid());
}

TEST(Fitness, InvalidateClearsOnlyThisObject) {
  FitnessP source = fitnessOf<FitnessMax>(2);
  FitnessP twin = source->copy();
  EXPECT_TRUE(source->isValid());
  twin->invalidate();
  EXPECT_TRUE(source->isValid());
  EXPECT_FALSE(twin->isValid());
}

TEST(Fitness, WritesOneElementWithOnlyTheValueAttribute) {
  struct Case {
    FitnessP fitness;
    const char* name;
    const char* value;
  };
  const Case table[] = {
      {fitnessOf<FitnessMax>(0.5), "FitnessMax", "0.5"},
      {fitnessOf<FitnessMin>(2.5), "FitnessMin", "2.5"},
      {fitnessOf<FitnessMax>(1.0 / 3.0), "FitnessMax", "0.333333"},
      {fitnessOf<FitnessMax>(1234567), "FitnessMax", "1.23457e+06"},
      {fitnessOf<FitnessMin>(-17), "FitnessMin", "-17"},
  };
  for (const Case& c : table) {
    // The element starts under another name, so write() has to set the name as well as the
    // attribute.
    XmlElement element = XmlElement::createTopElement("Old");
    c.fitness->write(element);
    ASSERT_FALSE(element.isEmpty());
    EXPECT_STREQ(element.elementName(), c.name);
    ASSERT_NE(element.attributeValue("value"), nullptr);
    EXPECT_STREQ(element.attributeValue("value"), c.value);
    EXPECT_EQ(element.elementCount(), 1) << "one attribute, no children, no text";
  }
}

TEST(Fitness, WritesNotANumberWithoutFailing) {
  XmlElement element;
  fitnessOf<FitnessMax>(notANumber)->write(element);
  ASSERT_NE(element.attributeValue("value"), nullptr);
  // The spelling of NaN varies between C libraries and may carry a sign, so only the letters are
  // looked for.
  EXPECT_NE(std::string(element.attributeValue("value")).find("nan"), std::string::npos);
}

TEST(Fitness, ReadsBackItsOwnElementsTheExactOneToTheLastBit) {
  const double values[] = {0.5, 1.0 / 3.0, -0.0, 1234567.891, -1e-300, 1e300, notANumber};
  for (const bool minimised : {false, true}) {
    for (const double value : values) {
      const FitnessP original = scoreOf(minimised, value);
      for (const auto writer : {&Fitness::write, &Fitness::writeExact}) {
        XmlElement element;
        (original.get()->*writer)(element);
        const std::string written = element.toText(false);
        const FitnessP read = readFitness(testsupport::reparsed(element));
        ASSERT_NE(read, nullptr) << written;
        EXPECT_EQ(typeid(*read), typeid(*original)) << written;
        EXPECT_TRUE(read->isValid());
        XmlElement again;
        (read.get()->*writer)(again);
        // Texts are compared here and not values, because the rounded form loses digits: 1/3 is
        // written as 0.333333, read as that number and written as 0.333333 again.
        EXPECT_EQ(again.toText(false), written);
      }
      XmlElement exact;
      original->writeExact(exact);
      const FitnessP read = readFitness(exact);
      EXPECT_TRUE(std::isnan(value) ? std::isnan(read->value) : read->value == value) << value;
      // -0.0 == 0.0 holds, so the equality above cannot see a lost sign.
      EXPECT_EQ(std::signbit(read->value), std::signbit(value)) << value;
    }
  }
}

TEST(Fitness, ReadRefusesAnotherClassOrAValueThatIsNoNumber) {
  for (const char* text :
       {"<FitnessMin value=\"2\"/>", "<FitnessMax value=\"two\"/>", "<FitnessMax value=\"\"/>",
        "<FitnessMax value=\"2 \"/>", "<FitnessMax/>", "<Fitness value=\"2\"/>"}) {
    const FitnessP fitness = fitnessOf<FitnessMax>(7);
    // Starting out invalid shows that a refused read does not mark the score valid.
    fitness->invalidate();
    EXPECT_FALSE(fitness->read(testsupport::elementOf(text))) << text;
    EXPECT_EQ(fitness->value, 7) << text;
    EXPECT_FALSE(fitness->isValid()) << text;
  }
  EXPECT_EQ(readFitness(testsupport::elementOf("<Individual size=\"0\"/>")), nullptr);
  EXPECT_EQ(readFitness(XmlElement()), nullptr);
}

// Deb's rules: a feasible score beats an infeasible one whatever the values, of two infeasible ones
// the smaller violation wins, and only two feasible ones are compared by value.
TEST(Fitness, ConstraintViolationsDecideBeforeTheValue) {
  struct Case {
    bool minimised;
    double left, leftViolation;
    double right, rightViolation;
    bool leftOutranks;
  };
  // With {false, 3, 0, 5, 0.5} the left score wins though 5 is larger, because 0.5 makes the right
  // one infeasible. With {false, 9, 1, 1, 1} the violations tie and the result is false: 9 against
  // 1 is not used as a tie-break between infeasible scores.
  const Case table[] = {
      {false, 3, 0, 5, 0.5, true},  {false, 5, 0.5, 3, 0, false}, {false, 9, 2, 1, 1, false},
      {false, 1, 1, 9, 2, true},    {false, 9, 1, 1, 1, false},   {false, 5, 0, 3, 0, true},
      {true, 5, 0, 3, 0.5, true},   {true, 3, 0.5, 5, 0, false},  {true, 1, 2, 9, 1, false},
      {true, 9, 1, 1, 2, true},     {true, 3, 0, 5, 0, true},
  };
  for (const Case& c : table) {
    const FitnessP left = scoreOf(c.minimised, c.left);
    const FitnessP right = scoreOf(c.minimised, c.right);
    left->violation = c.leftViolation;
    right->violation = c.rightViolation;
    EXPECT_EQ(left->outranks(right), c.leftOutranks)
        << (c.minimised ? "FitnessMin " : "FitnessMax ") << c.left << " (" << c.leftViolation << ") vs " << c.right
        << " (" << c.rightViolation << ")";
  }
}

TEST(Fitness, AViolationIsWrittenOnlyWhenThereIsOneAndReadsBack) {
  const FitnessP broken = fitnessOf<FitnessMin>(2);
  broken->violation = 1.0 / 3.0;
  EXPECT_EQ(testsupport::writtenBy(*broken, &Fitness::write), "<FitnessMin value=\"2\" violation=\"0.333333\"/>");
  XmlElement exact;
  broken->writeExact(exact);
  const FitnessP read = readFitness(testsupport::reparsed(exact));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->violation, 1.0 / 3.0);
  // A violation of 0 is left out of the exact form too, so an element without the attribute stands
  // for a feasible score.
  EXPECT_EQ(testsupport::writtenBy(*fitnessOf<FitnessMin>(2), &Fitness::writeExact), "<FitnessMin value=\"2\"/>");
  // A violation that is no number refuses the element although its value is readable.
  EXPECT_FALSE(fitnessOf<FitnessMax>(1)->read(testsupport::elementOf("<FitnessMax value=\"1\" violation=\"x\"/>")));
}
