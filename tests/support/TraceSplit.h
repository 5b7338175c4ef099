#pragma once
// Where a run's trace stands after a given generation, for comparing a resumed run with an
// uninterrupted one.
#include <cstddef>
#include <string>

namespace testsupport {

// The trace after the generation-th generation: every deme's advance ends with one line per member,
// "deme[k]: fitness", so the generation ends with the demes-th last-member line after its start.
// Empty when the trace holds fewer generations.
inline std::string traceAfter(const std::string& trace, std::size_t generation, std::size_t demes,
                              std::size_t demeSize) {
  const std::string lastMember = "deme[" + std::to_string(demeSize - 1) + "]: ";
  std::size_t at = 0;
  for (std::size_t block = 0; block < generation * demes; ++block) {
    at = trace.find(lastMember, at);
    if (at == std::string::npos) {
      return "";
    }
    at = trace.find('\n', at) + 1;
  }
  return trace.substr(at);
}

}  // namespace testsupport
