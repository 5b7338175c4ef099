/*
 * Takes a context through its life as a host program does: configure it, call initialize, call
 * run, then read the population, hall of fame, reports or error text. Most tests build a Host,
 * whose state member is the shared context; values the host declares in the registry go in before
 * initialize, since they must stand against the components' own. Error wording is compared through
 * a Capture of std::cerr placed ahead of the calls it watches. The later groups compare seeded
 * runs number by number, watch the context's lifetime through weak pointers, and check that misuse
 * is refused with exact messages.
 */
#include <vendil/framework/State.h>

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/Host.h"
#include "support/TempFile.h"
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/population/Deme.h>
#include <vendil/population/HallOfFame.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>
#include <vendil/population/StatCalc.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

using testsupport::Capture;
using testsupport::Counter;
using testsupport::Host;

// The components' keys appear during initialize, not at construction, so a host can declare its
// own values first. Until something else is set, the trace goes to std::cout.
TEST(State, ConstructionDeclaresNothing) {
  State state;
  for (const char* key : {"milestone.interval", "term.maxgen", "population.size", "log.level",
                          "randomizer.seed", "SteadyStateTournament.tsize", "mutation.indprob"}) {
    EXPECT_FALSE(state.registry()->isDeclared(key)) << key;
  }
  EXPECT_EQ(state.trace(), &std::cout);
  EXPECT_TRUE(state.genotypes().empty());
  EXPECT_TRUE(state.population()->empty());
  EXPECT_EQ(state.generation(), 0u);
}

// A host's XML default stays the host's: the context names the options of its own files.
TEST(State, ConstructionLeavesTheHostsXmlOptionsAlone) {
  setXmlOptions(XmlEncodingGbk, false, false, false);
  { const std::shared_ptr<State> state = State::create(); }
  // The outcome is copied out before the options are set again, because the setting is shared by
  // the whole process and would otherwise carry over into later tests.
  const XmlOptions after = defaultXmlOptions();
  setXmlOptions(XmlEncodingUtf8, true, true, true);
  EXPECT_EQ(after.encoding, XmlEncodingGbk);
  EXPECT_FALSE(after.detectUtf16 || after.trimWhitespace || after.joinTextsAcrossComments);
}

TEST(State, SharedSelfSharesTheHostsOwnership) {
  auto state = std::make_shared<State>();
  const StateP self = state->sharedSelf();
  EXPECT_EQ(self, state);
  // The two owners are state and self. A third would mean the context keeps a counted reference to
  // itself, and it would then never be freed.
  EXPECT_EQ(state.use_count(), 2);
}

// The returned index is the slot of the stored copy. Handing in the same object twice gives 0 and
// then 1, and the copy in slot 1 carries genotypeIndex 1 while the caller's object keeps 0.
TEST(State, UseGenotypeStoresAnIndexedCopy) {
  State state;
  auto genotype = std::make_shared<Counter>();
  EXPECT_EQ(state.useGenotype(genotype), 0u);
  EXPECT_EQ(state.useGenotype(genotype), 1u);
  // Fatal on purpose: the lines below index both slots.
  ASSERT_EQ(state.genotypes().size(), 2u);
  EXPECT_NE(state.genotypes()[0], genotype);
  EXPECT_EQ(state.genotypes()[1]->genotypeIndex, 1u);
  EXPECT_EQ(genotype->genotypeIndex, 0u);
}

TEST(StateInitialize, WithoutGenotypeFailsAndRunRefuses) {
  auto state = std::make_shared<State>();
  // An evaluator is supplied so that the genotype is the one thing lacking, and the error text can
  // be tied to it.
  state->useEvaluator(std::make_shared<testsupport::CounterEval<>>());
  Capture err(std::cerr);
  EXPECT_FALSE(state->initialize(0, nullptr));
  EXPECT_FALSE(state->run());
  EXPECT_EQ(err.text(), "Error: no Genotype defined!\nInitialization failed (screaming in horror).\n");
}

