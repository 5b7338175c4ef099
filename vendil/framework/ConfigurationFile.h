#pragma once
/// @file
/// The configuration file read and parsed, with every reason it cannot be used named on one line.
#include <iosfwd>
#include <string>

#include <vendil/xml/xmlparser.h>

namespace vendil {

/// The text of the configuration file at path, UTF-16 converted. A file that cannot be read
/// (missing, unreadable, a folder, a device, larger than xmlFileSizeLimit) or converted gives one line
/// on errors naming the file and the reason, and false.
bool readConfigurationFile(const std::string& path, std::string& text, std::ostream& errors);

/// The Vendil element of a configuration's text; source (the file's path) names it in messages. A
/// text that is empty or does not parse gives one line on errors with the line, the column and the
/// reader's message, and the empty handle. A text the reader could not read to its end (cut off, or
/// stopped by a NUL byte) gives a warning naming the place and is used as far as it goes; when
/// strict, it is an error.
XmlElement parseConfiguration(const std::string& text, const std::string& source, bool strict,
                              std::ostream& errors);

}  // namespace vendil
