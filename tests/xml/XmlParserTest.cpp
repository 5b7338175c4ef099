// The element tree: options, status messages, queries, reference counting and the building operations.
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFile.h"
#include "support/XmlFixture.h"
#include <vendil/xml/xmlrecord.h>

namespace vendil {
namespace {

using testsupport::element;
using testsupport::parse;
using TreeTest = testsupport::XmlTest;

// Names of the children, and the content in document order as a compact string.
std::string childNames(const XmlElement& e) {
  std::string names;
  // Each name is followed by a comma, the last one too, so children a and b give "a,b,". The
  // children must have names, because a std::string cannot be built from a null pointer.
  for (int i = 0; i < e.childCount(); ++i) names += std::string(e.childAt(i).elementName()) + ",";
  return names;
}

TEST_F(TreeTest, OptionsStoreFlagsAndSelectOnlyKnownEncodings) {
  EXPECT_FALSE(setXmlOptions(2, false, false, false));
  EXPECT_EQ(detail::xmlOptions().encoding, 2);
  // True means the encoding was refused. The flags are stored all the same, while the encoding
  // stays at the 2 set before.
  EXPECT_TRUE(setXmlOptions(7, true, false, true));
  const XmlOptions& options = detail::xmlOptions();
  EXPECT_EQ(options.encoding, 2);
  EXPECT_TRUE(options.detectUtf16);
  EXPECT_FALSE(options.trimWhitespace);
  EXPECT_TRUE(options.joinTextsAcrossComments);
  // 0 is refused like 7, and 6 below is accepted, so the known values reach from 1 to 6.
  EXPECT_TRUE(setXmlOptions(0, true, true, true));
  EXPECT_EQ(detail::xmlOptions().encoding, 2);
  EXPECT_FALSE(setXmlOptions(6, true, true, true));
  EXPECT_EQ(detail::xmlOptions().encoding, 6);
}

// What each reading and writing call makes of the same input: once under options given to the call,
// once under the same options set as the default.
struct Outcomes {
  std::string parsed;   // a text with a Shift-JIS "<", blanks and a comment, read and written flat
  std::string written;  // an element written to a file, with its header
  std::string read;     // a UTF-16 file, read
  std::string escaped;
  bool operator==(const Outcomes& o) const {
    // A field added to the struct must be added here too, or a difference in it would go
    // unnoticed.
    return parsed == o.parsed && written == o.written && read == o.read && escaped == o.escaped;
  }
};

Outcomes outcomes(const XmlOptions* options) {
  // Byte 81 starts a two-byte character in the Shift-JIS, Big5 and GBK tables and takes the "<"
  // after it along, leaving "</b>" as the end tag. Where 81 stands alone, that "<" is markup. The
  // blanks and the comment make the trimming and joining flags matter.
  const char* text = "<a> <b>x\x81<</b> <!-- c --> y </a>";
  Outcomes out;
  // A null pointer selects the overloads that take no options and so use the default.
  const XmlElement a = options ? parseText(text, *options) : parseText(text);
  out.parsed = options ? a.toText(false, *options) : a.toText(false);
  const testsupport::TempFile file("options.xml");
  XmlElement top = testsupport::element("top");
  // C3 A9 is one character in UTF-8 but two in a single-byte encoding.
  top.addChild(testsupport::element("b")).addText("x\xC3\xA9");
  if (options) {
    top.writeFile(file.path().c_str(), *options);
  } else {
    top.writeFile(file.path().c_str());
  }
  out.written = file.read();
  std::ofstream(file.path(), std::ios::binary) << std::string("\xFF\xFE<\0a\0/\0>\0", 8);
  if (options) {
    readXmlFile(file.path().c_str(), out.read, *options);
  } else {
    readXmlFile(file.path().c_str(), out.read);
  }
  // As in the text above, the encoding decides whether "<" is a character to escape or the second
  // half of another.
  out.escaped = options ? escapeXml("\x81<&", *options) : escapeXml("\x81<&");
  return out;
}

TEST_F(TreeTest, OptionsGivenToACallActAsTheDefaultWouldAndLeaveTheDefaultAlone) {
  // Each entry has to differ from the all-true UTF-8 default set in the loop, or the last check of
  // the round would fail.
  const XmlOptions cases[] = {singleByteXmlOptions,
                              {XmlEncodingShiftJis, true, false, false},
                              {XmlEncodingUtf8, false, true, false},
                              {XmlEncodingGbk, true, false, true}};
  for (const XmlOptions& options : cases) {
    // The previous round left its own options as the default, so every round has to start by
    // setting them back.
    setXmlOptions(XmlEncodingUtf8, true, true, true);
    const Outcomes given = outcomes(&options);
    const XmlOptions unchanged = defaultXmlOptions();
    EXPECT_EQ(unchanged.encoding, XmlEncodingUtf8);
    EXPECT_TRUE(unchanged.detectUtf16 && unchanged.trimWhitespace && unchanged.joinTextsAcrossComments);
    // The same calls run a second time without options. Their results must differ from the first
    // ones, which proves that the input reacts to the options at all and that the comparison below
    // means something.
    const Outcomes underTheDefault = outcomes(nullptr);
    setXmlOptions(options.encoding, options.detectUtf16, options.trimWhitespace, options.joinTextsAcrossComments);
    const Outcomes asDefault = outcomes(nullptr);
    EXPECT_TRUE(given == asDefault) << "encoding " << options.encoding << ": " << given.parsed << " | "
                                    << asDefault.parsed << " | " << given.written << " | " << asDefault.written;
    EXPECT_FALSE(given == underTheDefault) << "encoding " << options.encoding << " made no difference";
  }
}

// The position in the array is the numeric code, so a new status needs a row at its own place and
// a higher bound in the loop.
TEST_F(TreeTest, EveryCodeHasItsMessage) {
  const char* const expected[] = {"No error",
                                  "Warning: Unmatched end tag",
                                  "Warning: No XML tag found",
                                  "Error: No XML data",
                                  "Error: Missing start tag name",
                                  "Error: Missing end tag name",
                                  "Error: Unmatched end tag",
                                  "Error: Unmatched clear tag end",
                                  "Error: Unexpected token found",
                                  "Error: No elements found",
                                  "Error: File not found",
                                  "Error: First Tag not found",
                                  "Error: Unknown character entity",
                                  "Error: Character code above 255 is forbidden in MultiByte char mode.",
                                  "Error: unable to convert between WideChar and MultiByte chars",
                                  "Error: unable to open file for writing",
                                  "Error: cannot write into file",
                                  "Warning: Base64-string length is not a multiple of 4",
                                  "Error: Base64-string contains an illegal character",
                                  "Warning: Base64-string is truncated",
                                  "Error: Base64 decode output buffer is too small",
                                  "Error: File too large",
                                  "Error: Not a regular file or a pipe"};
  for (int code = 0; code <= 22; ++code) {
    EXPECT_STREQ(errorMessage(static_cast<XmlStatus>(code)), expected[code]) << code;
  }
  // 23 and -1 lie just outside the table at either end and must not be used as an index.
  EXPECT_STREQ(errorMessage(static_cast<XmlStatus>(23)), "Unknown");
  EXPECT_STREQ(errorMessage(static_cast<XmlStatus>(-1)), "Unknown");
}

TEST_F(TreeTest, EncodingTablesGiveCharacterLengths) {
  // Each pair is a byte and the length of the character it starts. The bytes sit on both sides of
  // the borders between ranges, where a table is most easily off by one.
  struct Case {
    int encoding;
    std::vector<std::pair<int, int>> byteLengths;
  };
  // In UTF-8, C0 and C1 could only start overlong forms, and F5 and above would go beyond
  // U+10FFFF, so two-byte characters start at C2 and four-byte ones end with F4. In Shift-JIS the
  // bytes from A0 to DF stand alone, between the two lead ranges.
  const Case cases[] = {
      {1,
       {{0x00, 0},
        {0x41, 1},
        {0xC1, 1},
        {0xC2, 2},
        {0xDF, 2},
        {0xE0, 3},
        {0xEF, 3},
        {0xF0, 4},
        {0xF4, 4},
        {0xF5, 1}}},
      {2, {{0x00, 0}, {0x01, 1}, {0x80, 1}, {0xFF, 1}}},
      {3, {{0x80, 1}, {0x81, 2}, {0x9F, 2}, {0xA0, 1}, {0xDF, 1}, {0xE0, 2}, {0xEF, 2}, {0xF0, 1}}},
      {4, {{0xA0, 1}, {0xA1, 2}, {0xF7, 2}, {0xF8, 1}}},
      {5, {{0x80, 1}, {0x81, 2}, {0xFE, 2}, {0xFF, 1}}},
      {6, {{0x80, 1}, {0x81, 2}, {0xFE, 2}, {0xFF, 1}}},
  };
  for (const Case& c : cases) {
    // The byte is held as an int, so FF indexes entry 255; a signed char would give -1.
    for (auto [byte, length] : c.byteLengths) {
      EXPECT_EQ(detail::characterLengths(c.encoding)[byte], length) << c.encoding << " " << byte;
    }
  }
}

TEST_F(TreeTest, LookupsOnTheEmptyHandleFindNothing) {
  XmlElement empty;
  // Starting at 3 rather than 0 makes a lookup that resets the position on failure show up.
  int position = 3;
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.elementName(), nullptr);
  EXPECT_EQ(empty.childCount(), 0);
  EXPECT_EQ(empty.childCount("a"), 0);
  EXPECT_TRUE(empty.childAt(0).isEmpty());
  EXPECT_TRUE(empty.findChild("a", &position).isEmpty());
  EXPECT_EQ(position, 3);
  EXPECT_EQ(empty.attributeValue("a", &position), nullptr);
  EXPECT_EQ(empty.textAt(0), nullptr);
  EXPECT_FALSE(empty.isDeclaration());
  EXPECT_EQ(empty.elementCount(), 0);
  EXPECT_EQ(empty.toText(true), "");
  // Building on it does nothing either.
  empty.addAttribute("k", "v");
  empty.addText("t");
  empty.addRawSection("r");
  // The call still returns a handle on the child it was given, although the empty handle took
  // nothing in.
  EXPECT_TRUE(empty.addChild(element("a")).elementName() != nullptr);
  EXPECT_TRUE(empty.isEmpty());
}

TEST_F(TreeTest, QueriesOfAParsedElement) {
  auto parsed = parse("<Top k='1' K='2' bare><Entry/><x/>text<ENTRY/><!--c--><entry/>more</Top>");
  const XmlElement& top = parsed.element;
  EXPECT_STREQ(top.elementName(), "Top");
  EXPECT_EQ(top.childCount(), 4);
  // Names are compared without regard to case, so Entry, ENTRY and entry all count and only x does
  // not.
  EXPECT_EQ(top.childCount("entry"), 3);
  EXPECT_EQ(top.childCount("none"), 0);
  EXPECT_EQ(top.childCount(nullptr), 0);
  EXPECT_STREQ(top.childAt(1).elementName(), "x");
  EXPECT_TRUE(top.childAt(4).isEmpty());
  EXPECT_TRUE(top.childAt(-1).isEmpty());
  EXPECT_STREQ(top.textAt(0), "text");
  EXPECT_STREQ(top.textAt(1), "more");
  EXPECT_EQ(top.textAt(2), nullptr);
  EXPECT_EQ(top.textAt(-1), nullptr);
  // The sum is 4 children, 2 texts, 1 comment and 3 attributes. The attribute without a value
  // counts as well.
  EXPECT_EQ(top.elementCount(), 4 + 2 + 1 + 3);
  EXPECT_STREQ(top.attributeValue("K"), "1");
  // An attribute that is present without a value gives null just like a missing one, so a caller
  // cannot tell the two apart by this result.
  EXPECT_EQ(top.attributeValue("bare"), nullptr);
  EXPECT_EQ(top.attributeValue("missing"), nullptr);
  int position = 0;
  // After a hit the position is one past the attribute found: 1 after k, 2 after K. A miss leaves
  // it at 2, so it does not move on to the end.
  EXPECT_STREQ(top.attributeValue("k", &position), "1");
  EXPECT_STREQ(top.attributeValue("k", &position), "2");
  EXPECT_EQ(position, 2);
  EXPECT_EQ(top.attributeValue("k", &position), nullptr);
  EXPECT_EQ(position, 2);
}

TEST_F(TreeTest, FindChildWithARunningPositionVisitsEachMatchOnce) {
  auto parsed = parse("<r><Entry n='0'/><x/><entry n='1'/><ENTRY n='2'/><y/></r>");
  int position = 0;
  std::string seen;
  // The position moves from 0 to 1, 3 and 4, each time one past the match. It must not be changed
  // between calls, or matches would be skipped or repeated.
  for (XmlElement e = parsed.element.findChild("entry", &position); !e.isEmpty();
       e = parsed.element.findChild("entry", &position)) {
    seen += e.attributeValue("n");
  }
  EXPECT_EQ(seen, "012");
  // The last search looks at y, finds nothing and leaves the position at 4.
  EXPECT_EQ(position, 4);
  EXPECT_STREQ(parsed.element.findChild("ENTRY").attributeValue("n"), "0");  // without a position: from 0
  // A negative position is not taken as 0: nothing is found and the value is kept.
  position = -5;
  EXPECT_TRUE(parsed.element.findChild("entry", &position).isEmpty());
  EXPECT_EQ(position, -5);
}

TEST_F(TreeTest, AChildHeldElsewhereOutlivesItsParent) {
  XmlElement child;
  {
    // The inner scope ends all handles on the parent, so that afterwards only child holds anything
    // of this tree.
    XmlElement parent = element("p");
    child = parent.addChild(element("c"));
    child.addText("still here");
    XmlElement copy = parent;
    copy = parent;  // self-sharing assignment keeps the record
    XmlElement moved = std::move(copy);
    EXPECT_TRUE(copy.isEmpty());
    // Neither sharing the record nor moving the handle may touch the content, so the parent still
    // has its one child.
    EXPECT_EQ(moved.childCount(), 1);
  }
  EXPECT_STREQ(child.elementName(), "c");
  EXPECT_STREQ(child.textAt(0), "still here");
  // Detached, it can be adopted again as a child without a parent.
  XmlElement other = element("o");
  other.addChild(child);
  EXPECT_EQ(other.toText(false), "<o><c>still here</c></o>");
}

// A parsed document's elements are freed together once nothing holds any of them; whatever still
// does keeps them whole: a handle, a tree they were moved into, or a handle on what was added to them.
TEST_F(TreeTest, ParsedElementsLiveAsLongAsAnythingHoldsThem) {
  XmlElement kept;
  XmlElement holder = element("h");
  XmlElement given = element("g");
  XmlElement swapped;
  {
    auto first = parse("<r><a k='v'>text<b/></a><c/></r>");
    auto second = parse("<r><m>x</m><n/></r>");
    kept = first.element.childAt(0);
    // This takes m out of the second document, which leaves n as its child 0 for the next line.
    holder.addChild(second.element.childAt(0));
    second.element.childAt(0).addChild(given);
    swapped = second.element;
    // The second document's top now hangs under c of the first. Nothing outside the scope holds c
    // itself, so the tree must survive through swapped alone.
    first.element.childAt(1).addChild(swapped);
  }
  EXPECT_EQ(kept.toText(false), "<a k=\"v\">text<b/></a>");
  EXPECT_EQ(holder.toText(false), "<h><m>x</m></h>");
  EXPECT_EQ(given.toText(false), "<g/>");
  EXPECT_EQ(swapped.toText(false), "<r><n><g/></n></r>");
  // This drops the last handle on the first document, whose c had taken in the second tree. That
  // tree must not go with it, since swapped still holds it.
  kept = XmlElement();
  EXPECT_EQ(swapped.toText(false), "<r><n><g/></n></r>");
}

TEST_F(TreeTest, AddChildMovesANamedChildFromItsParent) {
  XmlElement first = element("first");
  XmlElement second = element("second");
  XmlElement c = first.addChild(element("c"));
  first.addText("t");
  // A child has one parent at a time, so adding it here takes it out of first. The text of first
  // stays where it is.
  second.addChild(c);
  EXPECT_EQ(first.childCount(), 0);
  EXPECT_EQ(first.toText(false), "<first>t</first>");
  EXPECT_EQ(second.toText(false), "<second><c/></second>");
  // With its old parent freed, c must still be there, as it now belongs to second.
  first = XmlElement();
  EXPECT_EQ(second.childCount(), 1);
}

TEST_F(TreeTest, AddingAnUnnamedTopMovesItsChildrenInOrder) {
  auto parsed = parse("<a/>text<b/><c/>");
  // Input with several tags at the top is returned as an element without a name that holds them
  // all.
  ASSERT_EQ(parsed.element.elementName(), nullptr);
  XmlElement target = element("t");
  target.addChild(element("first"));
  target.addChild(element("last"));
  // The three children go in as a block from position 1, so "first,last" becomes
  // "first,a,b,c,last".
  target.addChild(parsed.element, 1);
  EXPECT_EQ(childNames(target), "first,a,b,c,last,");
  EXPECT_EQ(parsed.element.childCount(), 0);
  EXPECT_STREQ(parsed.element.textAt(0), "text");  // only the children move
  EXPECT_STREQ(target.childAt(1).elementName(), "a");
}

TEST_F(TreeTest, ContentPositionsPlaceItemsAmongOthers) {
  struct Case {
    int position;
    const char* expected;
  };
  // The element starts as <e>A<x/>B<y/></e>; a text "N" is inserted.
  const Case cases[] = {
      {-1, "<e>A<x/>B<y/>N</e>"}, {0, "<e>NA<x/>B<y/></e>"}, {1, "<e>AN<x/>B<y/></e>"},
      {2, "<e>A<x/>NB<y/></e>"},  {3, "<e>A<x/>BN<y/></e>"}, {4, "<e>A<x/>B<y/>N</e>"},
  };
  // Positions count texts and children together: A is 0, x is 1, B is 2 and y is 3. Inserting at 2
  // therefore puts N between x and B, while -1 and 4 both append.
  for (const Case& c : cases) {
    XmlElement e = element("e");
    e.addText("A");
    e.addChild(element("x"));
    e.addText("B");
    e.addChild(element("y"));
    e.addText("N", c.position);
    EXPECT_EQ(e.toText(false), c.expected) << c.position;
    if (c.position == 1) {
      EXPECT_STREQ(e.textAt(1), "N");  // texts keep document order in their array
    }
  }
  XmlElement e = element("e");
  e.addChild(element("x"));
  e.addRawSection("r", "<!--", "-->", 0);
  // Position 0 is before everything, the comment included, so y ends up ahead of r, which was
  // itself put ahead of x.
  e.addChild(element("y"), 0);
  EXPECT_EQ(e.toText(false), "<e><y/><!--r--><x/></e>");
  EXPECT_EQ(childNames(e), "y,x,");
}

TEST_F(TreeTest, MovingAChildWithinItsParentCountsThePositionAfterTakingItOut) {
  XmlElement e = element("e");
  XmlElement a = e.addChild(element("a"));
  e.addChild(element("b"));
  e.addChild(element("c"));
  e.addChild(a, 1);  // after removal the content is b, c: position 1 is before c
  EXPECT_EQ(childNames(e), "b,a,c,");
  // Without a position the child is taken out and put at the end, so b, a, c becomes b, c, a and
  // the child is not listed twice.
  e.addChild(a);
  EXPECT_EQ(childNames(e), "b,c,a,");
}

TEST_F(TreeTest, AnElementNeverBecomesItsOwnDescendant) {
  XmlElement top = element("top");
  XmlElement middle = top.addChild(element("middle"));
  XmlElement leaf = middle.addChild(element("leaf"));
  // Accepting this would close a ring of parents and children whose reference counts could never
  // reach zero. The call leaves both elements as they were.
  leaf.addChild(top);
  top.addChild(top);
  EXPECT_EQ(leaf.childCount(), 0);
  EXPECT_EQ(top.toText(false), "<top><middle><leaf/></middle></top>");
  // Splicing an unnamed element into its own descendant leaves the ancestor behind.
  auto parsed = parse("<x/><y/>");
  XmlElement x = parsed.element.childAt(0);
  // Of the two children only y can move, because x would become its own child. It stays with the
  // unnamed element.
  x.addChild(parsed.element);
  EXPECT_EQ(childNames(x), "y,");
  EXPECT_EQ(childNames(parsed.element), "x,");
}

TEST_F(TreeTest, AttributesAreAppendedInOrderAndCopied) {
  XmlElement e = element("e");
  std::string value = "v";
  e.addAttribute("a", value.c_str());
  // A null name or a null text adds nothing, whereas a null value adds an attribute without one.
  // That leaves the two counted below.
  e.addAttribute(nullptr, "ignored");
  e.addAttribute("b", nullptr);
  e.addText(nullptr);
  // Changing the source string afterwards shows that the element keeps a copy and does not point
  // into the caller's memory.
  value = "changed";
  EXPECT_EQ(e.elementCount(), 2);
  EXPECT_STREQ(e.attributeValue("A"), "v");
  EXPECT_EQ(e.toText(false), "<e a=\"v\" b/>");
}

TEST_F(TreeTest, CreateTopElementCopiesTheNameAndFlag) {
  std::string name = "decl";
  XmlElement d = XmlElement::createTopElement(name.c_str(), true);
  name = "other";
  EXPECT_STREQ(d.elementName(), "decl");
  EXPECT_TRUE(d.isDeclaration());
  EXPECT_FALSE(element("e").isDeclaration());
  // A null name is allowed and gives an unnamed element, the same form a parse with several top
  // tags returns.
  EXPECT_EQ(XmlElement::createTopElement(nullptr).elementName(), nullptr);
}

TEST_F(TreeTest, ManyItemsAppendOneAtATime) {
  XmlElement e = element("e");
  // Adding one item of each kind per round makes the storage of children, texts and attributes
  // grow many times while the earlier entries have to stay intact.
  for (int i = 0; i < 1000; ++i) {
    e.addChild(element(std::to_string(i).c_str()));
    e.addText(std::to_string(i).c_str());
    e.addAttribute("k", std::to_string(i).c_str());
  }
  EXPECT_EQ(e.childCount(), 1000);
  EXPECT_STREQ(e.childAt(999).elementName(), "999");
  EXPECT_STREQ(e.textAt(500), "500");
  // All attributes share the name k, so a search that starts at 700 must return the attribute at
  // that very index, whose value is "700".
  int position = 700;
  EXPECT_STREQ(e.attributeValue("k", &position), "700");
}

TEST_F(TreeTest, ParsedElementsAcceptMoreContent) {
  auto parsed = parse("<e a='1'>t<c/></e>");
  XmlElement& e = parsed.element;
  e.addAttribute("b", "2");
  // Position 0 refers to the content only, so u goes before t and the attributes are not affected.
  e.addText("u", 0);
  e.addChild(element("d"));
  // Called with the text alone, the section gets the CDATA markers seen in the result.
  e.addRawSection("r");
  EXPECT_EQ(e.toText(false), "<e a=\"1\" b=\"2\">ut<c/><d/><![CDATA[r]]></e>");
}

TEST_F(TreeTest, AHundredThousandDeepTreeIsBuiltAndFreed) {
  XmlElement top = element("d");
  XmlElement deepest = top;
  // Each added child becomes the next parent, so the tree is one chain. Code that called itself
  // once per level to free it could run out of stack at this depth.
  for (int i = 0; i < 100000; ++i) deepest = deepest.addChild(element("d"));
  deepest.addText("bottom");
  XmlElement middle = top;
  // Fifty thousand steps down from the top puts middle halfway along the chain.
  for (int i = 0; i < 50000; ++i) middle = middle.childAt(0);
  // Only the levels above middle lose their last holder here; freeing has to stop at the element
  // that middle still holds.
  top = XmlElement();
  deepest = XmlElement();
  // The upper half is gone; the lower half survives under the handle that still holds it.
  XmlElement walk = middle;
  int depth = 0;
  while (walk.childCount() > 0) {
    walk = walk.childAt(0);
    ++depth;
  }
  // The deepest element is 100000 levels below the top and middle is 50000 below it, so 50000
  // steps remain.
  EXPECT_EQ(depth, 50000);
  EXPECT_STREQ(walk.textAt(0), "bottom");
}

}  // namespace
}  // namespace vendil
