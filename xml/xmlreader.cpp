/*
 * Answers each parse call with a default-constructed XmlElement, reading no input and leaving the
 * report unwritten.
 */
#include "xml/xmlparser.h"

namespace vendil {

XmlElement parseText(const char*, const char*, XmlParseReport*) { return XmlElement(); }
XmlElement parseFromFile(const char*, const char*, XmlParseReport*) { return XmlElement(); }
XmlElement parseFileOrAbort(const char*, const char*) { return XmlElement(); }

}  // namespace vendil