TEST(StateInitialize, PreparesThePopulationFromHostValues) {
  Host host(7);
  ASSERT_TRUE(host.initialize());
  ASSERT_EQ(host.state->population()->size(), 1u);
  const Deme& deme = *host.state->population()->front();
  ASSERT_EQ(deme.size(), 7u);
  EXPECT_EQ(deme[3]->index, 3u);
  // The host's genotype was only trial-initialised on a copy; initialize declared its parameters once.
  const auto& inUse = static_cast<const Counter&>(*host.state->genotypes()[0]);
  EXPECT_EQ(inUse.value, 0);
  EXPECT_EQ(inUse.declareCalls, 1);
  EXPECT_EQ(host.evaluator->declareCalls, 1);
}

// Seed 1 yields 41, 18467, 6334 in that order. The trial takes the first number, so member 0 holds
// 18467 and member 1 holds 6334; one extra draw anywhere before the population would shift both
// and change the result of seeded runs.
TEST(StateInitialize, DrawsTrialGenotypeFirstThenThePopulationInOrder) {
  Host host(2);
  testsupport::seedSimple(host.state, 1);
  ASSERT_TRUE(host.initialize());
  const Deme& deme = *host.state->population()->front();
  // Draw 41 went to the trial copy.
  EXPECT_EQ(static_cast<const Counter&>(*(*deme[0])[0]).value, 18467);
  EXPECT_EQ(static_cast<const Counter&>(*(*deme[1])[0]).value, 6334);
}

// Which keys exist when the evaluator declares: those of the steps before it, none of those after.
TEST(StateInitialize, DeclaresParametersInTheContextsOrder) {
  // Static, so that the lambda can reach it without a capture. It outlives the test, which is why
  // the lambda clears it before appending.
  static std::string declaredBefore;
  Host host;
  host.evaluator->onDeclare = [](Registry& registry) {
    declaredBefore.clear();
    for (const char* key :
         {"milestone.interval", "milestone.filename", "RouletteWheel.ngen", "SteadyStateTournament.tsize",
          "term.maxgen", "mutation.indprob", "randomizer.seed", "population.demes", "log.level"}) {
      // Each key is followed by + if it is declared at this moment and by - if not, so one string
      // comparison shows the whole order.
      declaredBefore += std::string(key) + (registry.isDeclared(key) ? "+ " : "- ");
    }
  };
  ASSERT_TRUE(host.initialize());
  EXPECT_EQ(declaredBefore,
            "milestone.interval+ milestone.filename+ RouletteWheel.ngen+ "
            "SteadyStateTournament.tsize+ term.maxgen+ mutation.indprob+ randomizer.seed- "
            "population.demes- log.level- ");
  const Registry& registry = *host.state->registry();
  // Once initialize has returned, the keys can be read with their defaults, including
  // randomizer.seed, which was still undeclared when the evaluator had its turn.
  EXPECT_EQ(registry.get<std::uint32_t>("milestone.interval"), 0u);
  EXPECT_EQ(registry.get<std::string>("milestone.filename"), "milestone.txt");
  EXPECT_EQ(registry.get<std::uint32_t>("randomizer.seed"), 0u);
}

// The simple generator's draws have 15 bits: a deme beyond 32,768 members gets one warning, which
// names the limit and the key that lifts it; mt64 reaches every member and needs none.
TEST(StateInitialize, WarnsOfADemeTheSimpleGeneratorCannotReach) {
  // 32769 is the smallest size that warns: 15 bits give 2^15 = 32768 different draws, one too few
  // to reach the last member.
  const std::pair<const char*, const char*> cases[] = {
      {"simple",
       "Warning: population.size 32769 is above 32768, the most positions the simple generator's draws "
       "reach; set randomizer.kind to mt64\n"},
      {"mt64", ""},
  };
  for (const auto& [kind, warning] : cases) {
    Host host(32769);
    testsupport::TempFile file(
        "kind.xml", testsupport::configuration(std::string("<Registry><Entry key=\"randomizer.kind\">") +
                                               kind + "</Entry></Registry>"));
    Capture err(std::cerr);
    // The warning does not fail initialize; the run may go ahead with either generator.
    EXPECT_TRUE(host.initialize(file.path()));
    EXPECT_EQ(err.text(), warning) << kind;
  }
  // An unknown kind is refused with the known ones listed, with no fallback to a default
  // generator.
  Host host;
  testsupport::TempFile file(
      "unknown.xml",
      testsupport::configuration("<Registry><Entry key=\"randomizer.kind\">lcg</Entry></Registry>"));
  Capture err(std::cerr);
  EXPECT_FALSE(host.initialize(file.path()));
  EXPECT_EQ(err.text(), "Error: unknown randomizer.kind \"lcg\" (known: simple, mt64)\n");
}

