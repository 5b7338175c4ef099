/*
 * Answers the element interface with constants or the caller's own argument, building no tree and
 * touching no file. Only the constructor taking a pointer stores a record.
 */
#include "xml/xmlparser.h"

namespace vendil {

// The source is not read, so a copied or moved handle does not take over its record_.
XmlElement::XmlElement(const XmlElement&) {}
XmlElement::XmlElement(XmlElement&&) noexcept {}
XmlElement& XmlElement::operator=(const XmlElement&) { return *this; }
XmlElement& XmlElement::operator=(XmlElement&&) noexcept { return *this; }
XmlElement::~XmlElement() {}
// Stores the pointer as given, adding no reference to the record's count.
XmlElement::XmlElement(detail::XmlRecord* record) : record_(record) {}

XmlElement XmlElement::createTopElement(const char*, bool) { return XmlElement(); }
// Returning the by-value parameter goes through the move constructor above, which carries nothing
// over.
XmlElement XmlElement::addChild(XmlElement child, int) { return child; }
void XmlElement::addAttribute(const char*, const char*) {}
void XmlElement::addText(const char*, int) {}
void XmlElement::addRawSection(const char*, const char*, const char*, int) {}
std::string XmlElement::toText(bool) const { return std::string(); }
XmlStatus XmlElement::writeFile(const char*, const char*, bool) const { return XmlNoError; }
const char* XmlElement::elementName() const { return nullptr; }
int XmlElement::childCount() const { return 0; }
int XmlElement::childCount(const char*) const { return 0; }
XmlElement XmlElement::childAt(int) const { return XmlElement(); }
// The int pointer is not written, so a caller's index keeps its earlier value.
XmlElement XmlElement::findChild(const char*, int*) const { return XmlElement(); }
const char* XmlElement::attributeValue(const char*, int*) const { return nullptr; }
const char* XmlElement::textAt(int) const { return nullptr; }
bool XmlElement::isDeclaration() const { return false; }
int XmlElement::elementCount() const { return 0; }

bool setXmlOptions(int, bool, bool, bool) { return false; }
// A string literal: valid for the whole run, not to be freed.
const char* errorMessage(XmlStatus) { return "Unknown"; }
std::string escapeXml(const std::string& text) { return text; }
XmlElement parseText(const char*, const char*, XmlParseReport*) { return XmlElement(); }
XmlElement parseFromFile(const char*, const char*, XmlParseReport*) { return XmlElement(); }
XmlElement parseFileOrAbort(const char*, const char*) { return XmlElement(); }

}  // namespace vendil
