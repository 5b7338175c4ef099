#pragma once
// The checks a run's files pass before any work: each output can be written where it goes, no two
// outputs are one file, and no output is a file the run reads.
#include <iosfwd>
#include <string>
#include <vector>

namespace vendil {

// A file named on the command line or in the configuration, with what named it ("--stats",
// "milestone.filename", "the configuration file").
struct NamedFile {
  std::string what;
  std::string path;
};

// False after one line on errors when an output cannot be made (a trial create beside it fails), two
// outputs are the same file, or an output is one of the inputs. Outputs written in place (devices,
// pipes, standard output) are never the same file as another.
bool checkOutputs(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs,
                  const std::string& program, std::ostream& errors);

}  // namespace vendil
