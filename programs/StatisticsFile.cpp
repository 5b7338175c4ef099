#include "programs/StatisticsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include <vendil/framework/Format.h>
#include <vendil/xml/atomicfile.h>

namespace vendil {
namespace {

bool endsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// A deviation of a single member is not a number, which JSON cannot hold: it becomes null.
nlohmann::ordered_json jsonNumber(double value) {
  return value == value ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

// A run of several objectives adds each objective's figures, the deme's front (its members'
// objectives) and the front's hypervolume (null when the run set no reference point).
void addObjectives(nlohmann::ordered_json& record, const DemeStatistics& figures) {
  if (figures.objectives.empty()) {
    return;
  }
  nlohmann::ordered_json objectives = nlohmann::ordered_json::array();
  for (const ObjectiveStatistics& objective : figures.objectives) {
    objectives.push_back({{"best", jsonNumber(objective.best)},
                          {"worst", jsonNumber(objective.worst)},
                          {"mean", jsonNumber(objective.mean)},
                          {"stddev", jsonNumber(objective.deviation)}});
  }
  nlohmann::ordered_json front = nlohmann::ordered_json::array();
  for (const std::vector<double>& point : figures.front) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (double value : point) {
      values.push_back(jsonNumber(value));
    }
    front.push_back(std::move(values));
  }
  record["objectives"] = std::move(objectives);
  record["hypervolume"] = jsonNumber(figures.hypervolume);
  record["front"] = std::move(front);
}

// Not a number is "nan" whatever its sign bit, as scripts read it.
std::string csvNumber(double value) { return value == value ? formatExact(value) : "nan"; }

constexpr const char* csvHeader = "generation,deme,evaluations,best,worst,mean,stddev,seconds";
constexpr const char* csvSeedStart = "# seed: ";

// The generation of a whole record up to the given one; nullopt for any other line.
std::optional<std::uint32_t> wholeRecordUpTo(const std::string& line, StatisticsFile::Format format,
                                             std::uint32_t generation) {
  std::uint64_t recorded = generation + 1ULL;
  if (format == StatisticsFile::Format::Csv) {
    if (std::count(line.begin(), line.end(), ',') == 7) {
      recorded = std::strtoull(line.c_str(), nullptr, 10);
    }
  } else {
    const auto record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_object() && record.contains("generation") && record["generation"].is_number_unsigned()) {
      recorded = record["generation"].get<std::uint64_t>();
    }
  }
  return recorded <= generation ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(recorded))
                                : std::nullopt;
}

// The lines before the records: the header row, the seed.
bool isStartLine(const std::string& line, StatisticsFile::Format format) {
  if (format == StatisticsFile::Format::Csv) {
    return line == csvHeader || line.rfind(csvSeedStart, 0) == 0;
  }
  const auto record = nlohmann::json::parse(line, nullptr, false);
  return record.is_object() && record.size() == 1 && record.contains("seed");
}

