#pragma once
/// @file
/// XML support: the element tree, the reader that builds it from text, and the writer that renders it.
///
/// Texts cross this interface as zero-terminated strings; a null pointer stands for "none"
/// (no name, no value, no text). Every lookup that finds nothing returns the empty handle or null.
#include <cstddef>
#include <string>

namespace vendil {

/// Status codes of the reader and the writer; errorMessage gives their texts.
enum XmlStatus : int {
  XmlNoError = 0,
  XmlWarningUnmatchedEndTag = 1,
  XmlWarningNoXmlTagFound = 2,
  XmlErrorNoXmlData = 3,
  XmlErrorMissingTagName = 4,
  XmlErrorMissingEndTagName = 5,
  XmlErrorUnmatchedEndTag = 6,
  XmlErrorUnmatchedEndClearTag = 7,
  XmlErrorUnexpectedToken = 8,
  XmlErrorNoElements = 9,
  XmlErrorFileNotFound = 10,
  XmlErrorFirstTagNotFound = 11,
  XmlErrorUnknownCharacterEntity = 12,
  XmlErrorCharacterCodeAbove255 = 13,
  XmlErrorCharConversionError = 14,
  XmlErrorCannotOpenWriteFile = 15,
  XmlErrorCannotWriteFile = 16,
  // 17 to 20 keep their numbers and messages for Base64 conversions, which this support does not offer.
  XmlErrorBase64DataSizeIsNotMultipleOf4 = 17,
  XmlErrorBase64DecodeIllegalCharacter = 18,
  XmlErrorBase64DecodeTruncatedData = 19,
  XmlErrorBase64DecodeBufferTooSmall = 20,
  XmlErrorFileTooLarge = 21,
  XmlErrorNotAFile = 22
};

/// Where a parse stopped, and why. Line and column count from 1.
struct XmlParseReport {
  /// What stopped the parse (XmlNoError when nothing did).
  XmlStatus error = XmlNoError;
  /// Line of the stop.
  int line = 0;
  /// Column of the stop.
  int column = 0;
  /// The system's error number when a file could not be opened or read (code 10): it tells a missing
  /// file (ENOENT) from an unreadable one (EACCES) and from a folder (EISDIR). 0 otherwise.
  int systemError = 0;
};

namespace detail {
struct XmlRecord;
}
struct XmlOptions;

/// A reference-counted handle to one element of a tree, or to none (the empty handle).
class XmlElement {
 public:
  XmlElement() = default;
  /// Another handle to the same element.
  XmlElement(const XmlElement& other);
  /// Takes over the other's element, leaving it empty.
  XmlElement(XmlElement&& other) noexcept;
  /// Refers to the other's element.
  XmlElement& operator=(const XmlElement& other);
  /// Takes over the other's element, leaving it empty.
  XmlElement& operator=(XmlElement&& other) noexcept;
  ~XmlElement();

  /// --- building (the writer) ---
  /// A new element with a copy of the name, no parent and no content.
  static XmlElement createTopElement(const char* name, bool isDeclaration = false);
  /// Moves a named child here at the content position (-1: at the end); an unnamed child (a parsed
  /// document's top) gives up each of its children instead. Returns the child.
  XmlElement addChild(XmlElement child, int position = -1);
  /// Appends an attribute; value may be null (written as the bare name). A null name adds nothing.
  void addAttribute(const char* name, const char* value);
  /// Adds a copy of the text at the content position (-1: at the end).
  void addText(const char* text, int position = -1);
  /// The tags are not copied and must outlive the element.
  void addRawSection(const char* value, const char* openTag = "<![CDATA[", const char* closeTag = "]]>",
                     int position = -1);
  /// The element as XML text: indented when format is set (and whitespace trimming is on), else one line.
  std::string toText(bool format) const;
  /// The same, with the options given rather than the process-wide default.
  std::string toText(bool format, const XmlOptions& options) const;
  /// Writes the element to a file, with an XML header unless it is a declaration, replacing the file
  /// whole (see writeFileAtomically); on failure *reason (when given) holds the system's error text.
  XmlStatus writeFile(const char* path, const char* encoding = nullptr, bool format = true,
                      std::string* reason = nullptr) const;
  /// The same, with the options given rather than the process-wide default.
  XmlStatus writeFile(const char* path, const XmlOptions& options, const char* encoding = nullptr,
                      bool format = true, std::string* reason = nullptr) const;

  /// --- queries ---
  const char* elementName() const;
  /// Number of children.
  int childCount() const;
  int childCount(const char* name) const;  ///< children of that name, compared without case
  /// The child at the index, or the empty handle.
  XmlElement childAt(int index) const;
  /// The next child of that name (without case) from *position on; advances *position past it.
  XmlElement findChild(const char* name, int* position = nullptr) const;
  /// The value of the attribute of that name (from *position on), or null.
  const char* attributeValue(const char* name, int* position = nullptr) const;
  /// The text at the index among the texts, or null.
  const char* textAt(int index) const;
  /// Whether the handle refers to no element.
  bool isEmpty() const { return record_ == nullptr; }
  /// Whether the element is an XML declaration.
  bool isDeclaration() const;
  /// Number of contents (children and texts) and attributes of the element.
  int elementCount() const;

