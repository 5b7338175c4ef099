/*
 * Checks what a host makes of an XML configuration: which sections, names and values it takes, the
 * exact text it puts on standard error, and the effect on the registry, genotypes, algorithm,
 * random generator and milestone files. Most tests build a Host, hand it and some sections to
 * Configured, which writes the file and initialises the host at once, and then look at the result,
 * the kept text and host.state. Anything that must precede initialisation, such as strictness, a
 * declared value or an earlier seed, is therefore set between the two. Tests about the run itself
 * call run afterwards. The milestone test also uses static fields of Counter, which outlive a host
 * and have to be reset for each case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/Capture.h"
#include "support/Context.h"
#include "support/Host.h"
#include "support/TempFile.h"
#include <vendil/framework/State.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {
namespace {

using testsupport::Capture;
using testsupport::configuration;
using testsupport::Counter;
using testsupport::Host;
using testsupport::TempFile;

// Initialises the host from a configuration file with these sections; keeps what standard error got.
struct Configured {
  // The file is written in the initialiser list, before the body reads it, and lives as long as
  // this object. The capture ends with the constructor, so err holds only what initialisation
  // said; a test that wants the output of run needs a Capture of its own.
  Configured(Host& host, const std::string& sections, const std::string& name = "config.xml")
      : file(name, configuration(sections)) {
    Capture capture(std::cerr);
    result = host.initialize(file.path());
    err = capture.text();
  }
  TempFile file;
  bool result = false;
  std::string err;
};

// A missing file, a folder and a device each fail with a reason of their own, and a host whose
// initialisation failed also refuses to run.
TEST(Configuration, UnreadableFileIsReportedWithTheReasonAndFailsInitialize) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  const std::pair<std::string, std::string> cases[] = {
      {"/no-such-folder/config.xml", "No such file or directory"},
      {folder, "Is a directory"},
      {"/dev/null", "not a regular file or a pipe"},
  };
  for (const auto& [path, reason] : cases) {
    Host host;
    // Spans both calls below, so a line added by run would break the exact comparison too.
    Capture err(std::cerr);
    EXPECT_FALSE(host.initialize(path));
    EXPECT_FALSE(host.state->run());
    // The file's own line says it all: no follow-up that initialisation failed.
    EXPECT_EQ(err.text(), "Error opening file " + path + ": " + reason + "\n");
  }
}

TEST(Configuration, TextThatIsNoConfigurationIsNamedWithItsPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"<Other><Registry/></Other>", ":1:1: Error: First Tag not found: the top element must be Vendil\n"},
      {"<Vendil>\n<Registry></Entry =>", ":2:20: Error: Missing end tag name\n"},
  };
  for (const auto& [text, message] : cases) {
    Host host;
    TempFile file("other.xml", text);
    Capture err(std::cerr);
    EXPECT_FALSE(host.initialize(file.path()));
    EXPECT_EQ(err.text(), file.path() + message);
  }
}

// By default an unknown section costs one line and no more: the registry section after it is still
// read, and the run ends at its generation 4.
TEST(Configuration, UnknownSectionsAreReportedAndSkipped) {
  Host host;
  Configured config(host, "<Foo/><Registry><Entry key=\"term.maxgen\">4</Entry></Registry>");
  EXPECT_TRUE(config.result);
  EXPECT_EQ(config.err, "Unknown node: Foo\n");
  ASSERT_TRUE(host.state->run());
  EXPECT_EQ(host.state->generation(), 4u);
}

// A strict configuration fails at the first unknown name with the same line the lenient one
// reports, and reads nothing after it.
TEST(Configuration, StrictConfigurationRefusesUnknownNames) {
  struct Case {
    const char* sections;
    const char* err;
  };
  // One unknown name at each level: a section, a registry key, and a key inside an algorithm,
  // which is reported with the algorithm's name in front. Each case sets term.maxgen only after
  // the bad name.
  const Case cases[] = {
      {"<Foo/><Registry><Entry key=\"term.maxgen\">4</Entry></Registry>", "Unknown node: Foo\n"},
      {"<Registry><Entry key=\"term.maxgn\">4</Entry><Entry key=\"term.maxgen\">4</Entry></Registry>",
       "Kljuc term.maxgn nije registriran.\nclosest declared keys: term.maxgen, term.maxtime, log.level\n"},
      {"<Algorithm><RouletteWheel><Entry key=\"nge\">4</Entry></RouletteWheel></Algorithm>"
       "<Registry><Entry key=\"term.maxgen\">4</Entry></Registry>",
       "Kljuc RouletteWheel.nge nije registriran.\n"
       "closest declared keys: RouletteWheel.ngen, RouletteWheel.crxprob, RouletteWheel.indmutprob\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    Host host;
    // Has to come before Configured, whose constructor already reads the file.
    host.state->useStrictConfiguration(true);
    Configured config(host, c.sections);
    EXPECT_FALSE(config.result);
    EXPECT_EQ(config.err, c.err);
    // A declared key is not yet an assigned one: term.maxgen is offered among the declared keys in
    // the second case, yet counts as unassigned because its entry was not reached.
    EXPECT_FALSE(host.state->registry()->isAssigned("term.maxgen"));
  }
}

// An unknown algorithm fails even without the strict setting, and the registry section behind it
// is not read. The text is searched and not compared whole, which leaves room for lines from the
// later steps.
TEST(Configuration, AFailingSectionStopsTheReadingButNotTheLaterSteps) {
  Host host;
  Configured config(host,
                    "<Algorithm><Nope/></Algorithm><Foo/>"
                    "<Registry><Entry key=\"term.maxgen\">4</Entry></Registry>");
  EXPECT_FALSE(config.result);
  EXPECT_NE(config.err.find("unknown Algorithm"), std::string::npos) << config.err;  // checked exactly below
  EXPECT_FALSE(host.state->registry()->isAssigned("term.maxgen"));
}

// A number may have line breaks around it, so "\n3\n" reads as 3, while a string keeps the break
// inside it.
TEST(Configuration, LineBreaksInsideTagsAndTextsAreKept) {
  Host host;
  Configured config(host,
                    "<Registry>\n  <Entry\n    key=\"term.maxgen\">\n3\n</Entry>\n"
                    "<Entry key=\"log.filename\">one\ntwo</Entry></Registry>");
  ASSERT_TRUE(config.result) << config.err;
  EXPECT_EQ(host.state->registry()->get<std::uint32_t>("term.maxgen"), 3u);
  EXPECT_EQ(host.state->registry()->get<std::string>("log.filename"), "one\ntwo");
}

// For a case that passes, err is the whole expected text; for one that fails, only its beginning.
struct AlgorithmCase {
  const char* section;
  bool result;
  const char* err;
};

// A second algorithm gives a warning and its entries are ignored. Names are matched with their
// case, so roulettewheel is unknown, and an empty section is an error, unlike a section left out.
TEST(Configuration, AlgorithmSectionChoosesByTheFirstChild) {
  const AlgorithmCase cases[] = {
      {"<Algorithm><RouletteWheel><Entry key=\"ngen\">4</Entry></RouletteWheel></Algorithm>", true, ""},
      {"<Algorithm><RouletteWheel><Entry key=\"ngen\">4</Entry></RouletteWheel>"
       "<SteadyStateTournament><Entry key=\"tsize\">5</Entry></SteadyStateTournament></Algorithm>",
       true, "Warning: multiple Algorithm nodes found! (using the first one)\n"},
      {"<Algorithm><roulettewheel/></Algorithm>", false, "Error: unknown Algorithm!\n"},
      {"<Algorithm></Algorithm>", false, "Error: no algorithm named in Algorithm node!\n"},
  };
  for (const AlgorithmCase& c : cases) {
    SCOPED_TRACE(c.section);
    Host host;
    // A tournament size the tournament refuses: initialize passes only with the roulette wheel.
    host.state->registry()->declare("SteadyStateTournament.tsize", std::uint32_t(2));
    Configured config(host, c.section);
    EXPECT_EQ(config.result, c.result);
    if (c.result) {
      EXPECT_EQ(config.err, c.err);
      EXPECT_EQ(host.state->registry()->get<std::uint32_t>("RouletteWheel.ngen"), 4u);
      // The second case offers a tsize of 5 in the ignored section. The key exists, since the test
      // declared it, but must not have been assigned.
      EXPECT_FALSE(host.state->registry()->isAssigned("SteadyStateTournament.tsize"));
    } else {
      // Compares only as much as the expected text is long, because later steps may add lines
      // after it.
      EXPECT_EQ(config.err.substr(0, std::string(c.err).size()), c.err) << config.err;
    }
  }
}

TEST(Configuration, WithoutAlgorithmSectionTheTournamentIsUsed) {
  Host host;
  // A size of 2 is below the least allowed, 3, so the tournament's own complaint proves that it
  // was chosen although the file names no algorithm.
  host.state->registry()->declare("SteadyStateTournament.tsize", std::uint32_t(2));
  Configured config(host, "<Registry/>");
  EXPECT_FALSE(config.result);
  EXPECT_EQ(config.err, "Error: SteadyStateTournament.tsize must be at least 3, not 2\n");
}

TEST(Configuration, EveryCatalogueNameIsKnown) {
  for (const char* name : {"BitString", "Binary", "Tree", "FloatingPoint"}) {
    // With false the host brings no genotype of its own, so the list checked below holds just the
    // one named by the file.
    Host host(5, 2, false);
    Configured config(host, std::string("<Genotype><") + name + "/></Genotype>");
    EXPECT_EQ(config.err.find("unknown"), std::string::npos) << config.err;
    ASSERT_EQ(host.state->genotypes().size(), 1u);
    EXPECT_EQ(host.state->genotypes()[0]->name, name);
  }
  for (const char* name : {"RouletteWheel", "SteadyStateTournament", "GenerationalGA"}) {
    Host host;
    Configured config(host, std::string("<Algorithm><") + name + "/></Algorithm>");
    EXPECT_TRUE(config.result) << name << ": " << config.err;
  }
}

// The registry section comes first, when no genotype has declared BitString.size, so the 8 is
// reported and dropped. The genotype section then declares the key and sets it to 5. The order of
// sections in a file therefore matters.
TEST(Configuration, GenotypeEntriesTakeEffectOnlyOnceTheGenotypeIsDeclared) {
  Host host(3, 1, false);
  Configured config(host,
                    "<Registry><Entry key=\"BitString.size\">8</Entry></Registry>"
                    "<Genotype><BitString><Entry key=\"size\">5</Entry></BitString></Genotype>");
  ASSERT_TRUE(config.result) << config.err;
  EXPECT_EQ(config.err,
            "Kljuc BitString.size nije registriran.\n"
            "closest declared keys: migration.size, population.size, term.maxtime\n");
  EXPECT_EQ(host.state->registry()->get<std::uint32_t>("BitString.size"), 5u);
  // Looks at the first individual as well as the registry, since the size must also have shaped
  // the genotypes made from it. The cast relies on BitString being the only genotype in use.
  const auto& first = static_cast<const BitString&>(*(*host.state->population()->front()->at(0))[0]);
  EXPECT_EQ(first.bits.size(), 5u);
}

// Genotypes of the same kind are told apart by their index. The first, index 0, keeps the plain
// key BitString.size, and the second, index 1, has it added at the end: BitString.size1. Every
// entry inside the sections is written as plain size.
TEST(Configuration, TheSameGenotypeTwiceGivesTwoIndexedGenotypes) {
  Host host(3, 1, false);
  Configured config(host,
                    "<Genotype><BitString><Entry key=\"size\">4</Entry></BitString>"
                    "<BitString><Entry key=\"size\">6</Entry></BitString></Genotype>");
  ASSERT_TRUE(config.result) << config.err;
  const std::vector<GenotypeP>& inUse = host.state->genotypes();
  ASSERT_EQ(inUse.size(), 2u);
  EXPECT_EQ(inUse[1]->genotypeIndex, 1u);
  EXPECT_EQ(host.state->registry()->get<std::uint32_t>("BitString.size"), 4u);
  EXPECT_EQ(host.state->registry()->get<std::uint32_t>("BitString.size1"), 6u);
  // An individual carries one genotype for each section, in the order of the file, with 4 and 6
  // bits here.
  const Individual& individual = *host.state->population()->front()->at(0);
  ASSERT_EQ(individual.size(), 2u);
  EXPECT_EQ(static_cast<const BitString&>(*individual[0]).bits.size(), 4u);
  EXPECT_EQ(static_cast<const BitString&>(*individual[1]).bits.size(), 6u);
}

// Reading stops at Melody, so BitString, before it, stays in use and Tree, after it, is not added
// although it is a known kind. The message lists the known names alphabetically, not in the order
// of the table.
TEST(Configuration, UnknownGenotypeFailsButKeepsTheEarlierOnes) {
  Host host(3, 1, false);
  Configured config(host, "<Genotype><BitString/><Melody/><Tree/></Genotype>");
  EXPECT_FALSE(config.result);
  EXPECT_EQ(config.err,
            "Error: unknown Genotype!\n\"Melody\" is not one of the known genotypes: Binary, BitString, FloatingPoint, Tree\n");
  ASSERT_EQ(host.state->genotypes().size(), 1u);
  EXPECT_EQ(host.state->genotypes()[0]->name, "BitString");
}

// A known key with a value its type cannot hold is an error even without the strict setting,
// whereas an unknown key is only reported. The entry after it is not read.
TEST(Configuration, UnusableValuesFailTheConfiguration) {
  Host host;
  Configured config(host,
                    "<Registry><Entry key=\"population.size\">-3</Entry>"
                    "<Entry key=\"term.maxgen\">4</Entry></Registry>");
  EXPECT_FALSE(config.result);
  EXPECT_EQ(config.err, "Error: bad value in Entry node! key: population.size value: -3\n");
  EXPECT_FALSE(host.state->registry()->isAssigned("term.maxgen"));
}

// The seed reaches the generator before the trial initialisation draws the first number.
TEST(Configuration, ANonZeroSeedReseedsTheGenerator) {
  // Both cases must end with the generator seeded with 1. In the first, the file's 1 replaces the
  // earlier 99; in the second, the file's 0 leaves the earlier 1 alone. One expected value
  // therefore serves both.
  const std::pair<const char*, std::uint32_t> cases[] = {{"1", 99}, {"0", 1}};
  for (const auto& [seed, seededBefore] : cases) {
    SCOPED_TRACE(seed);
    Host host(2);
    // Must come before Configured, because initialisation already draws the numbers checked below.
    testsupport::seedSimple(host.state, seededBefore);
    Configured config(
        host, std::string("<Registry><Entry key=\"randomizer.seed\">") + seed + "</Entry></Registry>");
    ASSERT_TRUE(config.result) << config.err;
    const auto& first = static_cast<const Counter&>(*(*host.state->population()->front()->at(0))[0]);
    EXPECT_EQ(first.value, 18467);  // the second draw after seeding with 1
  }
}

// The interval is text because it goes straight into the XML. With nameFromFile false no file name
// is configured, and written lists the generations at which a milestone is expected.
struct MilestoneCase {
  const char* interval;
  std::uint32_t generations;
  bool nameFromFile;
  std::vector<std::uint32_t> written;
};

// The generation of each milestone written: a milestone writes the hall of fame's member and then
// the three members of the population, each writing its Counter.
std::vector<std::uint32_t> milestoneGenerations() {
  constexpr std::size_t writesPerMilestone = 1 + 3;
  // A remainder means that a milestone was written in part or by a population of another size, and
  // the grouping below would then be wrong.
  EXPECT_EQ(Counter::writeGenerations.size() % writesPerMilestone, 0u);
  std::vector<std::uint32_t> generations;
  // Takes the first write of each group of four: twelve writes made at generations 2, 4 and 5 give
  // the entries at 0, 4 and 8, so {2, 4, 5}.
  for (std::size_t i = 0; i < Counter::writeGenerations.size(); i += writesPerMilestone) {
    generations.push_back(Counter::writeGenerations[i]);
  }
  return generations;
}

TEST(Configuration, MilestonesFollowTheIntervalAndEndTheRun) {
  // A milestone is written at each multiple of the interval and once more at the end. Interval 2
  // over 5 generations gives 2, 4 and the final 5; interval 5 gives 5 twice, as the end does not
  // skip a generation just written; interval 0 leaves only the final one. Without a file name
  // nothing is written.
  const MilestoneCase cases[] = {
      {"2", 5, true, {2, 4, 5}},
      {"5", 5, true, {5, 5}},
      {"0", 3, true, {3}},
      {"2", 4, false, {}},
  };
  for (const MilestoneCase& c : cases) {
    SCOPED_TRACE(std::string("interval ") + c.interval);
    TempFile milestone("milestone.xml");
    Host host(3);
    std::string entries = std::string("<Entry key=\"milestone.interval\">") + c.interval + "</Entry>" +
                          "<Entry key=\"term.maxgen\">" + std::to_string(c.generations) + "</Entry>";
    if (c.nameFromFile) {
      entries += "<Entry key=\"milestone.filename\">" + milestone.path() + "</Entry>";
    }
    Configured config(host, "<Registry>" + entries + "</Registry>");
    ASSERT_TRUE(config.result) << config.err;
    // Set after the configuration and just before the run, so that only the run's writes are
    // counted. The list is static and would otherwise still hold those of the case before.
    Counter::observed = host.state.get();
    Counter::writeGenerations.clear();
    ASSERT_TRUE(host.state->run());
    // The pointer owns nothing, and the host is destroyed at the end of this iteration, so it must
    // not be left pointing at its state.
    Counter::observed = nullptr;
    EXPECT_EQ(milestoneGenerations(), c.written);
    const std::string text = milestone.read();
    if (c.nameFromFile) {
      EXPECT_NE(text.find("ISO-8859-1"), std::string::npos) << text;
      EXPECT_NE(text.find("<Vendil>"), std::string::npos) << text;
      // The hall of fame comes before the population. If it were missing, find would give npos,
      // the largest value, and the comparison would fail as well.
      EXPECT_LT(text.find("<HallOfFame"), text.find("<Population")) << text;
    } else {
      EXPECT_EQ(text, "");
    }
  }
}

// With interval 1 and 2 generations there are three attempts: at 1, at 2 and at the end. The first
// failure is reported with its reason, the others only in the closing count, and the run still
// succeeds.
TEST(Configuration, AnUnwritableMilestoneIsReportedAndTheRunGoesOn) {
  Host host(3);
  Configured config(host,
                    "<Registry><Entry key=\"milestone.filename\">/no-such-folder/m.xml</Entry>"
                    "<Entry key=\"milestone.interval\">1</Entry>"
                    "<Entry key=\"term.maxgen\">2</Entry></Registry>");
  ASSERT_TRUE(config.result) << config.err;
  // A new capture, since the one in Configured ended with initialisation and the warnings come
  // from the run.
  Capture err(std::cerr);
  EXPECT_TRUE(host.state->run());
  EXPECT_EQ(err.text(),
            "Warning: cannot write milestone file /no-such-folder/m.xml: No such file or directory\n"
            "Warning: 3 of 3 milestone writes to /no-such-folder/m.xml failed\n");
  EXPECT_EQ(host.state->generation(), 2u);
}

}  // namespace
}  // namespace vendil