// A thread count no machine has is refused before any thread or individual is made; the bound itself
// is allowed.
TEST(StateInitialize, RefusesMoreEvaluationThreadsThanTheBound) {
  // The cases are the bound, the bound plus one, and 4294967295, the largest unsigned 32-bit
  // value, which must be refused as it stands and not wrap round to something small.
  const std::pair<const char*, const char*> cases[] = {
      {"1024", ""},
      {"1025",
       "Error: evaluation.threads 1025 is more than 1024, the most a run may use (0 takes one per "
       "processor)\n"},
      {"4294967295",
       "Error: evaluation.threads 4294967295 is more than 1024, the most a run may use (0 takes "
       "one per processor)\n"},
  };
  for (const auto& [threads, refusal] : cases) {
    Host host;
    testsupport::TempFile file(
        "threads.xml",
        testsupport::configuration(std::string("<Registry><Entry key=\"evaluation.threads\">") + threads +
                                   "</Entry></Registry>"));
    Capture err(std::cerr);
    // The table's second column serves both checks: initialize must succeed exactly where no
    // refusal text is expected.
    EXPECT_EQ(host.initialize(file.path()), *refusal == '\0') << threads;
    EXPECT_EQ(err.text(), refusal) << threads;
  }
}

// Two faults are planted, an empty population and a tournament size of 2. Both keys must turn up
// in the output, so initialize may not stop at the first component that fails. The text is
// searched and not compared whole, which leaves other lines free to change.
TEST(StateInitialize, EveryComponentReportsAndAnyFailureFails) {
  Host host(0);
  host.state->registry()->declare("SteadyStateTournament.tsize", std::uint32_t(2));
  Capture err(std::cerr);
  EXPECT_FALSE(host.initialize());
  // The population fails first; the algorithm is initialised all the same (the default one).
  EXPECT_NE(err.text().find("population.size"), std::string::npos) << err.text();
  EXPECT_NE(err.text().find("SteadyStateTournament.tsize"), std::string::npos) << err.text();
}

TEST(StateInitialize, FailsWhenAGenotypeOrTheEvaluatorRefuses) {
  {
    Host host;
    auto unusable = std::make_shared<Counter>();
    // Must be cleared before useGenotype, which stores a copy; a later change would reach the
    // caller's object alone.
    unusable->usable = false;
    host.state->useGenotype(unusable);
    EXPECT_FALSE(host.initialize());
    EXPECT_TRUE(host.state->population()->empty()) << "no population after a failed trial";
  }
  {
    Host host;
    host.evaluator->usable = false;
    EXPECT_FALSE(host.initialize());
  }
  {
    // Built without Host so that no evaluator is set. The genotype is there to get past the check
    // for a missing genotype, which has its own message.
    auto state = std::make_shared<State>();
    state->useGenotype(std::make_shared<Counter>());
    Capture err(std::cerr);
    EXPECT_FALSE(state->initialize(0, nullptr));
    EXPECT_EQ(err.text(), "Error: no evaluator defined!\n");
  }
}

TEST(StateRun, ReportsTheBestOfRunOnTheTrace) {
  Host host(4, 3);
  std::ostringstream trace;
  host.state->useTrace(&trace);
  ASSERT_TRUE(host.initialize());
  ASSERT_TRUE(host.state->run());

  // The expected report is rebuilt from the hall of fame after the run, so the trace has to match
  // its XML text character for character.
  XmlElement best;
  host.state->hallOfFame()->write(best);
  const std::string report = "\nBest of run: \n" + best.toText(true) + "\n";
  const std::string text = trace.str();
  const auto at = text.find(report);
  // Fatal, because the position found is where the next search starts; that search proves the
  // order of the two parts.
  ASSERT_NE(at, std::string::npos) << text;
  // The statistics follow the report.
  EXPECT_NE(text.find("Maksimalna vrijednost fitness funkcije: ", at), std::string::npos);
  EXPECT_EQ(host.state->generation(), 3u);
}

