#include "programs/StatisticsFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include <nlohmann/json.hpp>

#include <vendil/framework/Format.h>

namespace vendil {
namespace {

bool endsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// A deviation of a single member is not a number, which JSON cannot hold: it becomes null.
nlohmann::json jsonNumber(double value) {
  return value == value ? nlohmann::json(value) : nlohmann::json(nullptr);
}

constexpr const char* csvHeader = "generation,deme,evaluations,best,worst,mean,stddev,seconds";

bool isWholeRecordUpTo(const std::string& line, StatisticsFile::Format format, std::uint32_t generation) {
  if (format == StatisticsFile::Format::Csv) {
    return std::count(line.begin(), line.end(), ',') == 7 &&
           std::strtoull(line.c_str(), nullptr, 10) <= generation;
  }
  const auto record = nlohmann::json::parse(line, nullptr, false);
  return record.is_object() && record.contains("generation") && record["generation"].is_number_unsigned() &&
         record["generation"].get<std::uint64_t>() <= generation;
}

}  // namespace

std::optional<StatisticsFile::Format> StatisticsFile::formatOf(const std::string& path) {
  if (endsWith(path, ".csv")) {
    return Format::Csv;
  }
  if (endsWith(path, ".jsonl")) {
    return Format::JsonLines;
  }
  return std::nullopt;
}

bool StatisticsFile::open(const std::string& path, Format format, std::optional<std::uint32_t> resumedAt,
                          std::ostream& errors) {
  format_ = format;
  const std::string kept = resumedAt ? recordsUpTo(path, *resumedAt) : "";
  file_.open(path, std::ios::out | std::ios::trunc);
  if (!file_) {
    errors << "vendil: cannot write statistics file \"" << path << "\": " << std::strerror(errno)
           << std::endl;
    return false;
  }
  if (!kept.empty()) {
    file_ << kept;
  } else if (format_ == Format::Csv) {
    file_ << csvHeader << '\n';
  }
  file_.flush();
  return true;
}

// A run killed after its checkpoint may have written later generations, and its last line may be
// cut off: only whole records up to the checkpoint's generation are kept.
std::string StatisticsFile::recordsUpTo(const std::string& path, std::uint32_t generation) const {
  std::ifstream file(path);
  std::string kept;
  std::string line;
  while (std::getline(file, line) && !file.eof()) {
    if (line == csvHeader || isWholeRecordUpTo(line, format_, generation)) {
      kept += line + '\n';
    }
  }
  return kept;
}

void StatisticsFile::write(const GenerationReport& report) {
  if (format_ == Format::Csv) {
    writeCsv(report);
  } else {
    writeJsonLines(report);
  }
  file_.flush();
}

// Reals in the fewest digits that read back as the very same double, so a script sees the values
// the run computed, not the six digits the report prints.
void StatisticsFile::writeCsv(const GenerationReport& report) {
  for (std::size_t deme = 0; deme < report.demes.size(); ++deme) {
    const DemeStatistics& figures = report.demes[deme];
    file_ << report.generation << ',' << deme << ',' << report.evaluations << ',' << formatExact(figures.best)
          << ',' << formatExact(figures.worst) << ',' << formatExact(figures.mean) << ','
          << formatExact(figures.deviation) << ',' << formatExact(report.seconds) << '\n';
  }
}

void StatisticsFile::writeJsonLines(const GenerationReport& report) {
  for (std::size_t deme = 0; deme < report.demes.size(); ++deme) {
    const DemeStatistics& figures = report.demes[deme];
    const nlohmann::ordered_json record = {
        {"generation", report.generation},         {"deme", deme},
        {"evaluations", report.evaluations},       {"best", jsonNumber(figures.best)},
        {"worst", jsonNumber(figures.worst)},      {"mean", jsonNumber(figures.mean)},
        {"stddev", jsonNumber(figures.deviation)}, {"seconds", report.seconds}};
    file_ << record.dump() << '\n';
  }
}

}  // namespace vendil
