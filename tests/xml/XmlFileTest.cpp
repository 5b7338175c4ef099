// Reading files: codes of the file layer, byte-order marks, UTF-16 conversion, the encoding guess and
// the entry point that ends the process on any code.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <thread>

#include "support/XmlFixture.h"
#include <vendil/xml/xmlrecord.h>

namespace vendil {
namespace {

// Writes byte strings to temporary files and checks what the file readers make of them: the
// status, the system error, the position and the converted text. The helper named file creates an
// input and remembers it for TearDown, and read returns the element together with its report. The
// encoding options are shared by the whole process, so tests that depend on them set them before
// each parse. The aborting entry point is called directly where it should succeed and in a child
// process where it should exit.
class FileTest : public testsupport::XmlTest {
 protected:
  void TearDown() override {
    for (const std::string& file : written_) std::remove(file.c_str());
    // The override replaces the base version, so the base clean-up has to be called by hand.
    testsupport::XmlTest::TearDown();
  }
  std::string file(const std::string& bytes) {
    // The process id keeps parallel runs apart and the count of files keeps names apart within a
    // test: the first ends in _0, the second in _1. This works because each path is added to
    // written_ afterwards.
    std::string path = ::testing::TempDir() + "/vendil_reader_" + std::to_string(getpid()) + "_" +
                       std::to_string(written_.size());
    std::ofstream(path, std::ios::binary) << bytes;
    written_.push_back(path);
    return path;
  }
  static testsupport::Parsed read(const std::string& path, const char* firstTag = nullptr) {
    testsupport::Parsed parsed;
    parsed.element = parseFromFile(path.c_str(), firstTag, &parsed.report);
    return parsed;
  }

