// Parses arbitrary bytes and renders the result both ways. The first byte chooses the options (the
// encoding, trimming, joining across comments, a required first tag); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <vendil/xml/xmlparser.h>

namespace {

vendil::XmlElement parseExactly(const uint8_t* data, size_t size, const char* firstTag,
                                vendil::XmlParseReport* report) {
  // A buffer of exactly the text and its zero, so that reading past the end is caught.
  std::unique_ptr<char[]> text(new char[size + 1]);
  if (size > 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';
  return vendil::parseText(text.get(), firstTag, report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t choice = data[0];
  bool trim = (choice & 0x08) == 0;
  bool join = (choice & 0x10) == 0;
  vendil::setXmlOptions(choice % 6 + 1, true, trim, join);
  const char* firstTag = (choice & 0x20) != 0 ? "Vendil" : nullptr;

  vendil::XmlParseReport report;
  vendil::XmlElement element = parseExactly(data + 1, size - 1, firstTag, &report);
  bool warning = report.error <= vendil::XmlWarningNoXmlTagFound;
  if (report.error < 0 || report.error > vendil::XmlErrorCharacterCodeAbove255) std::abort();
  if (element.isEmpty() == warning) std::abort();  // warnings keep the tree, errors drop it

  std::string indented = element.toText(true);
  std::string flat = element.toText(false);
  // Indenting only adds tabs and line ends, and only when trimming is on.
  if (indented.size() < flat.size() || (!trim && indented != flat)) std::abort();
  if (!flat.empty()) {
    vendil::XmlParseReport again;
    parseExactly(reinterpret_cast<const uint8_t*>(flat.data()), flat.size(), nullptr, &again).toText(true);
  }
  return 0;
}
