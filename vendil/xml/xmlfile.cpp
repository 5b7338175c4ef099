// Reading XML files: the bytes of the file, a test for UTF-16 text with its conversion to the
// encoding in force, the guess of a file's encoding, and the entry point that ends the process on error.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <vendil/xml/xmlparser.h>
#include <vendil/xml/xmlrecord.h>

namespace vendil {
namespace {

struct Utf16Layout {
  bool isUtf16 = false;
  bool bigEndian = false;
  size_t markSize = 0;
};

// UTF-16 text is recognised by its byte-order mark, or, without one, by the zero bytes that text
// mostly made of Latin letters has in every other place.
Utf16Layout detectUtf16(const unsigned char* bytes, size_t size) {
  Utf16Layout layout;
  if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    layout.isUtf16 = true;
    layout.bigEndian = bytes[0] == 0xFE;
    layout.markSize = 2;
    return layout;
  }
  size_t sample = (size < 512 ? size : 512) & ~static_cast<size_t>(1);
  if (sample < 2 || size % 2 != 0) return layout;
  size_t evenZeros = 0;
  size_t oddZeros = 0;
  for (size_t i = 0; i < sample; i += 2) {
    evenZeros += bytes[i] == 0;
    oddZeros += bytes[i + 1] == 0;
  }
  size_t pairs = sample / 2;
  if (evenZeros == 0 && oddZeros * 2 > pairs) layout.isUtf16 = true;
  if (oddZeros == 0 && evenZeros * 2 > pairs) layout.isUtf16 = layout.bigEndian = true;
  return layout;
}

const char* charsetName(int encoding) {
  static const char* const names[] = {"UTF-8", "ISO-8859-1", "SHIFT_JIS", "GB2312", "BIG5", "GBK"};
  return names[encoding - 1];
}

// Converts UTF-16 text to the encoding in force; false when a character has no place in it.
bool convertUtf16(const char* bytes, size_t size, bool bigEndian, std::string& converted) {
  iconv_t conversion = iconv_open(charsetName(detail::xmlOptions().encoding), bigEndian ? "UTF-16BE" : "UTF-16LE");
  if (conversion == reinterpret_cast<iconv_t>(-1)) return false;
  // Two bytes of UTF-16 never take more than three in any of the encodings, four bytes never more than four.
  converted.assign(size * 2 + 1, '\0');
  char* in = const_cast<char*>(bytes);
  size_t inLeft = size;
  char* out = &converted[0];
  size_t outLeft = converted.size();
  bool done = iconv(conversion, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(conversion);
  converted.resize(converted.size() - outLeft);
  return done;
}

// The first bytes of a file up to limit (all of them when limit is 0); false when it cannot be read.
bool readBytes(const char* path, size_t limit, std::string& bytes) {
  std::FILE* file = path == nullptr ? nullptr : std::fopen(path, "rb");
  if (file == nullptr) return false;
  char chunk[65536];
  size_t got;
  while ((limit == 0 || bytes.size() < limit) && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.append(chunk, got);
  }
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (limit != 0 && bytes.size() > limit) bytes.resize(limit);
  return !failed;
}

// True unless a lead byte lacks the continuation bytes (0x80..0xBF) its length calls for; a sequence
// cut off by the end of the sample counts as whole.
bool wellFormedUtf8(const unsigned char* bytes, size_t size) {
  for (size_t i = 0; i < size;) {
    unsigned char lead = bytes[i++];
    size_t continuations = lead < 0x80 ? 0 : lead >= 0xC0 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                                                                          : lead >= 0xF0 && lead < 0xF8 ? 3
                                                                                                        : 9;
    if (continuations == 9) return false;
    for (; continuations > 0 && i < size; --continuations, ++i) {
      if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
    }
  }
  return true;
}

bool sameWithoutCase(const std::string& a, const char* b) {
  return detail::sameName(a.c_str(), b);
}

// The name in the first encoding="..." (or '...') of the bytes, or an empty text.
std::string encodingAttribute(const std::string& bytes) {
  static const char word[] = "encoding";
  const size_t wordLength = sizeof word - 1;
  for (size_t at = 0; at + wordLength <= bytes.size(); ++at) {
    if (!detail::sameName(word, bytes.data() + at, wordLength)) continue;
    size_t p = at + wordLength;
    while (p < bytes.size() && detail::isBlank(bytes[p])) ++p;
    if (p >= bytes.size() || bytes[p] != '=') continue;
    ++p;
    while (p < bytes.size() && detail::isBlank(bytes[p])) ++p;
    if (p >= bytes.size() || (bytes[p] != '"' && bytes[p] != '\'')) continue;
    size_t close = bytes.find(bytes[p], p + 1);
    if (close == std::string::npos) continue;
    return bytes.substr(p + 1, close - p - 1);
  }
  return std::string();
}

int guessEncoding(const std::string& sample, int current) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sample.data());
  if (sample.size() < 25) return current;
  if (detail::xmlOptions().detectUtf16 && detectUtf16(bytes, sample.size()).isUtf16) return current;
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return XmlEncodingUtf8;
  bool wellFormed = wellFormedUtf8(bytes, sample.size());
  std::string name = encodingAttribute(sample);
  if (name.empty()) return wellFormed ? XmlEncodingUtf8 : XmlEncodingSingleByte;
  if (sameWithoutCase(name, "utf-8") || sameWithoutCase(name, "utf8")) return wellFormed ? XmlEncodingUtf8 : current;
  if (sameWithoutCase(name, "shiftjis") || sameWithoutCase(name, "shift-jis") || sameWithoutCase(name, "sjis")) return XmlEncodingShiftJis;
  if (sameWithoutCase(name, "GB2312")) return XmlEncodingGb2312;
  if (sameWithoutCase(name, "Big5")) return XmlEncodingBig5;
  if (sameWithoutCase(name, "GBK")) return XmlEncodingGbk;
  return XmlEncodingSingleByte;
}

}  // namespace