TEST(StateRun, SuppressedTraceWritesNothing) {
  Host host(4, 2);
  // Set up before initialize, so that output from either call would be caught.
  Capture out(std::cout);
  ASSERT_TRUE(host.initialize());
  ASSERT_TRUE(host.state->run());
  EXPECT_EQ(out.text(), "");
}

TEST(StateRun, HallOfFameKeepsTheBestMember) {
  Host host(6, 4);
  ASSERT_TRUE(host.initialize());
  ASSERT_TRUE(host.state->run());
  ASSERT_FALSE(host.state->hallOfFame()->members().empty());
  const double best = host.state->hallOfFame()->members()[0]->fitness->value;
  for (const IndividualP& individual : *host.state->population()->front()) {
    // At least as good, not equal: the best individual may have dropped out of the population in
    // an earlier generation while the hall of fame kept it.
    EXPECT_GE(best, individual->fitness->value);
  }
}

// The counter starts afresh, giving 2 and not 4. Calling run again on a prepared context is
// allowed, whereas a second initialize is refused.
TEST(StateRun, ASecondRunStartsCountingAgain) {
  Host host(4, 2);
  ASSERT_TRUE(host.initialize());
  ASSERT_TRUE(host.state->run());
  ASSERT_TRUE(host.state->run());
  EXPECT_EQ(host.state->generation(), 2u);
}

TEST(StateRun, ObserversSeeEveryGenerationWithTheDemesFigures) {
  Host host(4, 3);
  std::vector<GenerationReport> reports;
  host.state->addGenerationObserver([&](const GenerationReport& report) { reports.push_back(report); });
  ASSERT_TRUE(host.initialize());
  ASSERT_TRUE(host.state->run());

  // A limit of 3 gives four reports, because the initial population is reported as generation 0
  // before the three generations that follow.
  ASSERT_EQ(reports.size(), 4u);
  for (std::uint32_t k = 0; k < reports.size(); ++k) {
    EXPECT_EQ(reports[k].generation, k);
    ASSERT_EQ(reports[k].demes.size(), 1u);
  }
  // The initial population, then one child per tournament, as many tournaments as members.
  EXPECT_EQ(reports[0].evaluations, 4u);
  EXPECT_EQ(reports[1].evaluations, 8u);
  // 4 for the initial population plus 3 generations of 4 children makes 16.
  EXPECT_EQ(host.state->evaluations(), 16u);
  // The last report describes the population that the end-of-run statistics describe.
  host.state->statistics()->operate(host.state);
  const DemeStatistics& last = reports.back().demes[0];
  EXPECT_EQ(last.size, 4u);
  // These figures are compared without a tolerance, so a change to the arithmetic in either the
  // report or the statistics has to be made in both.
  EXPECT_EQ(last.best, host.state->statistics()->maxHistory().back());
  EXPECT_EQ(last.worst, host.state->statistics()->minHistory().back());
  EXPECT_EQ(last.mean, host.state->statistics()->meanHistory().back());
  EXPECT_EQ(last.deviation, host.state->statistics()->deviationHistory().back());
}

// The limit of 100 is far off, so it is the request made at generation 2 that ends the run. No
// further generation is counted, and run still returns true: a requested stop is a normal end.
TEST(StateRun, AnObserverCanEndTheRun) {
  Host host(4, 100);
  host.state->addGenerationObserver([&](const GenerationReport& report) {
    if (report.generation == 2) host.state->requestStop();
  });
  ASSERT_TRUE(host.initialize());
  ASSERT_TRUE(host.state->run());
  EXPECT_EQ(host.state->generation(), 2u);
}

