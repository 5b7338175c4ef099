// The reader: tokens, repairs, declarations, raw sections, texts, entities, codes with line and column,
// and input that is broken on purpose.
#include <cstring>
#include <memory>
#include <string>

#include "support/XmlFixture.h"

namespace vendil {
namespace {

using testsupport::parse;
using ReaderTest = testsupport::XmlTest;

// One row of a parse table: the input, then the code, rendering and position that parse must give.
// Positions count from 1 and name the place just after the last character consumed, so "<a></b>"
// with its 7 characters fails at column 8. Rows ending in XmlNoError or XmlErrorFirstTagNotFound
// carry 0, 0, because those results have no position.
struct ParseCase {
  const char* text;
  XmlStatus code;
  const char* flat;  // the result rendered on one line; null for the empty handle
  int line;
  int column;
};

// Runs one row through parse and compares the whole report. A null firstTag requires no particular
// element; a name makes parse return that element instead of the top.
void expectParses(const ParseCase& c, const char* firstTag = nullptr) {
  auto parsed = parse(c.text, firstTag);
  // The table tests call this in a loop, so the input in the trace is what tells one failing row
  // from another.
  SCOPED_TRACE(c.text);
  EXPECT_EQ(parsed.report.error, c.code);
  EXPECT_EQ(parsed.report.line, c.line);
  EXPECT_EQ(parsed.report.column, c.column);
  // Null must be handled apart from "": comparing a std::string with a null pointer is undefined
  // behaviour, and an empty rendering does not prove an empty handle.
  if (c.flat == nullptr) {
    EXPECT_TRUE(parsed.element.isEmpty());
  } else {
    EXPECT_EQ(parsed.element.toText(false), c.flat);
  }
}

TEST_F(ReaderTest, ElementsAttributesAndTexts) {
  // The flat rendering shows what was stored: quotes become double, blanks between attributes
  // shrink to one space, and special characters in texts come back escaped. An end tag matches in
  // any letter case, but the spelling of the opening tag is kept, so "<a><b></B></A>" gives
  // "<a><b/></a>".
  const ParseCase cases[] = {
      {"<a>  hello  </a>", XmlNoError, "<a>hello</a>", 0, 0},
      {"<a name=1 bare/>", XmlNoError, "<a name=\"1\" bare/>", 0, 0},
      {"<a k = 'v' j=\"w x\" k2=plain/>", XmlNoError, "<a k=\"v\" j=\"w x\" k2=\"plain\"/>", 0, 0},
      {"<a\tb\nc\r\n/>", XmlNoError, "<a b c/>", 0, 0},
      {"<a>it's \"quoted\" = x > y</a>", XmlNoError, "<a>it&apos;s &quot;quoted&quot; = x &gt; y</a>", 0, 0},
      {"<a>x<b/>y<c>z</c></a>", XmlNoError, "<a>x<b/>y<c>z</c></a>", 0, 0},
      {"<a><b></B></A>", XmlNoError, "<a><b/></a>", 0, 0},
      {"< a ></a>", XmlNoError, "<a/>", 0, 0},
      {"<a/><b/>", XmlNoError, "<a/><b/>", 0, 0},
      {"text<a/>", XmlNoError, "text<a/>", 0, 0},
      {"<a x='1'?>", XmlWarningUnmatchedEndTag, "<a x=\"1\" ?/>", 1, 11},  // only declarations drop the "?"
      {"<a>x<![CDATA[ <y> & ]]>z</a>", XmlNoError, "<a>x<![CDATA[ <y> & ]]>z</a>", 0, 0},
      {"<a><!DOCTYPE a [ <!ELEMENT a ANY> ]><!DOCTYPE b><PRE>p<q</PRE><pre/></a>", XmlNoError,
       "<a><!DOCTYPE a [ <!ELEMENT a ANY> ]><!DOCTYPE b><PRE>p<q</PRE><pre/></a>", 0, 0},
  };
  for (const ParseCase& c : cases) expectParses(c);
  auto parsed = parse("<a><![CDATA[&amp;]]><!DOCTYPE d [<!x>]></a>");
  // The CDATA section and the DOCTYPE each count as one element, and the "&amp;" inside the
  // section does not turn into "&".
  EXPECT_EQ(parsed.element.elementCount(), 2);
  EXPECT_EQ(parsed.element.toText(false), "<a><![CDATA[&amp;]]><!DOCTYPE d [<!x>]></a>");
}

TEST_F(ReaderTest, RepairsAndStructuralCodes) {
  // In this table a warning still yields a rendering and an error yields the empty handle. An end
  // tag that matches an outer open element closes the inner ones with a warning, as in
  // "<a><b></a>"; one that matches no open element is an error, as in "<a></b>". At the top level,
  // where nothing is open, "</x>" is a warning and what follows it is dropped. An unclosed raw
  // section is reported just after its opener: "<a>" and "<![CDATA[" take 12 characters, hence
  // column 13.
  const ParseCase cases[] = {
      {"<a><b></a>", XmlWarningUnmatchedEndTag, "<a><b/></a>", 1, 11},
      {"<a><b><c></b></a>", XmlWarningUnmatchedEndTag, "<a><b><c/></b></a>", 1, 14},
      {"<a>never", XmlWarningUnmatchedEndTag, "<a>never</a>", 1, 9},
      {"<a>\n<b>", XmlWarningUnmatchedEndTag, "<a><b/></a>", 2, 4},
      {"<a/></x><b/>", XmlWarningUnmatchedEndTag, "<a/>", 1, 9},
      {"<a></b>", XmlErrorUnmatchedEndTag, nullptr, 1, 8},
      {"<a>\n  <b>\n</c>", XmlErrorUnmatchedEndTag, nullptr, 3, 5},
      {"<a><>", XmlErrorMissingTagName, nullptr, 1, 6},
      {"<a></>", XmlErrorMissingEndTagName, nullptr, 1, 7},
      {"<a></a x>", XmlErrorMissingEndTagName, nullptr, 1, 9},
      {"<a/ >x</a/>", XmlErrorMissingEndTagName, nullptr, 1, 12},  // the name "a/" ends before "/>"
      {"<abcdef>x</abc", XmlErrorMissingEndTagName, nullptr, 1, 15},
      {"<a><![CDATA[never closed</a>", XmlErrorUnmatchedEndClearTag, nullptr, 1, 13},
      {"<a><!-- open", XmlErrorUnmatchedEndClearTag, nullptr, 1, 8},
      {"<a><!DOCTYPE x", XmlErrorUnmatchedEndClearTag, nullptr, 1, 13},
      {"<a><!DOCTYPE x [ <!ELEMENT x> ", XmlErrorUnmatchedEndClearTag, nullptr, 1, 13},
      {"<a b=>", XmlErrorUnexpectedToken, nullptr, 1, 7},
      {"<a =x>", XmlErrorUnexpectedToken, nullptr, 1, 5},
      {"<a b==c>", XmlErrorUnexpectedToken, nullptr, 1, 7},
      {"<a b=\"unterminated", XmlErrorUnexpectedToken, nullptr, 1, 19},
      {"", XmlWarningNoXmlTagFound, "", 1, 1},
      {"just text", XmlWarningNoXmlTagFound, "just text", 1, 10},
      {"<>", XmlWarningNoXmlTagFound, "", 1, 3},  // no element: the code is 2 whatever went wrong
  };
  for (const ParseCase& c : cases) expectParses(c);
}

TEST_F(ReaderTest, NullTextHasNoElements) {
  XmlParseReport report;
  // The 7s make sure that the zeros checked below were written by parseText and not left over.
  report.line = report.column = 7;
  EXPECT_TRUE(parseText(nullptr, "Vendil", &report).isEmpty());
  EXPECT_EQ(report.error, XmlErrorNoElements);
  EXPECT_EQ(report.line, 0);
  EXPECT_EQ(report.column, 0);
  EXPECT_TRUE(parseText(nullptr).isEmpty());
}

TEST_F(ReaderTest, DeclarationsAndTheRequiredFirstTag) {
  const char* document =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Vendil>\n\t<Registry/>\n</Vendil>\n";
  // Without a required tag the declaration itself is the result, and the document hangs below it
  // as a child.
  auto whole = parse(document);
  EXPECT_TRUE(whole.element.isDeclaration());
  EXPECT_STREQ(whole.element.elementName(), "xml");
  EXPECT_STREQ(whole.element.attributeValue("encoding"), "ISO-8859-1");
  // Attributes count too: version, encoding and the Vendil child make 3. The line breaks around
  // Vendil are trimmed away and add no text.
  EXPECT_EQ(whole.element.elementCount(), 3);
  // With a required tag the element is returned without its declaration, and its name matches in
  // any letter case. An error found while parsing wins over the missing tag, as "<a></b>" shows,
  // but the warning for a text without tags gives way to XmlErrorFirstTagNotFound.
  const ParseCase found[] = {
      {document, XmlNoError, "<Vendil><Registry/></Vendil>", 0, 0},
      {"<?xml version=\"1.0\"?><Vendil/>", XmlNoError, "<Vendil/>", 0, 0},
      {"<?xml version='1.0'?><vendil/>", XmlNoError, "<vendil/>", 0, 0},
      {"<VENDIL a='1'/>", XmlNoError, "<VENDIL a=\"1\"/>", 0, 0},
      {"<x/><Vendil/>", XmlNoError, "<Vendil/>", 0, 0},
      {"<Vendil><b></Vendil>", XmlWarningUnmatchedEndTag, "<Vendil><b/></Vendil>", 1, 21},
      {"", XmlErrorFirstTagNotFound, nullptr, 0, 0},
      {"no element", XmlErrorFirstTagNotFound, nullptr, 0, 0},
      {"<a><b><Vendil/></b></a>", XmlErrorFirstTagNotFound, nullptr, 0, 0},  // only the result's own children
      {"<a></b>", XmlErrorUnmatchedEndTag, nullptr, 1, 8},
  };
  for (const ParseCase& c : found) expectParses(c, "Vendil");
  expectParses({"<a/>", XmlNoError, "<a/>", 0, 0}, "");  // an empty tag requires nothing

  // A declaration inside an element ends at its "?>"; a top-level one holds what follows.
  const ParseCase nested[] = {
      {"<r><?pi a?><x/></r>", XmlNoError, "<r><?pi a?><x/></r>", 0, 0},
      {"<r><?pi a ?>t</r>", XmlNoError, "<r><?pi a?>t</r>", 0, 0},
      {"<?pi?>", XmlNoError,
       "<?pi?"
       "?>",
       0, 0},  // the "?" belongs to the name here
      {"<?xml v=1?>text", XmlNoError, "<?xml v=\"1\"?>text", 0, 0},
  };
  for (const ParseCase& c : nested) expectParses(c);
}

TEST_F(ReaderTest, TrimmingAndJoiningFollowTheOptions) {
  struct Case {
    bool trim;
    bool join;
    const char* text;
    const char* flat;
    // How many texts the outer element must hold. The rendering alone cannot tell one text
    // "onetwo" from two neighbouring ones.
    int texts;
  };
  // Joining merges two texts parted by a comment and drops that comment. A comment without a text
  // on both sides stays, and a CDATA section or a child keeps the texts apart. Trimming comes
  // before joining, so " one " and " two " give "onetwo" without a blank, and a text of blanks
  // vanishes and cannot be a partner for joining.
  const Case cases[] = {
      {true, true, "<a>  hello  </a>", "<a>hello</a>", 1},
      {false, true, "<a>  hello  </a>", "<a>  hello  </a>", 1},
      {false, true, "<a> <b/> </a>", "<a> <b/> </a>", 2},
      {true, true, "<a>\n\t<b/>\n</a>", "<a><b/></a>", 0},
      {true, true, "<a>one<!-- c -->two</a>", "<a>onetwo</a>", 1},
      {true, false, "<a>one<!-- c -->two</a>", "<a>one<!-- c -->two</a>", 2},
      {true, true, "<a> one <!--c--> two </a>", "<a>onetwo</a>", 1},
      {true, true, "<a>x<!--1-->y<!--2-->&amp;</a>", "<a>xy&amp;</a>", 1},
      {true, true, "<a><!--c-->two</a>", "<a><!--c-->two</a>", 1},
      {true, true, "<a>one<!--c--><b/>two</a>", "<a>one<!--c--><b/>two</a>", 2},
      {true, true, "<a>one<!--c-->  </a>", "<a>one<!--c--></a>", 1},
      {true, true, "<a>one<![CDATA[c]]>two</a>", "<a>one<![CDATA[c]]>two</a>", 2},
  };
  for (const Case& c : cases) {
    // The options are shared state that parse reads, so they have to be set before the row is
    // parsed.
    setXmlOptions(1, true, c.trim, c.join);
    auto parsed = parse(c.text);
    EXPECT_EQ(parsed.report.error, XmlNoError) << c.text;
    EXPECT_EQ(parsed.element.toText(false), c.flat) << c.text;
    int texts = 0;
    while (parsed.element.textAt(texts) != nullptr) ++texts;
    EXPECT_EQ(texts, c.texts) << c.text;
  }
  setXmlOptions(1, true, true, true);
  // The pieces "x", "y" and the decoded "&" end up in one stored text; the rendering in the table
  // shows the same text escaped again.
  EXPECT_STREQ(parse("<a>x<!--1-->y<!--2-->&amp;</a>").element.textAt(0), "xy&");
}

TEST_F(ReaderTest, EntitiesAndCharacterReferences) {
  struct Case {
    const char* text;
    XmlStatus code;
    // The text after decoding, or null where the reference must make the whole parse fail.
    const char* decoded;
  };
  // A numeric reference yields a single byte, so 255 is the highest code accepted: "&#X4a;" is 4 *
  // 16 + 10 = 74, the letter J. The twenty nines do not fit in 64 bits and must still count as
  // above 255 instead of wrapping to a small value. Code 0 is refused like an unknown entity, as
  // is a reference without its semicolon.
  const Case cases[] = {
      {"a &amp; b", XmlNoError, "a & b"},
      {"a &AMP; b", XmlNoError, "a & b"},
      {"&Lt;&GT;&quot;&apos;", XmlNoError, "<>\"'"},
      {"&#65;&#x42;&#X4a;&#x4A;", XmlNoError, "ABJJ"},
      {"&#255;", XmlNoError, "\xFF"},
      {"&#300;", XmlErrorCharacterCodeAbove255, nullptr},
      {"&#256;", XmlErrorCharacterCodeAbove255, nullptr},
      {"&#99999999999999999999;", XmlErrorCharacterCodeAbove255, nullptr},
      {"&nbsp;", XmlErrorUnknownCharacterEntity, nullptr},
      {"&amp", XmlErrorUnknownCharacterEntity, nullptr},
      {"x &", XmlErrorUnknownCharacterEntity, nullptr},
      {"&#;", XmlErrorUnknownCharacterEntity, nullptr},
      {"&#x;", XmlErrorUnknownCharacterEntity, nullptr},
      {"&#12a;", XmlErrorUnknownCharacterEntity, nullptr},
      {"&#xG1;", XmlErrorUnknownCharacterEntity, nullptr},
      {"&#65", XmlErrorUnknownCharacterEntity, nullptr},
      {"&#0;", XmlErrorUnknownCharacterEntity, nullptr},
  };
  for (const Case& c : cases) {
    // The same reference is tried in a text and in an attribute value, since both must decode
    // alike and fail with the same code.
    std::string inText = std::string("<a>") + c.text + "</a>";
    std::string inValue = std::string("<a v=\"") + c.text + "\"/>";
    auto text = parse(inText);
    auto value = parse(inValue);
    EXPECT_EQ(text.report.error, c.code) << inText;
    EXPECT_EQ(value.report.error, c.code) << inValue;
    if (c.decoded == nullptr) {
      EXPECT_TRUE(text.element.isEmpty()) << inText;
      EXPECT_TRUE(value.element.isEmpty()) << inValue;
    } else {
      EXPECT_STREQ(text.element.textAt(0), c.decoded) << inText;
      EXPECT_STREQ(value.element.attributeValue("v"), c.decoded) << inValue;
    }
  }
  // Names and raw sections are never decoded.
  auto parsed = parse("<a&amp; x&lt;='1'><!--&amp;--></a&amp;>");
  // The end tag repeats the raw name, so it matches without any decoding.
  EXPECT_STREQ(parsed.element.elementName(), "a&amp;");
  EXPECT_STREQ(parsed.element.attributeValue("x&lt;"), "1");
}

TEST_F(ReaderTest, ColumnsCountCharactersOfTheEncoding) {
  const char* text = "<a>\xC3\xA9\xC3\xA9</b>";
  // In UTF-8 the two accented letters are two characters: 3 + 2 + 4 = 9 consumed, so column 10.
  // With one byte per character, below, it is 3 + 4 + 4 = 11 and column 12.
  expectParses({text, XmlErrorUnmatchedEndTag, nullptr, 1, 10});
  setXmlOptions(2);
  expectParses({text, XmlErrorUnmatchedEndTag, nullptr, 1, 12});
}

TEST_F(ReaderTest, MultiByteCharactersHideTheBytesInside) {
  struct Case {
    int encoding;
    const char* text;
    const char* flat;
  };
  // Encoding 1 is UTF-8, 2 has single bytes and 3 is Shift-JIS, where 0x81 takes the next byte
  // with it. In the attribute row that byte is the closing quote, so the value runs on to the next
  // quote and swallows "/>".
  const Case cases[] = {
      {1, "<a>\xC3\xA9<b/></a>", "<a>\xC3\xA9<b/></a>"},
      {2, "<a>\x81<b/></a>", "<a>\x81<b/></a>"},
      {3, "<a>\x81<b/></a>", "<a>\x81<b/&gt;</a>"},  // "<" is the second byte: no element b
      {3, "<a v='\x81'/>'></a>", "<a v=\"\x81'/&gt;\"/>"},
      {1, "<a>\xE3\x81&amp;</a>", "<a>\xE3\x81&amp;</a>"},
      {2, "<a>\xE3\x81&amp;</a>", "<a>\xE3\x81&amp;</a>"},
  };
  for (const Case& c : cases) {
    setXmlOptions(c.encoding);
    auto parsed = parse(c.text);
    EXPECT_EQ(parsed.element.toText(false), c.flat) << c.encoding << " " << c.text;
  }
  setXmlOptions(3);
  // The rendering is not enough proof, so the tree is checked as well: what looks like an element
  // b is part of the text.
  EXPECT_EQ(parse("<a>\x81<b/></a>").element.childCount(), 0);
  EXPECT_STREQ(parse("<a>\x81<b/></a>").element.textAt(0), "\x81<b/>");
  setXmlOptions(1);
  // The last two table rows render alike for different reasons. In UTF-8 the lead byte 0xE3 takes
  // three bytes including the "&", so nothing is decoded or escaped; in encoding 2 the "&amp;" is
  // decoded and then escaped again. The stored text shows the difference.
  EXPECT_STREQ(parse("<a>\xE3\x81&amp;</a>").element.textAt(0), "\xE3\x81&amp;");  // "&" swallowed whole
}

// Copies a text into a buffer of exactly its size, so that a read past its zero is caught.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  // The byte at size() is the terminating zero, so one byte more than the size has to be copied.
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

TEST_F(ReaderTest, BrokenInputAlwaysEndsWithACode) {
  const char* inputs[] = {
      "<a b=\"xyz",
      "<a b='xyz",
      "<a b=\"x<y\">",
      "<a>\"never closed</a>",
      "<a><!--",
      "<a><![CDATA[",
      "<a><!DOCTYPE",
      "<a><PRE>",
      "&",
      "<a>&",
      "<a>&#",
      "<a>&#x",
      "<a v='&'/>",
      "<",
      "</",
      "<?",
      "<a",
      "<a/",
      "<a b",
      "<a b=",
      "</a>",
      "<a>\xE0",
      "<a \xF0",
      "<a b='\xF0",
      "<\xF0",
      "\xC3",
      "<a>\xF4\x80",
      "<a b=\xC3",
      "<a>\xC3</a>",
      "<a><b\xC3/></a>",
      "<\"\xC3",
      "'\xE0",
      "<a>'\xE0</a>",
      "<!DOCTYPE \xE0",
      "<?x?",
      "<?x a=\xF0",
      "<a>\n\xE0\n",
      "\xEF\xBB\xBF<a/>",
      "<a>]]></a>",
      "<a x='1' x='2' x/>",
  };
  // The same bytes can be a cut-off character in one encoding and complete ones in another, so the
  // whole list runs under each of them.
  for (int encoding = 1; encoding <= 6; ++encoding) {
    setXmlOptions(encoding);
    for (const char* input : inputs) {
      auto text = exactCopy(input);
      auto parsed = parse(text.get());
      SCOPED_TRACE(std::string(input) + " in encoding " + std::to_string(encoding));
      // Which code comes out may depend on the encoding, so the test asks just for a value in the
      // known range.
      EXPECT_GE(parsed.report.error, XmlNoError);
      EXPECT_LE(parsed.report.error, XmlErrorCharacterCodeAbove255);
      if (parsed.report.error != XmlNoError && parsed.report.error != XmlErrorFirstTagNotFound) {
        EXPECT_GE(parsed.report.line, 1);
        EXPECT_GE(parsed.report.column, 1);
      }
      // Whatever came back renders, in both forms.
      parsed.element.toText(true);
      parsed.element.toText(false);
    }
  }
}

// An implementation that used a stack frame per level when parsing, rendering or freeing could
// exhaust the stack at this depth.
TEST_F(ReaderTest, AHundredThousandNestedElementsParseRenderAndFree) {
  const int depth = 100000;
  std::string opened;
  std::string closed;
  for (int i = 0; i < depth; ++i) {
    opened += "<d>";
    closed += "</d>";
  }
  std::string document = opened + "x" + closed;
  auto parsed = parse(document);
  EXPECT_EQ(parsed.report.error, XmlNoError);
  EXPECT_EQ(parsed.element.toText(false), document);
  XmlElement walk = parsed.element;
  int levels = 0;
  // The walk starts at the outermost element and goes down until one has no child, which takes
  // depth - 1 steps.
  while (walk.childCount() == 1) {
    walk = walk.childAt(0);
    ++levels;
  }
  EXPECT_EQ(levels, depth - 1);
  EXPECT_STREQ(walk.textAt(0), "x");

  // Never closed: every element is repaired at the end of the text.
  auto unclosed = parse(opened);
  EXPECT_EQ(unclosed.report.error, XmlWarningUnmatchedEndTag);
  // Each "<d>" has 3 characters, so the text ends after 300000 of them and the repair is reported
  // at column 300001.
  EXPECT_EQ(unclosed.report.column, 3 * depth + 1);
  // The innermost element is empty and renders as "<d/>", which leaves depth - 1 opening tags
  // before it and as many closing tags after it; substr(4) drops one "</d>".
  EXPECT_EQ(unclosed.element.toText(false), opened.substr(0, 3 * (depth - 1)) + "<d/>" + closed.substr(4));
}

TEST_F(ReaderTest, ADeepTreeRendersIndented) {
  // Indentation grows with the square of the depth: 2000 levels already give almost 4 million
  // tabs, so the depth of the test above would need about 10 billion.
  const int depth = 2000;
  std::string document;
  for (int i = 0; i < depth; ++i) document += "<d>";
  for (int i = 0; i < depth; ++i) document += "</d>";
  std::string text = parse(document).element.toText(true);
  // The tags at levels 0 to depth - 2 come in pairs and give (depth - 2) * (depth - 1) tabs; the
  // innermost adds depth - 1. The sum is (depth - 1) squared, here 1999 * 1999 = 3996001.
  size_t tabs = 0;
  for (char c : text) tabs += c == '\t';
  // Opening and closing tags at levels 0 to depth - 2, and the empty innermost one at depth - 1.
  EXPECT_EQ(tabs, static_cast<size_t>(depth - 1) * (depth - 1));
  EXPECT_EQ(text.substr(0, 9), "<d>\n\t<d>\n");
  EXPECT_EQ(text.substr(text.size() - 11), "\t</d>\n</d>\n");
}

}  // namespace
}  // namespace vendil