 private:
  explicit XmlElement(detail::XmlRecord* record);
  friend struct detail::XmlRecord;
  friend class XmlReader;
  detail::XmlRecord* record_ = nullptr;
};

/// The encoding codes of the options; the reader and writer step over whole characters of the encoding
/// they are given.
constexpr int XmlEncodingUtf8 = 1;        ///< UTF-8
constexpr int XmlEncodingSingleByte = 2;  ///< every byte is a character (ISO-8859-1 and the like)
constexpr int XmlEncodingShiftJis = 3;    ///< Shift JIS
constexpr int XmlEncodingGb2312 = 4;      ///< GB 2312
constexpr int XmlEncodingBig5 = 5;        ///< Big5
constexpr int XmlEncodingGbk = 6;         ///< GBK

/// How text is read and written. Every reading or writing call can be given its own; one given none
/// takes the process-wide default that setXmlOptions sets, so that two parts of a program (or two
/// threads) that name their options never change each other's.
struct XmlOptions {
  /// One of the encoding codes above.
  int encoding = XmlEncodingUtf8;
  /// Files in UTF-16 are converted to the encoding, and a UTF-8 byte-order mark is dropped.
  bool detectUtf16 = true;
  /// Blank texts between elements are dropped when reading and the writer indents.
  bool trimWhitespace = true;
  /// Texts on either side of a comment are read as one.
  bool joinTextsAcrossComments = true;
};

/// Single-byte text with every flag set: how configuration, milestone, checkpoint and log files are
/// read and written.
constexpr XmlOptions singleByteXmlOptions{XmlEncodingSingleByte, true, true, true};

/// Sets the process-wide default options. Returns false when the encoding code (1..6) was taken,
/// true when it was not (the flags are stored either way).
bool setXmlOptions(int encoding, bool detectUtf16 = true, bool trimWhitespace = true,
                   bool joinTextsAcrossComments = true);
/// The process-wide default options, as setXmlOptions left them.
XmlOptions defaultXmlOptions();
/// The text describing a status code.
const char* errorMessage(XmlStatus status);
/// Text with &, <, >, " and ' replaced by their entities, as the writer escapes texts and values.
std::string escapeXml(const std::string& text);
/// The same, with the options given rather than the process-wide default.
std::string escapeXml(const std::string& text, const XmlOptions& options);

/// Parses XML text; with firstTag, returns that element (matched without case) rather than the top.
XmlElement parseText(const char* text, const char* firstTag = nullptr, XmlParseReport* report = nullptr);
/// The same, with the options given rather than the process-wide default.
XmlElement parseText(const char* text, const XmlOptions& options, const char* firstTag = nullptr,
                     XmlParseReport* report = nullptr);

/// The file functions read regular files and pipes of at most this many bytes unless told otherwise:
/// far beyond any configuration, and small enough that a runaway input never exhausts memory.
constexpr std::size_t xmlFileSizeLimit = std::size_t{32} << 20;
/// The text of a file as the reader takes it: UTF-16 converted to the encoding in force and a UTF-8
/// byte-order mark dropped, both when detectUtf16 is set. Codes: 10 when the file cannot be opened
/// or read (*systemError says why), 22 for anything but a regular file or a pipe, 21 beyond sizeLimit
/// bytes, 3 when it is empty, 14 when the conversion fails.
XmlStatus readXmlFile(const char* path, std::string& text, std::size_t sizeLimit = xmlFileSizeLimit,
                      int* systemError = nullptr);
/// The same, with the options given rather than the process-wide default.
XmlStatus readXmlFile(const char* path, std::string& text, const XmlOptions& options,
                      std::size_t sizeLimit = xmlFileSizeLimit, int* systemError = nullptr);
/// Parses an XML file, as parseText parses text; a file larger than sizeLimit is refused (code 21).
XmlElement parseFromFile(const char* path, const char* firstTag = nullptr, XmlParseReport* report = nullptr,
                         std::size_t sizeLimit = xmlFileSizeLimit);
/// The same, with the options given rather than the process-wide default.
XmlElement parseFromFile(const char* path, const XmlOptions& options, const char* firstTag = nullptr,
                         XmlParseReport* report = nullptr, std::size_t sizeLimit = xmlFileSizeLimit);
/// Like parseFromFile, but any code other than 0 is reported on standard error and ends the process.
/// The encoding is guessed from the file's first bytes and set as the process-wide default.
XmlElement parseFileOrAbort(const char* path, const char* firstTag);

}  // namespace vendil
