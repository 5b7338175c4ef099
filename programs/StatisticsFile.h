#pragma once
// The figures of every deme after every generation, written for scripts and spreadsheets: one
// record per deme per generation, as CSV with a header row or as JSON Lines.
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>

#include <vendil/framework/GenerationReport.h>

namespace vendil {

class StatisticsFile {
 public:
  enum class Format { Csv, JsonLines };

  // The format the name's ending asks for (".csv", ".jsonl"); nullopt for any other name.
  static std::optional<Format> formatOf(const std::string& path);

  // Creates or empties the file (a CSV file starts with its header row); false after one line on
  // errors when it cannot be written. A resumed run gives its checkpoint's generation: the file's
  // whole records up to that generation stay, and the run's records follow them.
  bool open(const std::string& path, Format format, std::optional<std::uint32_t> resumedAt,
            std::ostream& errors);
  // Writes one record per deme and flushes them, so that the file can be followed during the run.
  void write(const GenerationReport& report);

 private:
  std::string recordsUpTo(const std::string& path, std::uint32_t generation) const;
  void writeCsv(const GenerationReport& report);
  void writeJsonLines(const GenerationReport& report);

  std::ofstream file_;
  Format format_ = Format::Csv;
};

}  // namespace vendil