 private:
  std::vector<std::string> written_;
};

// UTF-16 bytes of an ASCII text, little- or big-endian.
std::string utf16(const std::string& ascii, bool bigEndian) {
  std::string bytes;
  for (char c : ascii) {
    // The zero byte is built with a count, since a "\0" literal would convert to an empty string.
    // "a" becomes 00 61 big-endian and 61 00 little-endian.
    bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
  }
  return bytes;
}

TEST_F(FileTest, FilesThatCannotBeReadOrAreEmpty) {
  struct Case {
    std::string path;
    XmlStatus code;
    int systemError;
  };
  // The missing file and the folder share one code and differ only in systemError, which carries
  // the errno value. It stays 0 where the refusal did not come from a failed system call.
  const Case cases[] = {
      {::testing::TempDir() + "/no/such/file.xml", XmlErrorFileNotFound, ENOENT},
      {::testing::TempDir(), XmlErrorFileNotFound, EISDIR},
      {"/dev/zero", XmlErrorNotAFile, 0},  // refused before a byte is read
      {file(""), XmlErrorNoXmlData, 0},
  };
  for (const Case& c : cases) {
    auto parsed = read(c.path);
    EXPECT_EQ(parsed.report.error, c.code) << c.path;
    EXPECT_EQ(parsed.report.systemError, c.systemError) << c.path;
    EXPECT_EQ(parsed.report.line, 0);
    EXPECT_TRUE(parsed.element.isEmpty());
  }
  XmlParseReport report;
  EXPECT_TRUE(parseFromFile(nullptr, nullptr, &report).isEmpty());
  EXPECT_EQ(report.error, XmlErrorFileNotFound);
}

TEST_F(FileTest, FilesAndPipesAreReadUpToTheLimit) {
  XmlParseReport report;
  const std::string small = file("<a>12345</a>");
  // The text is 3 + 5 + 4 = 12 bytes long. A limit of 12 accepts it and 11 refuses it, so the
  // limit itself is still allowed.
  EXPECT_STREQ(parseFromFile(small.c_str(), "a", &report, 12).textAt(0), "12345");
  EXPECT_TRUE(parseFromFile(small.c_str(), "a", &report, 11).isEmpty());
  EXPECT_EQ(report.error, XmlErrorFileTooLarge);
  // A pipe has no size to look at: it is read until one byte beyond the limit.
  const std::string fifo = ::testing::TempDir() + "/vendil_reader_fifo_" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (std::size_t limit : {std::size_t{12}, std::size_t{11}}) {
    // Opening a fifo waits until the other end is opened too, so the writer needs a thread of its
    // own.
    std::thread writer([&fifo] { std::ofstream(fifo, std::ios::binary) << "<a>12345</a>"; });
    std::string text;
    EXPECT_EQ(readXmlFile(fifo.c_str(), text, limit), limit == 12 ? XmlNoError : XmlErrorFileTooLarge);
    // Joining here keeps the next round's writer from sharing the fifo with this one.
    writer.join();
  }
  std::remove(fifo.c_str());
}

TEST_F(FileTest, ParsesTheFileWithItsCodesAndPositions) {
  auto parsed = read(file("<?xml version=\"1.0\"?>\n<Vendil>\n<Registry>\n</Vendil>\n"), "vendil");
  EXPECT_EQ(parsed.report.error, XmlWarningUnmatchedEndTag);
  EXPECT_EQ(parsed.report.line, 4);
  EXPECT_EQ(parsed.report.column, 10);
  EXPECT_STREQ(parsed.element.elementName(), "Vendil");
  // Here no open element is named b, so the same kind of mismatch is an error.
  EXPECT_EQ(read(file("<a></b>")).report.error, XmlErrorUnmatchedEndTag);
}

TEST_F(FileTest, ByteOrderMarksAndUtf16) {
  const std::string lePrefix = "\xFF\xFE";
  const std::string bePrefix = "\xFE\xFF";
  struct Case {
    int encoding;
    bool detect;
    std::string bytes;
    XmlStatus code;
    const char* text;  // the text of the element a, when one is found
  };
  // E9 00 is U+00E9 in little-endian order. It becomes C3 A9 under encoding 1 and the single byte
  // E9 under encoding 2. The explicit length keeps the zero byte.
  const std::string leWithAcute =
      lePrefix + utf16("<a>", false) + std::string("\xE9\0", 2) + utf16("</a>", false);
  // 2D 4E is U+4E2D, which is E4 B8 AD in UTF-8 but has no single-byte form, so encoding 2 must
  // report a conversion error.
  const std::string leWithHan = lePrefix + utf16("<a>", false) + "\x2D\x4E" + utf16("</a>", false);
  // The case with a lone "<" at the end has 2 + 8 + 1 = 11 bytes, and an odd count cannot be split
  // into UTF-16 units.
  const Case cases[] = {
      {1, true, "\xEF\xBB\xBF<a>x</a>", XmlNoError, "x"},
      {1, true, lePrefix + utf16("<a>le</a>", false), XmlNoError, "le"},
      {1, true, bePrefix + utf16("<a>be</a>", true), XmlNoError, "be"},
      {1, true, utf16("<a>no mark</a>", false), XmlNoError, "no mark"},
      {1, true, utf16("<a>no mark</a>", true), XmlNoError, "no mark"},
      {1, true, leWithAcute, XmlNoError, "\xC3\xA9"},
      {2, true, leWithAcute, XmlNoError, "\xE9"},
      {1, true, leWithHan, XmlNoError, "\xE4\xB8\xAD"},
      {2, true, leWithHan, XmlErrorCharConversionError, nullptr},
      {1, true, lePrefix + utf16("<a/>", false) + "<", XmlErrorCharConversionError, nullptr},
      {1, false, utf16("<a>x</a>", false), XmlErrorFirstTagNotFound, nullptr},  // read up to the first zero
  };
  for (const Case& c : cases) {
    setXmlOptions(c.encoding, c.detect);
    auto parsed = read(file(c.bytes), "a");
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(parsed.report.error, c.code);
    if (c.text != nullptr) {
      EXPECT_STREQ(parsed.element.textAt(0), c.text);
    }
  }
  // Without the test for UTF-16 the mark of UTF-8 stays in the text.
  setXmlOptions(1, false);
  // The mark now counts as text before the tag, so the top element has no name and holds the mark
  // as its first text.
  auto kept = read(file("\xEF\xBB\xBF<a/>"));
  EXPECT_EQ(kept.element.elementName(), nullptr);
  EXPECT_STREQ(kept.element.textAt(0), "\xEF\xBB\xBF");
}

TEST_F(FileTest, ParseFileOrAbortGuessesTheEncodingFromTheFirstBytes) {
  const std::string body = "<?xml version=\"1.0\" encoding=\"";
  const std::string rest = "\"?>\n<Vendil>some padding text</Vendil>";
  // Where before and after differ, the call must change the encoding; where they are equal, it
  // must leave it alone.
  struct Case {
    int before;
    std::string bytes;
    int after;
  };
  // A declared name decides when there is one, whatever its case or hyphen: "Shift-JIS" and
  // "shiftjis" both move 1 to 3. Without a declaration, text that is valid UTF-8 gives 1 and the
  // lone byte E9 gives 2.
  const Case cases[] = {
      {2, "<Vendil/>", 2},  // fewer than 25 bytes
      {2, "\xEF\xBB\xBF<Vendil>some padding text</Vendil>", 1},
      {2, "<Vendil>some padding text, all of it ASCII</Vendil>", 1},
      {1, "<Vendil>caf\xE9 and some padding text</Vendil>", 2},
      {1, body + "Shift-JIS" + rest, 3},
      {1, body + "shiftjis" + rest, 3},
      {1, body + "SJIS" + rest, 3},
      {1, body + "gb2312" + rest, 4},
      {1, body + "BIG5" + rest, 5},
      {1, body + "gbk" + rest, 6},
      {1, body + "windows-1252" + rest, 2},
      {2, body + "UTF-8" + rest, 1},
      {4, body + "utf8\"?><Vendil>caf\xE9 and some padding</Vendil>", 4},  // malformed: left as it was
      {4, "<?xml version='1.0' encoding = 'Big5'?><Vendil/>", 5},
      {3, "\xFF\xFE" + utf16("<Vendil>some padding</Vendil>", false), 3},
  };
  for (const Case& c : cases) {
    setXmlOptions(c.before);
    XmlElement element = parseFileOrAbort(file(c.bytes).c_str(), "Vendil");
    EXPECT_STREQ(element.elementName(), "Vendil") << c.bytes;
    // The guess is stored in the shared options, so it can still be read after the call.
    EXPECT_EQ(detail::xmlOptions().encoding, c.after) << c.bytes;
  }
}

// The text as a pattern that matches only itself.
std::string literally(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    // A path such as /tmp/a.xml becomes ^/tmp/a\.xml$. Without the backslash the dot would match
    // any character.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return "^" + pattern + "$";
}

TEST_F(FileTest, ParseFileOrAbortReportsAnyCodeAndExits) {
  struct Case {
    std::string bytes;
    const char* firstTag;
    std::string message;
  };
  const Case cases[] = {
      {"<Vendil>\n<a>", "Vendil", "Warning: Unmatched end tag\nAt line 2, column 4.\n"},
      {"<Other/>", "Vendil",
       "Error: First Tag not found\nAt line 0, column 0.\nFirst Tag should be 'Vendil'.\n"},
      {"", "Vendil", "Error: No XML data\nAt line 0, column 0.\n"},
      {"<a b=>", nullptr, "Error: Unexpected token found\nAt line 1, column 7.\n"},
  };
  for (const Case& c : cases) {
    std::string path = file(c.bytes);
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program, and
    // matches the pattern against what the child wrote to standard error.
    EXPECT_EXIT(parseFileOrAbort(path.c_str(), c.firstTag), ::testing::ExitedWithCode(255),
                literally("XML Parsing error inside file '" + path + "'.\n" + c.message));
  }
  std::string missing = ::testing::TempDir() + "/no/such/file.xml";
  EXPECT_EXIT(parseFileOrAbort(missing.c_str(), "Vendil"), ::testing::ExitedWithCode(255),
              literally("XML Parsing error inside file '" + missing +
                        "'.\nError: File not found\nAt line 0, column 0.\n"));
}

}  // namespace
}  // namespace vendil