XmlElement parseFromFile(const char* path, const char* firstTag, XmlParseReport* report) {
  std::string bytes;
  if (!readBytes(path, 0, bytes)) {
    detail::fillReport(report, XmlErrorFileNotFound);
    return XmlElement();
  }
  if (bytes.empty()) {
    detail::fillReport(report, XmlErrorNoXmlData);
    return XmlElement();
  }
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  if (detail::xmlOptions().detectUtf16) {
    Utf16Layout layout = detectUtf16(raw, bytes.size());
    if (layout.isUtf16) {
      std::string converted;
      if (!convertUtf16(bytes.data() + layout.markSize, bytes.size() - layout.markSize, layout.bigEndian, converted)) {
        detail::fillReport(report, XmlErrorCharConversionError);
        return XmlElement();
      }
      return parseText(converted.c_str(), firstTag, report);
    }
    if (bytes.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) {
      return parseText(bytes.c_str() + 3, firstTag, report);
    }
  }
  return parseText(bytes.c_str(), firstTag, report);
}

XmlElement parseFileOrAbort(const char* path, const char* firstTag) {
  std::string sample;
  if (readBytes(path, 200, sample)) {
    setXmlOptions(guessEncoding(sample, detail::xmlOptions().encoding), detail::xmlOptions().detectUtf16,
                  detail::xmlOptions().trimWhitespace, detail::xmlOptions().joinTextsAcrossComments);
  }
  XmlParseReport report;
  XmlElement element = parseFromFile(path, firstTag, &report);
  if (report.error == XmlNoError) return element;
  bool firstTagMissing = report.error == XmlErrorFirstTagNotFound;
  const char* format = "XML Parsing error inside file '%s'.\n%s\nAt line %i, column %i.\n%s%s%s";
  const char* shownPath = path == nullptr ? "" : path;
  const char* tagBefore = firstTagMissing ? "First Tag should be '" : "";
  const char* tag = firstTagMissing && firstTag != nullptr ? firstTag : "";
  const char* tagAfter = firstTagMissing ? "'.\n" : "";
  int size = std::snprintf(nullptr, 0, format, shownPath, errorMessage(report.error), report.line, report.column,
                           tagBefore, tag, tagAfter);
  std::string message(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&message[0], message.size(), format, shownPath, errorMessage(report.error), report.line,
                report.column, tagBefore, tag, tagAfter);
  message.resize(static_cast<size_t>(size));
  std::cerr << message << std::flush;
  std::exit(255);
}

}  // namespace vendil
