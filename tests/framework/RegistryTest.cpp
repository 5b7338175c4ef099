/*
 * Exercises the registry of typed parameters along its two ways in: host code that declares and
 * assigns C++ values, and configuration sections whose Entry elements carry texts. A key has to be
 * declared before either way can set it, because the declaration fixes the type that later reads,
 * assignments and text conversions are held to. Wrong use from code mostly throws, while faults in
 * a section are reported on standard error and show in the result of readSection. The helpers
 * build such sections and turn stored values back into text, so that tables of cases can cover the
 * types together.
 */
#include <vendil/framework/Registry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "support/Capture.h"
#include <vendil/framework/Format.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {
namespace {

using testsupport::Capture;

// Declares the key with a default value of the type the code names.
void declareOfType(Registry& registry, const std::string& key, std::int32_t type) {
  // The C++ type of each default picks the type code, so the exact literals matter: 0.0f declares
  // a ParamFloat, 0.0 a ParamDouble. Codes without a case of their own, ParamChar among them, end
  // up as a char.
  switch (type) {
    case ParamInt: return registry.declare(key, std::int32_t{0});
    case ParamUnsigned: return registry.declare(key, std::uint32_t{0});
    case ParamText: return registry.declare(key, std::string());
    case ParamFloat: return registry.declare(key, 0.0f);
    case ParamDouble: return registry.declare(key, 0.0);
    default: return registry.declare(key, ' ');
  }
}

// An Entry element as the configuration reader delivers it; a null key or text leaves it out.
XmlElement entry(const char* key, const char* text, const char* name = "Entry") {
  XmlElement element = XmlElement::createTopElement(name);
  element.addAttribute(key != nullptr ? "key" : nullptr, key);
  if (text != nullptr) {
    element.addText(text);
  }
  return element;
}

// The children keep the order of the list, which the tests of faulty entries rely on to tell what
// was read before the fault from what came after.
XmlElement section(std::initializer_list<XmlElement> entries) {
  XmlElement element = XmlElement::createTopElement("Section");
  for (const XmlElement& child : entries) {
    element.addChild(child);
  }
  return element;
}

// The stored value of a key as text, whatever its type code.
std::string shown(const Registry& registry, const std::string& key) {
  // get throws when asked for another type than the declared one, so the type code has to choose
  // the call. Real numbers come out in the short form of formatNumber: a stored 1e3 shows as
  // "1000".
  switch (registry.typeOf(key)) {
    case ParamInt: return std::to_string(registry.get<std::int32_t>(key));
    case ParamUnsigned: return std::to_string(registry.get<std::uint32_t>(key));
    case ParamText: return registry.get<std::string>(key);
    case ParamFloat: return formatNumber(registry.get<float>(key));
    case ParamDouble: return formatNumber(registry.get<double>(key));
    case ParamChar: return std::string(1, registry.get<char>(key));
    default: return "<undeclared>";
  }
}

TEST(Registry, DeclareNeverReplacesAnEntry) {
  Registry registry;
  registry.declare("population.size", std::uint32_t{30});
  registry.assign("population.size", std::uint32_t{40});
  // This second declaration differs in type as well as value, so the checks below would notice if
  // any part of the entry were replaced: its type code, the assigned 40 or the mark of having been
  // assigned.
  registry.declare("population.size", 0.5);

  EXPECT_EQ(registry.typeOf("population.size"), ParamUnsigned);
  EXPECT_EQ(registry.get<std::uint32_t>("population.size"), 40u);
  EXPECT_TRUE(registry.isAssigned("population.size"));
}

TEST(Registry, DeclaringTakesTheTypeCodeFromTheValuesType) {
  Registry registry;
  registry.declare("i", std::int32_t{-1});
  registry.declare("u", std::uint32_t{1});
  registry.declare("t", std::string("x"));
  registry.declare("f", 0.5f);
  registry.declare("d", 0.5);
  registry.declare("c", 'x');
  const std::pair<const char*, std::int32_t> expected[] = {{"i", ParamInt},    {"u", ParamUnsigned},
                                                           {"t", ParamText},   {"f", ParamFloat},
                                                           {"d", ParamDouble}, {"c", ParamChar}};
  for (const auto& [key, type] : expected) {
    EXPECT_EQ(registry.typeOf(key), type) << key;
  }
  // A declared value is only a default; it does not count as assigned.
  EXPECT_FALSE(registry.isAssigned("u"));
}

struct MisuseCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table can capture nothing and work only on the
  // registry handed to them.
  void (*misuse)(Registry& registry);
  const char* message;
};

