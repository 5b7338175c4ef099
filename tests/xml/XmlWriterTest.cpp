// The writer: rendering indented, inline and flat, escaping, and files with their header.
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "support/TempFile.h"
#include "support/XmlFixture.h"

namespace vendil {
namespace {

using testsupport::element;
using testsupport::parse;
using testsupport::TempFile;
using WriterTest = testsupport::XmlTest;

// One row of the rendering table. The tree is described by a function and not stored, so it is
// built inside the loop, after the fixture has been set up.
struct RenderCase {
  const char* what;
  std::function<XmlElement()> build;
  const char* indented;
  const char* flat;
};

TEST_F(WriterTest, RendersIndentedAndFlat) {
  // When indented, an element whose sole content is one text stays on one line, while any other
  // content puts every child and text on a line of its own. A declaration has no end tag: its
  // content follows it at the same level, not one tab deeper.
  const RenderCase cases[] = {
      {"empty element", [] { return element("a"); }, "<a/>\n", "<a/>"},
      {"bare attributes",
       [] {
         XmlElement a = element("a");
         // A null value makes a bare attribute, written as its name without "=".
         a.addAttribute("k", nullptr);
         a.addAttribute("m", "1");
         a.addAttribute("n", nullptr);
         return a;
       },
       "<a k m=\"1\" n/>\n", "<a k m=\"1\" n/>"},
      {"escaped text",
       [] {
         XmlElement a = element("a");
         a.addText("&<>\"'");
         return a;
       },
       "<a>&amp;&lt;&gt;&quot;&apos;</a>\n", "<a>&amp;&lt;&gt;&quot;&apos;</a>"},
      {"escaped value",
       [] {
         XmlElement a = element("a");
         a.addAttribute("v", "<&>'");
         a.addAttribute("", "nameless attributes are skipped");
         return a;
       },
       "<a v=\"&lt;&amp;&gt;&apos;\"/>\n", "<a v=\"&lt;&amp;&gt;&apos;\"/>"},
      {"two texts",
       [] {
         XmlElement a = element("a");
         a.addText("x");
         a.addText("y");
         return a;
       },
       "<a>\n\tx\n\ty\n</a>\n", "<a>xy</a>"},
      {"child with one text is inline",
       [] {
         XmlElement a = element("a");
         // The handle returned by addChild refers to the element inside the tree, so what is added
         // through b shows up when a is rendered.
         XmlElement b = a.addChild(element("b"));
         b.addAttribute("k", "1");
         b.addText("16");
         return a;
       },
       "<a>\n\t<b k=\"1\">16</b>\n</a>\n", "<a><b k=\"1\">16</b></a>"},
      {"three levels",
       [] {
         XmlElement a = element("a");
         // Each addChild returns the new child, so the chain goes down to c, and the later text
         // "u" lands in a after b.
         a.addChild(element("b")).addChild(element("c")).addText("t");
         a.addText("u");
         return a;
       },
       "<a>\n\t<b>\n\t\t<c>t</c>\n\t</b>\n\tu\n</a>\n", "<a><b><c>t</c></b>u</a>"},
      {"raw sections unescaped",
       [] {
         XmlElement a = element("a");
         a.addRawSection("x<&y");
         // The two extra arguments replace the default CDATA delimiters, and they are written as
         // given around the unescaped content.
         a.addRawSection(" note ", "<!--", "-->");
         return a;
       },
       "<a>\n\t<![CDATA[x<&y]]>\n\t<!-- note -->\n</a>\n", "<a><![CDATA[x<&y]]><!-- note --></a>"},
      {"declaration holding the document",
       [] {
         XmlElement d = XmlElement::createTopElement("xml", true);
         d.addAttribute("version", "1.0");
         d.addChild(element("Vendil")).addChild(element("x"));
         return d;
       },
       "<?xml version=\"1.0\"?>\n<Vendil>\n\t<x/>\n</Vendil>\n",
       "<?xml version=\"1.0\"?><Vendil><x/></Vendil>"},
      {"declaration inside an element",
       [] {
         XmlElement a = element("a");
         XmlElement d = a.addChild(XmlElement::createTopElement("pi", true));
         // The text belongs to the declaration but is written after "<?pi?>" at the same depth,
         // since there is no end tag to enclose it.
         d.addText("t");
         return a;
       },
       "<a>\n\t<?pi?>\n\tt\n</a>\n", "<a><?pi?>t</a>"},
      {"unnamed top writes its content", [] { return parse("<a/>x<b>y</b>").element; }, "<a/>\nx\n<b>y</b>\n",
       "<a/>x<b>y</b>"},
  };
  for (const RenderCase& c : cases) {
    XmlElement e = c.build();
    // Both renderings use the same tree, so the first must leave it unchanged for the second.
    EXPECT_EQ(e.toText(true), c.indented) << c.what;
    EXPECT_EQ(e.toText(false), c.flat) << c.what;
  }
}

TEST_F(WriterTest, WithoutTrimmingNothingIsIndented) {
  // With trimming off, added tabs and line breaks would be read back as part of the texts, so
  // toText(true) must give the flat form, without even a final line break.
  setXmlOptions(1, true, false, true);
  XmlElement a = element("a");
  a.addChild(element("b"));
  a.addText("t");
  EXPECT_EQ(a.toText(true), "<a><b/>t</a>");
}

TEST_F(WriterTest, EscapingCopiesMultiByteCharactersWhole) {
  struct Case {
    int encoding;
    std::string text;
    std::string expected;
  };
  // The row with an embedded zero needs the length 3, because a plain literal would end at the
  // zero. Its result has 7 bytes: "a", the zero and the five of "&amp;". In UTF-8, 0xF0 announces
  // four bytes but three are left, so "<" and "&" are copied along unescaped.
  const Case cases[] = {
      {1, "plain", "plain"},
      {1, "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {1, "caf\xC3\xA9 & co", "caf\xC3\xA9 &amp; co"},
      {3, "\x81<", "\x81<"},  // the "<" is the second byte of a Shift-JIS character
      {2, "\x81<", "\x81&lt;"},
      {1, "\xF0<&", "\xF0<&"},  // a lead byte whose length runs past the end takes what is left
      {1, std::string("a\0&", 3), std::string("a\0&amp;", 7)},
      {1, "", ""},
  };
  for (const Case& c : cases) {
    setXmlOptions(c.encoding);
    EXPECT_EQ(escapeXml(c.text), c.expected) << c.encoding << " " << c.text;
  }
}

TEST_F(WriterTest, RenderingUsesTheEncodingInForce) {
  setXmlOptions(3);
  XmlElement a = element("a");
  // The byte 0x3C is "<", but here it completes the character begun by 0x81 and must stay as it
  // is, while the "&" after it stands alone and is escaped.
  a.addAttribute("v", "\x81\x3C&");
  a.addText("\x82<");
  EXPECT_EQ(a.toText(false), "<a v=\"\x81\x3C&amp;\">\x82<</a>");
}

using WriterFileTest = WriterTest;

TEST_F(WriterFileTest, HeaderAndByteOrderMarkFollowTheEncoding) {
  struct Case {
    int encoding;
    const char* name;
    // The bytes expected before the root element: the byte order mark, if there is one, and the
    // header line.
    std::string start;
  };
  const std::string header = "<?xml version=\"1.0\" encoding=\"";
  // UTF-8 and Shift-JIS write their own name and ignore the one passed in. The other encodings
  // here use the given name, or ISO-8859-1 when it is null. The byte order mark appears with UTF-8
  // alone.
  const Case cases[] = {
      {2, nullptr, header + "ISO-8859-1\"?>\n"},
      {2, "windows-1250", header + "windows-1250\"?>\n"},
      {1, "ignored", "\xEF\xBB\xBF" + header + "utf-8\"?>\n"},
      {3, "ignored", header + "SHIFT-JIS\"?>\n"},
      {4, nullptr, header + "ISO-8859-1\"?>\n"},
      {6, "GBK", header + "GBK\"?>\n"},
  };
  // The tree is built once and written under every encoding, so the header has to follow the
  // options in force at the time of writing.
  XmlElement vendil = element("Vendil");
  vendil.addChild(element("HallOfFame")).addText("x");
  for (const Case& c : cases) {
    setXmlOptions(c.encoding);
    const TempFile file("header.xml");
    // Reading the file back makes no sense after a failed write, so the test stops here in that
    // case.
    ASSERT_EQ(vendil.writeFile(file.path().c_str(), c.name), XmlNoError);
    EXPECT_EQ(file.read(), c.start + "<Vendil>\n\t<HallOfFame>x</HallOfFame>\n</Vendil>\n") << c.encoding;
  }
}

TEST_F(WriterFileTest, ADocumentThatIsADeclarationGetsNoHeader) {
  auto parsed = parse("<?xml version=\"1.0\"?><Vendil/>");
  ASSERT_TRUE(parsed.element.isDeclaration());
  const TempFile file("declaration.xml");
  setXmlOptions(2);
  ASSERT_EQ(parsed.element.writeFile(file.path().c_str(), nullptr, false), XmlNoError);
  EXPECT_EQ(file.read(), "<?xml version=\"1.0\"?><Vendil/>");
  setXmlOptions(1);  // the mark is written all the same
  ASSERT_EQ(parsed.element.writeFile(file.path().c_str(), nullptr, false), XmlNoError);
  // The second write goes to the same path and must replace the earlier content, not add to it.
  EXPECT_EQ(file.read(), "\xEF\xBB\xBF<?xml version=\"1.0\"?><Vendil/>");
  // An unnamed top whose first child is a declaration counts as one; with another first child it does not.
  auto declared = parse("lead<?xml version=\"1.0\"?><a/>");
  auto plain = parse("<a/><?xml version=\"1.0\"?>");
  // Encoding 2 writes no byte order mark, so the files compared below begin directly with the
  // header or the content.
  setXmlOptions(2);
  ASSERT_EQ(declared.element.elementName(), nullptr);
  ASSERT_EQ(declared.element.writeFile(file.path().c_str(), nullptr, false), XmlNoError);
  EXPECT_EQ(file.read(), "lead<?xml version=\"1.0\"?><a/>");
  ASSERT_EQ(plain.element.writeFile(file.path().c_str(), nullptr, false), XmlNoError);
  EXPECT_EQ(file.read(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a/><?xml version=\"1.0\"?>");
}

TEST_F(WriterFileTest, FailuresGiveTheirCodes) {
  // The path serves as a directory that does not exist, so the file below it cannot be opened.
  const std::string missingDirectory = TempFile("no_such_directory").path() + "/file.xml";
  EXPECT_EQ(element("a").writeFile(missingDirectory.c_str()), XmlErrorCannotOpenWriteFile);
  EXPECT_EQ(element("a").writeFile(nullptr), XmlErrorCannotOpenWriteFile);
  std::string reason;
  // A directory cannot be opened for writing, and the last argument receives the system's own text
  // for the failure.
  EXPECT_EQ(element("a").writeFile(::testing::TempDir().c_str(), nullptr, true, &reason),
            XmlErrorCannotOpenWriteFile);
  EXPECT_EQ(reason, "Is a directory");
  const TempFile never("never.xml");
  // An empty handle has nothing to write: it reports success and must not create the file.
  EXPECT_EQ(XmlElement().writeFile(never.path().c_str()), XmlNoError);
  EXPECT_FALSE(std::ifstream(never.path()).good());
  // On Linux /dev/full can be opened, but writes to it fail for lack of space, which tells the
  // write code from the open code. Systems without the device skip the check.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(element("a").writeFile("/dev/full"), XmlErrorCannotWriteFile);
  }
}

}  // namespace
}  // namespace vendil
