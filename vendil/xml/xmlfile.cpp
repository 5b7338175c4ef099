// Reading XML files: the bytes of the file, a test for UTF-16 text with its conversion to the
// encoding in force, the guess of a file's encoding, and the entry point that ends the process on error.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

// Converts UTF-16 text to the encoding; false when a character has no place in it.
bool convertUtf16(const char* bytes, size_t size, bool bigEndian, int encoding, std::string& converted) {
  iconv_t conversion = iconv_open(charsetName(encoding), bigEndian ? "UTF-16BE" : "UTF-16LE");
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

XmlStatus failsWith(int error, int* systemError) {
  if (systemError != nullptr) *systemError = error;
  return XmlErrorFileNotFound;
}

bool readAll(int descriptor, size_t sizeLimit, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    bytes.append(chunk, static_cast<size_t>(got));
    // One byte beyond the limit is enough to refuse the file; a pipe is never drained further.
    if (bytes.size() > sizeLimit) return true;
  }
}

// The bytes of a regular file or a pipe, refused before reading when the kind or the size is wrong,
// so that a device such as /dev/zero costs nothing.
XmlStatus readRawBytes(const char* path, size_t sizeLimit, std::string& bytes, int* systemError) {
  struct stat status;
  if (path == nullptr) return failsWith(ENOENT, systemError);
  if (::stat(path, &status) != 0) return failsWith(errno, systemError);
  if (S_ISDIR(status.st_mode)) return failsWith(EISDIR, systemError);
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) return XmlErrorNotAFile;
  if (S_ISREG(status.st_mode) && static_cast<unsigned long long>(status.st_size) > sizeLimit) {
    return XmlErrorFileTooLarge;
  }
  int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return failsWith(errno, systemError);
  bool read = readAll(descriptor, sizeLimit, bytes);
  int failure = errno;
  ::close(descriptor);
  if (!read) return failsWith(failure, systemError);
  if (bytes.size() > sizeLimit) return XmlErrorFileTooLarge;
  return bytes.empty() ? XmlErrorNoXmlData : XmlNoError;
}

// The raw bytes as the reader takes them, under the options.
XmlStatus textOf(const std::string& bytes, const XmlOptions& options, std::string& text) {
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  if (options.detectUtf16) {
    Utf16Layout layout = detectUtf16(raw, bytes.size());
    if (layout.isUtf16) {
      bool converted = convertUtf16(bytes.data() + layout.markSize, bytes.size() - layout.markSize,
                                    layout.bigEndian, options.encoding, text);
      return converted ? XmlNoError : XmlErrorCharConversionError;
    }
    if (bytes.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) {
      text.assign(bytes, 3, std::string::npos);
      return XmlNoError;
    }
  }
  text = bytes;
  return XmlNoError;
}

// True unless a lead byte lacks the continuation bytes (0x80..0xBF) its length calls for; a sequence
// cut off by the end of the sample counts as whole.
bool wellFormedUtf8(const unsigned char* bytes, size_t size) {
  for (size_t i = 0; i < size;) {
    unsigned char lead = bytes[i++];
    size_t continuations = lead < 0x80                   ? 0
                           : lead >= 0xC0 && lead < 0xE0 ? 1
                           : lead >= 0xE0 && lead < 0xF0 ? 2
                           : lead >= 0xF0 && lead < 0xF8 ? 3
                                                         : 9;
    if (continuations == 9) return false;
    for (; continuations > 0 && i < size; --continuations, ++i) {
      if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
    }
  }
  return true;
}

bool sameWithoutCase(const std::string& a, const char* b) { return detail::sameName(a.c_str(), b); }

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

