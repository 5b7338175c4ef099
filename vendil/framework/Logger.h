#pragma once
/// @file
/// The framework's log: leveled records kept in memory, echoed when important, written on request.
#include <cstdint>
#include <fstream>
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
  /// Reads the two parameters into this logger (each context's logger keeps its own); always true.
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
  std::ofstream openForAppending(const std::optional<std::string>& path) const;

  std::vector<Log> records_;
  std::int32_t threshold_ = 0;  ///< echoes records of this level and more important ones
  std::string fileName_;
};

}  // namespace vendil
