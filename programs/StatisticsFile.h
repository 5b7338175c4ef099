#pragma once
// The figures of every deme after every generation, written for scripts and spreadsheets: one
// record per deme per generation, as CSV with a header row or as JSON Lines.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include <vendil/framework/GenerationReport.h>

namespace vendil {

class StatisticsFile {
 public:
  enum class Format { Csv, JsonLines };

  // The format the name's ending asks for (".csv", ".jsonl"; CSV for "-", standard output); nullopt
  // for any other name.
  static std::optional<Format> formatOf(const std::string& path);

  StatisticsFile() = default;
  ~StatisticsFile();
  StatisticsFile(const StatisticsFile&) = delete;
  StatisticsFile& operator=(const StatisticsFile&) = delete;

  // Replaces the file whole with its start (a CSV file's header row), or, for a resumed run given its
  // checkpoint's generation, with its whole records up to that generation, which the run's records
  // then follow (a file lacking some of those records is told, in one line); false after one line on
  // errors when it cannot be written. A link is followed, a
  // device or pipe is written as it comes, and "-" is standard output. A run seeded by a drawn seed
  // gives it: a CSV file starts with the comment line "# seed: S", a JSON Lines file with {"seed":S}.
  bool open(const std::string& path, Format format, std::optional<std::uint32_t> resumedAt,
            std::optional<std::uint32_t> drawnSeed, std::ostream& errors);
  // Writes one record per deme at once, so that the file can be followed during the run. False once
  // a write failed, after which nothing more is written; failure() holds the system's reason.
  bool write(const GenerationReport& report);
  const std::string& failure() const { return failure_; }

 private:
  std::string startOf(std::optional<std::uint32_t> drawnSeed) const;
  std::string recordsUpTo(const std::string& path, std::uint32_t generation,
                          std::optional<std::uint32_t>& lastKept) const;
  std::string csvRecords(const GenerationReport& report) const;
  std::string jsonRecords(const GenerationReport& report) const;
  bool put(const std::string& text);

  int descriptor_ = -1;
  bool ownsDescriptor_ = false;  // standard output stays open
  Format format_ = Format::Csv;
  std::string failure_;
};

}  // namespace vendil
