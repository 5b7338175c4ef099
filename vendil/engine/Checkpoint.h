#pragma once
/// @file
/// A run saved between two generations, and read back so that it goes on as if it had never stopped.
#include <cstdint>
#include <string>

#include <vendil/framework/Forward.h>
#include <vendil/xml/xmlparser.h>

namespace vendil {

class Registry;

/// One XML document: the configuration text the run began from, the registry values assigned to it,
/// the generation, the evaluations and the wall time so far, the generator's state, every deme with
/// every individual, the hall of fame and the statistics' history. An island of several also records
/// its number and the number of islands, since it goes on only among as many.
class Checkpoint {
 public:
  /// Writes the checkpoint of a state that stands between two generations, whole or not at all (a
  /// synced temporary file renamed over path); false, with the system's reason, when it cannot.
  static bool write(const State& state, const std::string& path, std::string* reason);

  /// Reads a checkpoint file and checks its frame; false, with the reason in one line, for a file that
  /// cannot be read, is damaged or is no checkpoint.
  bool read(const std::string& path, std::string* reason);
  /// The configuration text of the run (empty for a run its host built without one).
  const std::string& configuration() const { return configuration_; }
  /// The generation the checkpoint was written after.
  std::uint32_t generation() const { return generation_; }
  /// The island that saved it: 0 for a single run.
  std::uint64_t island() const { return island_; }
  /// The number of islands of the run that saved it: 1 for a single run.
  std::uint64_t islands() const { return islands_; }
  /// Assigns the saved values; the host calls it where it replaces the file's values (the context's
  /// afterConfiguration step), so that values given beside the file come back too.
  bool restoreRegistry(Registry& registry, std::string* reason) const;
  /// After initialize from the same configuration: puts back the population, the hall of fame, the
  /// statistics' history and the generator, and makes the next run go on from the saved generation.
  bool restoreRun(State& state, std::string* reason) const;

 private:
  /// Reads the island attributes of the top element; false when they are damaged.
  bool readIslands();

  XmlElement top_;
  std::string configuration_;
  std::uint32_t generation_ = 0;
  std::uint64_t evaluations_ = 0;
  std::uint64_t island_ = 0;
  std::uint64_t islands_ = 1;
  double seconds_ = 0.0;
  std::string generator_;
};

}  // namespace vendil
