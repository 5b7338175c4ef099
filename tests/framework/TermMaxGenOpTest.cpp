/*
 * Tests the generation limit kept under term.maxgen, first on the operator alone and then through
 * whole runs of a State. The operator declares ten and asks to be active only once a value is
 * assigned. Runs nevertheless stop at a limit that is merely declared, so both ways of setting it
 * are run.
 */
#include <vendil/framework/TermMaxGenOp.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/Host.h"
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

using testsupport::Host;

TEST(TermMaxGenOp, DeclaresTenAndAsksToBeActiveOnlyWhenAssigned) {
  auto state = std::make_shared<State>();
  TermMaxGenOp op;
  op.declareParameters(state);
  EXPECT_EQ(state->registry()->typeOf("term.maxgen"), ParamUnsigned);
  EXPECT_EQ(state->registry()->get<std::uint32_t>("term.maxgen"), 10u);
  EXPECT_FALSE(op.initialize(state));
  state->registry()->assign("term.maxgen", std::uint32_t(3));
  EXPECT_TRUE(op.initialize(state));
}

TEST(TermMaxGenOp, WriteLeavesTheElementAlone) {
  TermMaxGenOp op;
  XmlElement element = XmlElement::createTopElement("Kept");
  op.write(element);
  EXPECT_STREQ(element.elementName(), "Kept");
}

struct GenerationCase {
  std::uint32_t maxgen;
  bool assigned;  // as from a configuration file
  std::uint32_t generations;
};

TEST(TermMaxGenOp, EndsTheRunAfterThatManyGenerations) {
  // A limit of 0 still gives one generation, assigned or not, so the shortest run ends with
  // generation() at 1.
  const GenerationCase cases[] = {{3, true, 3}, {1, true, 1}, {0, true, 1}, {2, false, 2}, {0, false, 1}};
  for (const GenerationCase& c : cases) {
    SCOPED_TRACE("term.maxgen " + std::to_string(c.maxgen) + (c.assigned ? " assigned" : " declared"));
    Host host(4, c.maxgen);
    if (c.assigned) {
      host.state->registry()->assign("term.maxgen", std::uint32_t(c.maxgen));
    }
    ASSERT_TRUE(host.initialize());
    ASSERT_TRUE(host.state->run());
    EXPECT_EQ(host.state->generation(), c.generations);
  }
}

// Nothing is declared or assigned by hand here, so the run has to end at the operator's own
// default.
TEST(TermMaxGenOp, DefaultIsTenGenerations) {
  auto state = std::make_shared<State>();
  state->useTrace(nullptr);
  state->useGenotype(std::make_shared<testsupport::Counter>());
  state->useEvaluator(std::make_shared<testsupport::CounterEval<>>());
  ASSERT_TRUE(state->initialize(0, nullptr));
  ASSERT_TRUE(state->run());
  EXPECT_EQ(state->generation(), 10u);
}

}  // namespace
}  // namespace vendil
