#pragma once
/// @file
/// The framework's log: leveled records kept in memory, echoed when important, written on request.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// The framework's log: leveled records kept in memory, echoed when important, written on request.
class Logger {
 public:
  /// One record.
  struct Log {
    /// 1 (most important) to 5.
    std::int32_t level;
    /// The record's text.
    std::string text;
  };

  /// Declares "log.level" (the echo threshold) and "log.filename".
  void declareParameters(const StateP& state);
  /// Reads the two parameters; always true.
  bool initialize(const StateP& state);
  /// Stores the record (level clamped to 1..5) and echoes it when the threshold reaches its level.
  void record(std::int32_t level, const std::string& text);
  /// Appends every record to the file (the "log.filename" file by default) and empties the list.
  void writeText(const std::optional<std::string>& path = std::nullopt);
  /// Appends every record to the file as XML elements and empties the list.
  void writeXml(const std::optional<std::string>& path = std::nullopt);

  /// The records not yet written.
  const std::vector<Log>& records() const { return records_; }

 private:
  std::vector<Log> records_;
};

}  // namespace vendil