int guessEncoding(const std::string& sample, const XmlOptions& options) {
  const int current = options.encoding;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sample.data());
  if (sample.size() < 25) return current;
  if (options.detectUtf16 && detectUtf16(bytes, sample.size()).isUtf16) return current;
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return XmlEncodingUtf8;
  bool wellFormed = wellFormedUtf8(bytes, sample.size());
  std::string name = encodingAttribute(sample);
  if (name.empty()) return wellFormed ? XmlEncodingUtf8 : XmlEncodingSingleByte;
  if (sameWithoutCase(name, "utf-8") || sameWithoutCase(name, "utf8"))
    return wellFormed ? XmlEncodingUtf8 : current;
  if (sameWithoutCase(name, "shiftjis") || sameWithoutCase(name, "shift-jis") ||
      sameWithoutCase(name, "sjis"))
    return XmlEncodingShiftJis;
  if (sameWithoutCase(name, "GB2312")) return XmlEncodingGb2312;
  if (sameWithoutCase(name, "Big5")) return XmlEncodingBig5;
  if (sameWithoutCase(name, "GBK")) return XmlEncodingGbk;
  return XmlEncodingSingleByte;
}

}  // namespace

XmlStatus readXmlFile(const char* path, std::string& text, size_t sizeLimit, int* systemError) {
  return readXmlFile(path, text, detail::xmlOptions(), sizeLimit, systemError);
}

XmlStatus readXmlFile(const char* path, std::string& text, const XmlOptions& options, size_t sizeLimit,
                      int* systemError) {
  std::string bytes;
  XmlStatus status = readRawBytes(path, sizeLimit, bytes, systemError);
  return status == XmlNoError ? textOf(bytes, options, text) : status;
}

XmlElement parseFromFile(const char* path, const char* firstTag, XmlParseReport* report, size_t sizeLimit) {
  return parseFromFile(path, detail::xmlOptions(), firstTag, report, sizeLimit);
}

XmlElement parseFromFile(const char* path, const XmlOptions& options, const char* firstTag,
                         XmlParseReport* report, size_t sizeLimit) {
  std::string text;
  int systemError = 0;
  XmlStatus status = readXmlFile(path, text, options, sizeLimit, &systemError);
  if (status != XmlNoError) {
    detail::fillReport(report, status);
    if (report != nullptr) report->systemError = systemError;
    return XmlElement();
  }
  return parseText(text.c_str(), options, firstTag, report);
}

XmlElement parseFileOrAbort(const char* path, const char* firstTag) {
  // Read once, so that a pipe gives the same bytes to the guess and to the parse.
  std::string bytes;
  std::string text;
  XmlParseReport report;
  XmlStatus status = readRawBytes(path, xmlFileSizeLimit, bytes, &report.systemError);
  if (status == XmlNoError || status == XmlErrorNoXmlData) {
    detail::xmlOptions().encoding = guessEncoding(bytes.substr(0, 200), detail::xmlOptions());
  }
  if (status == XmlNoError) status = textOf(bytes, detail::xmlOptions(), text);
  XmlElement element;
  if (status == XmlNoError) {
    element = parseText(text.c_str(), firstTag, &report);
  } else {
    report.error = status;
  }
  if (report.error == XmlNoError) return element;
  bool firstTagMissing = report.error == XmlErrorFirstTagNotFound;
  const char* format = "XML Parsing error inside file '%s'.\n%s\nAt line %i, column %i.\n%s%s%s";
  const char* shownPath = path == nullptr ? "" : path;
  const char* tagBefore = firstTagMissing ? "First Tag should be '" : "";
  const char* tag = firstTagMissing && firstTag != nullptr ? firstTag : "";
  const char* tagAfter = firstTagMissing ? "'.\n" : "";
  int size = std::snprintf(nullptr, 0, format, shownPath, errorMessage(report.error), report.line,
                           report.column, tagBefore, tag, tagAfter);
  std::string message(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(&message[0], message.size(), format, shownPath, errorMessage(report.error), report.line,
                report.column, tagBefore, tag, tagAfter);
  message.resize(static_cast<size_t>(size));
  std::cerr << message << std::flush;
  std::exit(255);
}

}  // namespace vendil