TEST(Registry, MisuseThrowsNamingTheKey) {
  // Types must match exactly, with no conversion between them: the literal 30 is a signed int and
  // is refused for an unsigned key although its value would fit. The misspelt key is deliberate,
  // as the message has to repeat what the caller wrote. For indexed keys the message gives the
  // full key, so index 2 of BitString.size appears as BitString.size2.
  const MisuseCase cases[] = {
      {"reading an undeclared key", [](Registry& r) { r.get<std::uint32_t>("populaton.size"); },
       "parameter \"populaton.size\" is not declared"},
      {"reading another type", [](Registry& r) { r.get<std::int32_t>("population.size"); },
       "parameter \"population.size\" is declared as unsigned 32-bit integer, not read as signed "
       "32-bit integer"},
      {"reading an index not declared", [](Registry& r) { r.get<std::uint32_t>("BitString.size", 2); },
       "parameter \"BitString.size2\" is not declared"},
      {"reading text as a number", [](Registry& r) { r.get<double>("BitString.size", 1); },
       "parameter \"BitString.size1\" is declared as text, not read as 64-bit real number"},
      {"assigning another type", [](Registry& r) { r.assign("population.size", 30); },
       "parameter \"population.size\" is declared as unsigned 32-bit integer, not assigned as signed "
       "32-bit integer"},
  };
  for (const MisuseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a registry of its own, so one misuse cannot colour the next.
    Registry registry;
    registry.declare("population.size", std::uint32_t{10});
    registry.declare("BitString.size", std::string("8"), 1);
    try {
      c.misuse(registry);
      ADD_FAILURE() << "no ParameterError";
    } catch (const ParameterError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // The refused call must leave the stored value as it was.
    EXPECT_EQ(registry.get<std::uint32_t>("population.size"), 10u);
  }
}

// The index is appended to the key as digits, except that index 0 appends nothing. Key and index
// together are therefore just another spelling of one longer key: "BitString.size3" and
// "BitString.size" with index 3 reach the same entry, while the bare "BitString.size" stays
// undeclared.
TEST(Registry, IndexedKeysCarryTheIndexInDecimal) {
  EXPECT_EQ(indexedKey("BitString.size", 0), "BitString.size");
  EXPECT_EQ(indexedKey("BitString.size", 12), "BitString.size12");

  Registry registry;
  registry.declare("BitString.size", std::uint32_t{8}, 3);
  EXPECT_TRUE(registry.isDeclared("BitString.size3"));
  EXPECT_FALSE(registry.isDeclared("BitString.size"));
  EXPECT_EQ(registry.get<std::uint32_t>("BitString.size", 3), 8u);
  EXPECT_EQ(registry.value("BitString.size"), nullptr);
  registry.assign("BitString.size3", std::uint32_t{9});
  EXPECT_TRUE(registry.isAssigned("BitString.size", 3));
  EXPECT_FALSE(registry.isAssigned("BitString.size", 0));
}

// Unlike get, which throws for an undeclared key, these queries answer null, ParamUnknown or
// false, so a caller can use them to probe for a key.
TEST(Registry, UndeclaredKeysAnswerEmpty) {
  Registry registry;
  EXPECT_EQ(registry.value("no.such"), nullptr);
  EXPECT_EQ(registry.typeOf("no.such"), ParamUnknown);
  EXPECT_FALSE(registry.isDeclared("no.such"));
  EXPECT_FALSE(registry.isAssigned("no.such"));
}

// A checkpoint carries values as texts: each type's text reads back to the very same value.
TEST(Registry, ValueTextReadsBackToTheSameValue) {
  Registry registry;
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
  // not be an int literal.
  registry.declare("i", std::int32_t(-2147483647 - 1));
  registry.declare("u", std::uint32_t{4294967295u});
  registry.declare("t", std::string("one two"));
  registry.declare("f", float(0.1f));
  // One third has no finite binary or decimal form, so the text needs enough digits to lead back
  // to the same double. The six digits of formatNumber would give 0.333333 and fail the exact
  // comparison below.
  registry.declare("d", double(1.0 / 3.0));
  registry.declare("c", char('x'));
  EXPECT_EQ(registry.valueText("i"), "-2147483648");
  EXPECT_EQ(registry.valueText("u"), "4294967295");
  EXPECT_EQ(registry.valueText("t"), "one two");
  EXPECT_EQ(registry.valueText("c"), "x");
  EXPECT_EQ(registry.valueText("none"), "");
  Registry copy;
  for (const std::string& key : registry.keys()) {
    // assignText converts by the declared type, so the copy needs each key declared with the same
    // type before it can take the text.
    declareOfType(copy, key, registry.typeOf(key));
    ASSERT_TRUE(copy.assignText(key, registry.valueText(key).c_str())) << key;
  }
  EXPECT_EQ(copy.get<std::int32_t>("i"), registry.get<std::int32_t>("i"));
  EXPECT_EQ(copy.get<std::uint32_t>("u"), registry.get<std::uint32_t>("u"));
  EXPECT_EQ(copy.get<std::string>("t"), registry.get<std::string>("t"));
  EXPECT_EQ(copy.get<float>("f"), registry.get<float>("f"));
  EXPECT_EQ(copy.get<double>("d"), registry.get<double>("d"));
  EXPECT_EQ(copy.get<char>("c"), registry.get<char>("c"));
}

// Unlike a wrong type, an undeclared key does not throw on assign: the call prints its message,
// creates no entry and returns.
TEST(Registry, AssignToAnUndeclaredKeyIsReportedOnStandardOutputByItsName) {
  Registry registry;
  Capture out(std::cout);
  registry.assign("no.such", std::uint32_t{1});
  EXPECT_EQ(out.text(), "Error! Ne postoji vrijednost u registru! no.such\n");
  EXPECT_FALSE(registry.isDeclared("no.such"));
}

struct ConversionCase {
  std::int32_t type;
  const char* text;
  const char* stored;  // null: the text is refused
};

TEST(RegistryReadSection, ConvertsTheTextByTypeCode) {
  // Blanks around a number are accepted, but anything else left over refuses it. Whole numbers
  // must fit 32 bits: 2147483647 is taken and 2147483648 refused. An unsigned key refuses any
  // minus sign, even in " -0". Real numbers must be finite, so "inf", "nan" and the overflowing
  // "1e39" for a float are refused. A char takes the first character, and text is kept with its
  // inner blanks.
  const ConversionCase cases[] = {
      {ParamInt, "42", "42"},
      {ParamInt, "  -7 ", "-7"},
      {ParamInt, "+5", "5"},
      {ParamInt, "2147483647", "2147483647"},
      {ParamInt, "-2147483648", "-2147483648"},
      {ParamInt, "2147483648", nullptr},
      {ParamInt, "-2147483649", nullptr},
      {ParamInt, "12abc", nullptr},
      {ParamInt, "4.5", nullptr},
      {ParamInt, "0x10", nullptr},
      {ParamInt, "ten", nullptr},
      {ParamUnsigned, "4294967295", "4294967295"},
      {ParamUnsigned, " 3\t", "3"},
      {ParamUnsigned, "4294967296", nullptr},
      {ParamUnsigned, "-1", nullptr},
      {ParamUnsigned, " -0", nullptr},
      {ParamUnsigned, "3 4", nullptr},
      {ParamFloat, "0.5", "0.5"},
      {ParamFloat, "1e3", "1000"},
      {ParamFloat, "1e39", nullptr},
      {ParamFloat, "nan", nullptr},
      {ParamFloat, "0.5x", nullptr},
      {ParamDouble, ".25", "0.25"},
      {ParamDouble, "-1e308", "-1e+308"},
      {ParamDouble, "1e309", nullptr},
      {ParamDouble, "inf", nullptr},
      {ParamDouble, "0,3", nullptr},
      {ParamChar, "xyz", "x"},
      {ParamText, "+ - *  sin", "+ - *  sin"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " text \"" + c.text + "\"");
    Registry registry;
    declareOfType(registry, "some.key", c.type);
    Capture err(std::cerr);
    // With an empty prefix and index 0 the key of the entry is used as it stands, without a
    // leading dot or trailing digits.
    const bool read = registry.readSection(section({entry("some.key", c.text)}), "", 0);
    if (c.stored != nullptr) {
      EXPECT_TRUE(read);
      EXPECT_TRUE(registry.isAssigned("some.key"));
      EXPECT_EQ(shown(registry, "some.key"), c.stored);
      EXPECT_EQ(err.text(), "");
    } else {
      EXPECT_FALSE(read);
      EXPECT_FALSE(registry.isAssigned("some.key"));
      // The message quotes the text as given, blanks included, not a trimmed form.
      EXPECT_EQ(err.text(),
                std::string("Error: bad value in Entry node! key: some.key value: ") + c.text + "\n");
    }
  }
}

TEST(RegistryReadSection, PrefixAndIndexFormTheKey) {
  Registry registry;
  registry.declare("BitString.size", std::uint32_t{0}, 2);
  registry.declare("SteadyStateTournament.tsize", std::uint32_t{3});

  // Prefix, dot, entry key and index are joined in that order: "BitString", "size" and 2 give
  // "BitString.size2". Index 0 adds no digits, as in indexedKey.
  EXPECT_TRUE(registry.readSection(section({entry("size", "16")}), "BitString", 2));
  EXPECT_TRUE(registry.readSection(section({entry("tsize", "5")}), "SteadyStateTournament", 0));

  EXPECT_EQ(registry.get<std::uint32_t>("BitString.size", 2), 16u);
  EXPECT_EQ(registry.get<std::uint32_t>("SteadyStateTournament.tsize"), 5u);
}

TEST(RegistryReadSection, UndeclaredKeysAreReportedAndSkipped) {
  Registry registry;
  registry.declare("b", std::uint32_t{0}, 1);
  Capture err(std::cerr);
  // An undeclared key does not fail the section: it is reported under its full name, a1, and
  // reading goes on to b.
  EXPECT_TRUE(registry.readSection(section({entry("a", "1"), entry("b", "2")}), "", 1));
  EXPECT_EQ(err.text(), "Kljuc a1 nije registriran.\n");
  EXPECT_EQ(registry.get<std::uint32_t>("b", 1), 2u);
  EXPECT_FALSE(registry.isDeclared("a1"));
}

TEST(RegistryReadSection, OnlyEntryChildrenAreReadWhateverTheirCase) {
  Registry registry;
  registry.declare("a", std::uint32_t{0});
  registry.declare("b", std::uint32_t{0});
  registry.declare("c", std::uint32_t{0});
  // The element named Other is passed over without stopping the section, so c after it is still
  // read.
  EXPECT_TRUE(registry.readSection(
      section({entry("a", "1", "ENTRY"), entry("b", "2", "Other"), entry("c", "3")}), "", 0));
  EXPECT_EQ(registry.get<std::uint32_t>("a"), 1u);
  EXPECT_FALSE(registry.isAssigned("b"));
  EXPECT_EQ(registry.get<std::uint32_t>("c"), 3u);
}

struct FailingEntryCase {
  XmlElement bad;
  const char* message;
};

TEST(RegistryReadSection, AFaultyEntryStopsTheSectionAfterTheEntriesBeforeIt) {
  // A missing text or key is reported with the key before the index is added, P.b, while a bad
  // value names the full key, P.b4. The second case shows that the text is checked before the
  // declaration: an undeclared key is merely skipped when it has a text, but fails the section
  // without one.
  const FailingEntryCase cases[] = {
      {entry("b", nullptr), "Error: no text in Entry node! key: P.b\n"},
      {entry("undeclared", nullptr), "Error: no text in Entry node! key: P.undeclared\n"},
      {entry(nullptr, "7"), "Error: no key in Entry node! text: 7\n"},
      {entry("b", "seven"), "Error: bad value in Entry node! key: P.b4 value: seven\n"},
  };
  for (const FailingEntryCase& c : cases) {
    SCOPED_TRACE(c.message);
    Registry registry;
    // All three keys are declared, so a key left unassigned can only mean that its entry was
    // refused or never reached.
    for (const char* key : {"P.a", "P.b", "P.c"}) {
      registry.declare(key, std::uint32_t{0}, 4);
    }
    Capture err(std::cerr);
    EXPECT_FALSE(registry.readSection(section({entry("a", "1"), c.bad, entry("c", "3")}), "P", 4));
    EXPECT_EQ(err.text(), c.message);
    // Nothing is rolled back: the entry before the fault keeps its new value, and the one after it
    // is not read.
    EXPECT_TRUE(registry.isAssigned("P.a", 4));
    EXPECT_FALSE(registry.isAssigned("P.b", 4));
    EXPECT_FALSE(registry.isAssigned("P.c", 4));
  }
}

// Both keys hold a usable value, but only the one set by the section counts as assigned, which
// lets a caller tell a declared default from a configured value.
TEST(RegistryReadSection, OnlyAssignedKeysReportAssigned) {
  Registry registry;
  registry.declare("host.set", std::uint32_t{1});
  registry.declare("file.set", std::uint32_t{1});
  EXPECT_TRUE(registry.readSection(section({entry("file.set", "2")}), "", 0));
  EXPECT_FALSE(registry.isAssigned("host.set"));
  EXPECT_TRUE(registry.isAssigned("file.set"));
}

}  // namespace
}  // namespace vendil
