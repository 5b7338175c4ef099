#pragma once
// The framework's log: leveled records kept in memory, echoed when important, written on request.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

class Logger {
 public:
  struct Log {
    std::int32_t level;
    std::string text;
  };

  void declareParameters(const StateP& state);
  bool initialize(const StateP& state);
  // Stores the record (level clamped to 1..5) and echoes it when the threshold reaches its level.
  void record(std::int32_t level, const std::string& text);
  // Appends every record to the file (the "log.filename" file by default) and empties the list.
  void writeText(const std::optional<std::string>& path = std::nullopt);
  void writeXml(const std::optional<std::string>& path = std::nullopt);

  const std::vector<Log>& records() const { return records_; }

 private:
  std::vector<Log> records_;
};

}  // namespace vendil