// A seeded run prepared as a host prepares it, and what it ended with: every member's number, the
// best of run and the evaluations.
struct SeededRun {
  // The member host is initialised before this body runs, although it is declared last, so its
  // state can be used here. The seed is assigned by a hook and not declared, which lets another
  // test replace the hook and supply the seed differently.
  SeededRun() {
    host.state->afterConfiguration([](Registry& registry) {
      registry.assign("randomizer.seed", std::uint32_t(11));
      return true;
    });
  }
  // Call it after a completed run, since it takes the front of the hall of fame. With six members
  // it returns eight numbers: the members in deme order, the best, and the evaluation count, which
  // is 6 + 4 * 6 = 30 here.
  std::vector<int> outcome() const {
    std::vector<int> numbers;
    for (const IndividualP& individual : *host.state->population()->front()) {
      numbers.push_back(testsupport::counterOf(individual));
    }
    numbers.push_back(testsupport::counterOf(host.state->hallOfFame()->members().front()));
    numbers.push_back(static_cast<int>(host.state->evaluations()));
    return numbers;
  }
  Host host{6, 4};
};

// Each run draws from its own source: however its host spreads it over threads or interleaves it
// with other runs, a seeded run ends as it ends alone.
TEST(StateSeeded, ARunEndsAsItsSoloRunWhereverItIsPreparedAndRun) {
  SeededRun solo;
  ASSERT_TRUE(solo.host.initialize());
  ASSERT_TRUE(solo.host.state->run());
  const std::vector<int> expected = solo.outcome();

  using Probe = std::vector<std::vector<int>> (*)();
  const std::pair<const char*, Probe> probes[] = {
      {"prepared on one thread, run on another",
       [] {
         // A random source kept per thread would fail here: the seeding would stay on the
         // preparing thread and the worker would draw from an unseeded one. EXPECT is used because
         // ASSERT returns without a value, which a lambda returning a vector does not allow.
         SeededRun run;
         EXPECT_TRUE(run.host.initialize());
         std::thread worker([&run] { EXPECT_TRUE(run.host.state->run()); });
         worker.join();
         return std::vector<std::vector<int>>{run.outcome()};
       }},
      {"two runs prepared first, then run in turn",
       [] {
         // With one source shared between contexts, preparing the second run would reseed it and
         // the first run would use up the second's draws. Both outcomes are returned, so either
         // kind of interference shows.
         SeededRun first;
         SeededRun second;
         EXPECT_TRUE(first.host.initialize());
         EXPECT_TRUE(second.host.initialize());
         EXPECT_TRUE(first.host.state->run());
         EXPECT_TRUE(second.host.state->run());
         return std::vector<std::vector<int>>{first.outcome(), second.outcome()};
       }},
      {"a run made and run inside another's observer",
       [] {
         SeededRun outer;
         std::vector<int> inner;
         outer.host.state->addGenerationObserver([&inner](const GenerationReport& report) {
           // The inner run happens once, in the middle of the outer one, so draws taken from a
           // common source would alter the outer's later generations. If this point were never
           // reached, inner would stay empty and fail the comparison.
           if (report.generation == 1) {
             SeededRun run;
             EXPECT_TRUE(run.host.initialize());
             EXPECT_TRUE(run.host.state->run());
             inner = run.outcome();
           }
         });
         EXPECT_TRUE(outer.host.initialize());
         EXPECT_TRUE(outer.host.state->run());
         return std::vector<std::vector<int>>{outer.outcome(), inner};
       }},
  };
  for (const auto& [how, probe] : probes) {
    SCOPED_TRACE(how);
    for (const std::vector<int>& outcome : probe()) {
      EXPECT_EQ(outcome, expected);
    }
  }
}