std::string systemReason(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<StatisticsFile::Format> StatisticsFile::formatOf(const std::string& path) {
  if (endsWith(path, ".csv") || path == standardOutputName) {
    return Format::Csv;
  }
  if (endsWith(path, ".jsonl")) {
    return Format::JsonLines;
  }
  return std::nullopt;
}

StatisticsFile::~StatisticsFile() {
  if (ownsDescriptor_) {
    ::close(descriptor_);
  }
}

bool StatisticsFile::open(const std::string& path, Format format, std::optional<std::uint32_t> resumedAt,
                          std::optional<std::uint32_t> drawnSeed, std::ostream& errors) {
  format_ = format;
  auto refuse = [&](const std::string& reason) {
    errors << "vendil: cannot write statistics file \"" << path << "\": " << reason << std::endl;
    return false;
  };
  OutputTarget target;
  std::string reason;
  if (!resolveOutput(path, target, &reason)) {
    return refuse(reason);
  }
  const bool resumedHere = resumedAt && target.kind == OutputTarget::Kind::Replaced;
  std::optional<std::uint32_t> lastKept;
  const std::string start = resumedHere ? recordsUpTo(target.path, *resumedAt, lastKept) : startOf(drawnSeed);
  if (resumedHere && lastKept != resumedAt) {
    errors << "vendil: statistics file \"" << path << "\" lacks the records of generations "
           << (lastKept ? *lastKept + 1 : 0) << " to " << *resumedAt
           << "; the resumed run's records follow from generation " << *resumedAt + 1 << std::endl;
  }
  switch (target.kind) {
    case OutputTarget::Kind::StandardOutput: descriptor_ = STDOUT_FILENO; break;
    case OutputTarget::Kind::InPlace:
      descriptor_ = ::open(target.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      ownsDescriptor_ = descriptor_ >= 0;
      break;
    case OutputTarget::Kind::Replaced:
      // The old file stays whole until its replacement holds the start; the records are then added.
      if (!writeFileAtomically(target.path, start, &reason)) {
        return refuse(reason);
      }
      descriptor_ = ::open(target.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ownsDescriptor_ = descriptor_ >= 0;
      if (descriptor_ >= 0) {
        return true;
      }
      break;
  }
  if (descriptor_ < 0) {
    return refuse(systemReason(errno));
  }
  return put(start) || refuse(failure_);
}

std::string StatisticsFile::startOf(std::optional<std::uint32_t> drawnSeed) const {
  std::string start;
  if (format_ == Format::Csv) {
    start = drawnSeed ? csvSeedStart + std::to_string(*drawnSeed) + "\n" : "";
    return start + csvHeader + "\n";
  }
  return drawnSeed ? "{\"seed\":" + std::to_string(*drawnSeed) + "}\n" : "";
}

// A run killed after its checkpoint may have written later generations, and its last line may be
// cut off: only whole records up to the checkpoint's generation are kept.
std::string StatisticsFile::recordsUpTo(const std::string& path, std::uint32_t generation,
                                        std::optional<std::uint32_t>& lastKept) const {
  std::ifstream file(path);
  std::string kept;
  std::string line;
  while (std::getline(file, line) && !file.eof()) {
    if (isStartLine(line, format_)) {
      kept += line + '\n';
    } else if (const auto recorded = wholeRecordUpTo(line, format_, generation)) {
      kept += line + '\n';
      lastKept = recorded;
    }
  }
  return kept;
}

bool StatisticsFile::write(const GenerationReport& report) {
  return failure_.empty() && put(format_ == Format::Csv ? csvRecords(report) : jsonRecords(report));
}

bool StatisticsFile::put(const std::string& text) {
  if (descriptor_ == STDOUT_FILENO) {
    std::cout.flush();  // the trace printed so far goes first
  }
  std::string_view left = text;
  while (!left.empty()) {
    const ssize_t written = ::write(descriptor_, left.data(), left.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      failure_ = systemReason(written == 0 ? EIO : errno);
      return false;
    }
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reals in the fewest digits that read back as the very same double, so a script sees the values
// the run computed, not the six digits the report prints.
std::string StatisticsFile::csvRecords(const GenerationReport& report) const {
  std::ostringstream records;
  for (std::size_t deme = 0; deme < report.demes.size(); ++deme) {
    const DemeStatistics& figures = report.demes[deme];
    records << report.generation << ',' << deme << ',' << report.evaluations << ',' << csvNumber(figures.best)
            << ',' << csvNumber(figures.worst) << ',' << csvNumber(figures.mean) << ','
            << csvNumber(figures.deviation) << ',' << csvNumber(report.seconds) << '\n';
  }
  return records.str();
}

std::string StatisticsFile::jsonRecords(const GenerationReport& report) const {
  std::string records;
  for (std::size_t deme = 0; deme < report.demes.size(); ++deme) {
    const DemeStatistics& figures = report.demes[deme];
    nlohmann::ordered_json record = {
        {"generation", report.generation},         {"deme", deme},
        {"evaluations", report.evaluations},       {"best", jsonNumber(figures.best)},
        {"worst", jsonNumber(figures.worst)},      {"mean", jsonNumber(figures.mean)},
        {"stddev", jsonNumber(figures.deviation)}, {"seconds", report.seconds}};
    addObjectives(record, figures);
    records += record.dump() + '\n';
  }
  return records;
}

}  // namespace vendil
