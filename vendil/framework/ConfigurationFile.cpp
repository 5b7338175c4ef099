#include <vendil/framework/ConfigurationFile.h>

#include <cstring>
#include <ostream>
#include <system_error>

namespace vendil {
namespace {

struct Place {
  int line = 1;
  int column = 1;
};

// Where the text ends (at its first zero byte), counted as the reader counts its positions: with the
// single-byte encoding the context sets, one column per byte.
Place endOf(const std::string& text) {
  Place place;
  for (const char* p = text.c_str(); *p != '\0'; ++p) {
    if (*p == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

std::string openingFailure(XmlStatus status, int systemError) {
  switch (status) {
    case XmlErrorNotAFile: return "not a regular file or a pipe";
    case XmlErrorFileTooLarge:
      return "larger than the limit of " + std::to_string(xmlFileSizeLimit) + " bytes";
    default: return std::generic_category().message(systemError);
  }
}

void reportAt(std::ostream& errors, const std::string& path, Place place, const std::string& message) {
  errors << path << ":" << place.line << ":" << place.column << ": " << message << std::endl;
}

// A text cut off inside an element leaves the reader's repair of the missing end tag at its very
// end; a zero byte ends the text the reader sees before the file ends.
bool readToTheEnd(const std::string& path, const std::string& text, const XmlParseReport& report, bool strict,
                  std::ostream& errors) {
  const Place end = endOf(text);
  const char* why = nullptr;
  if (std::strlen(text.c_str()) < text.size()) {
    why = "a NUL byte ends the text here; the rest of the file is not read";
  } else if (report.error == XmlWarningUnmatchedEndTag && report.line == end.line &&
             report.column == end.column) {
    why = "the file ends before its elements are closed; it may be cut off";
  }
  if (why == nullptr) return true;
  reportAt(errors, path, end, std::string(strict ? "Error: " : "Warning: ") + why);
  return !strict;
}

}  // namespace

bool readConfigurationFile(const std::string& path, std::string& text, std::ostream& errors) {
  int systemError = 0;
  const XmlStatus status = readXmlFile(path.c_str(), text, singleByteXmlOptions, xmlFileSizeLimit, &systemError);
  if (status == XmlErrorFileNotFound || status == XmlErrorNotAFile || status == XmlErrorFileTooLarge) {
    errors << "Error opening file " << path << ": " << openingFailure(status, systemError) << std::endl;
    return false;
  }
  if (status == XmlErrorCharConversionError) {
    reportAt(errors, path, Place(), errorMessage(status));
    return false;
  }
  // An empty file is the parse's to report.
  return true;
}

XmlElement parseConfiguration(const std::string& text, const std::string& source, bool strict,
                              std::ostream& errors) {
  if (text.empty()) {
    reportAt(errors, source, Place(), errorMessage(XmlErrorNoXmlData));
    return XmlElement();
  }
  XmlParseReport report;
  XmlElement top = parseText(text.c_str(), singleByteXmlOptions, "Vendil", &report);
  if (top.isEmpty()) {
    // Only a missing first tag comes without a place: it concerns the whole text.
    const Place place = report.line > 0 ? Place{report.line, report.column} : Place();
    const bool noVendil = report.error == XmlErrorFirstTagNotFound;
    reportAt(errors, source, place,
             std::string(errorMessage(report.error)) + (noVendil ? ": the top element must be Vendil" : ""));
    return XmlElement();
  }
  return readToTheEnd(source, text, report, strict, errors) ? top : XmlElement();
}

}  // namespace vendil
