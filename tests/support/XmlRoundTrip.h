#pragma once
// Elements as a reader meets them: rendered by the writer, then parsed back, so that a read is
// tested on what a file holds (blanks trimmed, entities resolved), not on the tree the writer built.
#include <string>

#include <vendil/xml/xmlparser.h>

namespace testsupport {

inline vendil::XmlElement reparsed(const vendil::XmlElement& element) {
  return vendil::parseText(element.toText(true).c_str(), element.elementName());
}

// The element an XML text holds.
inline vendil::XmlElement elementOf(const std::string& text) { return vendil::parseText(text.c_str()); }

// The text of what the member writes: write and writeExact are compared through it.
template <typename Object, typename Member>
std::string writtenBy(const Object& object, Member member) {
  vendil::XmlElement element;
  (object.*member)(element);
  return element.toText(false);
}

}  // namespace testsupport