// The context's own reference must not outlive the call that took it, whatever the host did.
TEST(StateLifetime, ContextDiesWithItsHostsLastPointer) {
  // Each case leaves the context at a different stage, as a reference taken by initialize or run
  // could be left behind on the success path or on the failure path.
  const std::pair<const char*, void (*)(Host&)> cases[] = {
      {"after run",
       [](Host& host) {
         ASSERT_TRUE(host.initialize());
         ASSERT_TRUE(host.state->run());
       }},
      {"after initialize without run", [](Host& host) { ASSERT_TRUE(host.initialize()); }},
      {"after a failed initialize",
       [](Host& host) {
         host.state->registry()->declare("SteadyStateTournament.tsize", std::uint32_t(1));
         Capture err(std::cerr);
         ASSERT_FALSE(host.initialize());
       }},
  };
  for (const auto& [when, use] : cases) {
    SCOPED_TRACE(when);
    // A weak pointer observes the context without owning it, so the watching does not itself keep
    // the context alive.
    std::weak_ptr<State> watched;
    {
      Host host(4, 1);
      watched = host.state;
      use(host);
      // Guards the final check: it shows that the context was alive until the host went out of
      // scope.
      EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
  }
}

// An evaluator that throws where the test says, as a host's faulty evaluator would.
class FailingEval : public testsupport::CounterEval<> {
 public:
  enum class Where { initialize, evaluate };
  explicit FailingEval(Where where) : where_(where) {}
  FitnessP evaluate(const IndividualP& individual) override {
    if (where_ == Where::evaluate) {
      throw std::runtime_error("evaluator broke");
    }
    return CounterEval::evaluate(individual);
  }
  bool initialize(const StateP&) override {
    if (where_ == Where::initialize) {
      throw std::runtime_error("evaluator broke");
    }
    return true;
  }
  // The copy has to be of this class and carry where_, or the threaded case would have an
  // evaluator that does not throw.
  EvaluateOpP threadCopy() const override { return std::make_shared<FailingEval>(where_); }

 private:
  Where where_;
};

// The host sees its evaluator's exception, and the context still dies with the host's last pointer.
TEST(StateLifetime, AnEvaluatorsExceptionReachesTheHostAndTheContextIsFreed) {
  // The third case matters most: an exception that leaves a std::thread's function ends the
  // process, so one thrown during threaded evaluation has to be carried over to the thread that
  // called run.
  const struct {
    const char* name;
    FailingEval::Where where;
    std::uint32_t threads;
  } cases[] = {
      {"initialize", FailingEval::Where::initialize, 1},
      {"run", FailingEval::Where::evaluate, 1},
      {"run on evaluation threads", FailingEval::Where::evaluate, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::weak_ptr<State> watched;
    {
      Host host(4, 1);
      host.state->useEvaluator(std::make_shared<FailingEval>(c.where));
      host.state->registry()->declare("evaluation.threads", c.threads);
      watched = host.state;
      try {
        // The initialize case throws inside this condition; the other two must get through it and
        // throw from run. Either way the line after the block is reached only if nothing was
        // thrown.
        if (host.initialize()) {
          host.state->run();
        }
        ADD_FAILURE() << "the evaluator's exception did not reach the host";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "evaluator broke");
      }
    }
    EXPECT_TRUE(watched.expired());
  }
}

// Each misuse of the context is refused with one line that names it, and leaves the context usable
// where it can be.
TEST(StateMisuse, EachMisuseIsNamedInOneLine) {
  const std::pair<void (*)(), const char*> cases[] = {
      {[] {
         // A context on the stack has no shared owner, so initialize cannot obtain the shared
         // pointer it needs and refuses.
         State onTheStack;
         EXPECT_FALSE(onTheStack.initialize());
       },
       "Error: initialize needs a context owned by a std::shared_ptr; make it with State::create()\n"},
      {[] {
         // The refused second call must leave the first one's work alone: there is still a single
         // deme, and run still succeeds.
         Host host(4, 1);
         EXPECT_TRUE(host.initialize());
         EXPECT_FALSE(host.initialize());
         EXPECT_EQ(host.state->population()->size(), 1u);
         EXPECT_TRUE(host.state->run());
       },
       "Error: initialize was called a second time on this context; a new run needs a new context\n"},
      {[] {
         Host host(4, 1);
         EXPECT_FALSE(host.state->run());
       },
       "Error: run was called before initialize\n"},
      {[] {
         Host host(4, 2);
         // The observer captures a plain reference. A shared pointer stored in the context's own
         // observer would make the context own itself.
         State& state = *host.state;
         // Called for generations 0, 1 and 2, hence three identical lines. The refusals do not
         // disturb the outer run, which ends with true.
         state.addGenerationObserver([&state](const GenerationReport&) { EXPECT_FALSE(state.run()); });
         EXPECT_TRUE(host.initialize());
         EXPECT_TRUE(host.state->run());
       },
       "Error: run was called while this context's initialize or run is at work\n"
       "Error: run was called while this context's initialize or run is at work\n"
       "Error: run was called while this context's initialize or run is at work\n"},
  };
  for (const auto& [misuse, expected] : cases) {
    Capture err(std::cerr);
    misuse();
    EXPECT_EQ(err.text(), expected);
  }
}

// Two threads calling run at once: one runs, the other is refused; neither harms the other.
TEST(StateMisuse, ASecondConcurrentRunIsRefused) {
  // The huge limit keeps the first run busy until it is told to stop, so the second call is sure
  // to meet it at work.
  Host host(4, 1000000);
  // Atomic because the running thread sets it while this thread polls it. It turns true at the
  // first report, which proves that run is under way.
  std::atomic<bool> running{false};
  host.state->addGenerationObserver([&running](const GenerationReport&) { running = true; });
  ASSERT_TRUE(host.initialize());
  Capture err(std::cerr);
  std::thread first([&host] { EXPECT_TRUE(host.state->run()); });
  while (!running) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(host.state->run());
  // Comes after the refused call: stopping earlier could let the first run finish, and the second
  // would then be accepted. The join follows before the error text is read and before the host is
  // destroyed.
  host.state->requestStop();
  first.join();
  EXPECT_EQ(err.text(), "Error: run was called while this context's initialize or run is at work\n");
}

// Initialize cannot notice this fault, as no individual has been evaluated yet; it shows up in
// run. It arrives as an exception with the same text whether one thread or two evaluate.
TEST(StateMisuse, ANullFitnessIsThrownNamingTheFault) {
  struct NullEval : public EvaluateOp {
    FitnessP evaluate(const IndividualP&) override { return nullptr; }
  };
  for (const std::uint32_t threads : {1u, 2u}) {
    Host host(4, 1);
    host.state->useEvaluator(std::make_shared<NullEval>());
    host.state->registry()->declare("evaluation.threads", threads);
    ASSERT_TRUE(host.initialize());
    try {
      host.state->run();
      ADD_FAILURE() << "a null fitness went unnoticed with " << threads << " threads";
    } catch (const std::logic_error& error) {
      EXPECT_STREQ(error.what(), "the evaluator returned a null fitness");
    }
  }
}

// A seed the host declares before initialize counts as one the configuration assigns.
TEST(StateSeeded, AHostsDeclaredSeedCountsAsAnAssignedOne) {
  SeededRun assigned;
  ASSERT_TRUE(assigned.host.initialize());
  ASSERT_TRUE(assigned.host.state->run());
  SeededRun declared;
  // Removes the hook set by the SeededRun constructor, so that the declaration on the next line is
  // the sole source of the seed.
  declared.host.state->afterConfiguration(nullptr);
  declared.host.state->registry()->declare("randomizer.seed", std::uint32_t(11));
  ASSERT_TRUE(declared.host.initialize());
  ASSERT_TRUE(declared.host.state->run());
  // Equal outcomes show that initialize kept 11 and did not put its default of 0 in its place.
  EXPECT_EQ(declared.outcome(), assigned.outcome());
}

// A host that sets the context's error sink gets every line there, the registry's and the
// components' included, and nothing on standard error.
TEST(StateHost, ErrorLinesGoToTheSinkTheHostSets) {
  Host host(4, 1);
  std::ostringstream errors;
  host.state->useErrors(errors);
  // Two separate faults, an unregistered key and a value that is not a number. Both are reported,
  // so reading continues past the first.
  host.state->useConfigurationText(testsupport::configuration(
      "<Registry><Entry key=\"no.such\">1</Entry><Entry key=\"term.maxgen\">x</Entry></Registry>"));
  Capture err(std::cerr);
  EXPECT_FALSE(host.initialize());
  // A run refused after a failed initialize adds no line of its own, as the exact text below
  // confirms.
  EXPECT_FALSE(host.state->run());
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(errors.str(),
            "Kljuc no.such nije registriran.\n"
            "closest declared keys: log.level, log.filename, term.maxgen\n"
            "Error: bad value in Entry node! key: term.maxgen value: x\n");
}

// The natural first program of a host: a library genotype handed in, no configuration file.
TEST(StateHost, AGenotypeHandedInHasItsParametersDeclared) {
  // The false leaves out Host's own genotype, so the BitString is the first and only one in each
  // individual.
  Host host(4, 1, false);
  host.state->useGenotype(std::make_shared<BitString>(12));
  ASSERT_TRUE(host.state->initialize());
  // The key takes the size given to the constructor, 12, and the individuals are then built with
  // that many bits.
  EXPECT_EQ(host.state->registry()->get<std::uint32_t>("BitString.size"), 12u);
  ASSERT_TRUE(host.state->run());
  EXPECT_EQ(static_cast<const BitString&>(*host.state->population()->front()->at(0)->front()).bits.size(),
            12u);
}

// A value the host declared before initialize wins over the handed-in genotype's own.
TEST(StateHost, TheHostsDeclarationOfAGenotypeKeyStays) {
  Host host(4, 1, false);
  host.state->useGenotype(std::make_shared<BitString>(12));
  host.state->registry()->declare("BitString.size", std::uint32_t{5});
  ASSERT_TRUE(host.state->initialize());
  // The genotype was built for 12 bits but the individuals have 5: their size comes from the
  // registry value, not from the constructor's argument.
  EXPECT_EQ(static_cast<const BitString&>(*host.state->population()->front()->at(0)->front()).bits.size(),
            5u);
}

// A component that reads against a declaration fails initialize or run with one line naming the key.
TEST(StateHost, ParameterMisuseFailsWithTheKeysName) {
  struct Case {
    const char* when;
    bool duringRun;
    const char* message;
  };
  // One case reads a key that nobody declared, the other reads an unsigned 32-bit key as a double.
  // The registry does not convert between types, so the types given to declare and get must match.
  const Case cases[] = {
      {"initialize", false, "Error: parameter \"eval.weight\" is not declared\n"},
      {"run", true,
       "Error: parameter \"population.size\" is declared as unsigned 32-bit integer, not read "
       "as 64-bit real number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    struct Misreading : testsupport::CounterEval<> {
      bool duringRun = false;
      bool initialize(const StateP& state) override {
        // Kept as a raw pointer, since the context holds the evaluator and a shared pointer back
        // would keep both alive for good. It is set here, before run makes the first call to
        // evaluate.
        state_ = state.get();
        // With duringRun set, the condition is true at once and eval.weight is not read, so
        // initialize succeeds and the fault waits for run.
        return duringRun || state->registry()->get<double>("eval.weight") > 0;
      }
      FitnessP evaluate(const IndividualP& individual) override {
        // The result is dropped because the read itself is the misuse. Four members are due for
        // evaluation but one line is expected, so the run must end at the first failed read.
        state_->registry()->get<double>("population.size");
        return CounterEval<>::evaluate(individual);
      }
      State* state_ = nullptr;
    };
    Host host(4, 1);
    auto evaluator = std::make_shared<Misreading>();
    evaluator->duringRun = c.duringRun;
    host.state->useEvaluator(evaluator);
    Capture err(std::cerr);
    // Run is called only if initialize succeeded, so one check covers both cases and the message
    // shows which of them failed.
    const bool succeeded = host.initialize() && host.state->run();
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(err.text(), c.message);
  }
}

TEST(StateHost, InitializeTakesTheConfigurationsPath) {
  const testsupport::TempFile file(
      "path.xml", testsupport::configuration("<Registry><Entry key=\"term.maxgen\">3</Entry></Registry>"));
  Host host;
  ASSERT_TRUE(host.state->initialize(file.path()));
  // Being declared is not enough here: the key must count as assigned, which shows that the entry
  // in the file was read.
  EXPECT_TRUE(host.state->registry()->isAssigned("term.maxgen"));
}

}  // namespace
}  // namespace vendil
