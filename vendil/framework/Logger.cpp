/*
 * Keeps log records in memory and echoes the important ones at once; a later write call appends
 * the stored records to a file and empties the list. declareParameters must come before
 * initialize, which reads the threshold and file name that record and the writers use.
 */
#include <vendil/framework/Logger.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>

#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

std::ofstream Logger::openForAppending(const std::optional<std::string>& path) const {
  // Append mode keeps what earlier writes left in the file.
  return std::ofstream(path.value_or(fileName_), std::ios::out | std::ios::app);
}

void Logger::declareParameters(const StateP& state) {
  const RegistryP& registry = state->registry();
  registry->declare("log.level", std::uint32_t(3));
  registry->declare("log.filename", std::string("out.txt"));
}

bool Logger::initialize(const StateP& state) {
  const RegistryP& registry = state->registry();
  threshold_ = static_cast<std::int32_t>(registry->get<std::uint32_t>("log.level"));
  fileName_ = registry->get<std::string>("log.filename");
  return true;
}

void Logger::record(std::int32_t level, const std::string& text) {
  level = std::clamp(level, 1, 5);
  records_.push_back({level, text});
  // A smaller number is more important: threshold 3 echoes levels 1 to 3, while 4 and 5 are only
  // stored. Before initialize the threshold is 0, below every clamped level, so nothing is echoed.
  if (threshold_ >= level) {
    std::cout << level << ' ' << text << std::endl;
  }
}

void Logger::writeText(const std::optional<std::string>& path) {
  std::ofstream file = openForAppending(path);
  for (const Log& log : records_) {
    file << log.level << ' ' << log.text << '\n';
  }
  records_.clear();
}

void Logger::writeXml(const std::optional<std::string>& path) {
  std::ofstream file = openForAppending(path);
  file << "<log>\n";
  for (const Log& log : records_) {
    // Escaped, so that a record holding markup characters cannot break the file.
    file << "<message logLevel=\"" << log.level << "\">" << escapeXml(log.text, singleByteXmlOptions) << "</message>\n";
  }
  file << "</log>";
  records_.clear();
}

}  // namespace vendil
