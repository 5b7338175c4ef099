#pragma once
// One-line fixtures for the XML tests: options back at their start values around every test, and a
// parse that returns the element together with its report.
#include <gtest/gtest.h>

#include <string>

#include <vendil/xml/xmlparser.h>

namespace testsupport {

struct Parsed {
  vendil::XmlElement element;
  vendil::XmlParseReport report;
};

inline Parsed parse(const char* text, const char* firstTag = nullptr) {
  Parsed parsed;
  parsed.element = vendil::parseText(text, firstTag, &parsed.report);
  return parsed;
}

inline Parsed parse(const std::string& text, const char* firstTag = nullptr) {
  return parse(text.c_str(), firstTag);
}

inline vendil::XmlElement element(const char* name) { return vendil::XmlElement::createTopElement(name); }

class XmlTest : public ::testing::Test {
 protected:
  void SetUp() override { vendil::setXmlOptions(1, true, true, true); }
  void TearDown() override { vendil::setXmlOptions(1, true, true, true); }
};

}  // namespace testsupport
