#pragma once
/// @file
/// The start of a run that is one island of several, as every host of islands makes it: one seed
/// for all, a file of its own per island, and no island at work unless every one could start.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include <vendil/framework/IslandLink.h>

namespace vendil {

class Checkpoint;
class Registry;

/// Island R's own file of a name that every island is given: the name itself for island 0 (and a
/// single run), NAME.R for the others.
std::string islandFileName(const std::string& name, std::size_t island);

/// Gives island R's milestone file a name of its own (islandFileName) when the configuration set one.
void nameIslandMilestones(Registry& registry, std::size_t island);

/// Island 0's seed on every island, passed along the ring (island R has it after R steps), since
/// each island's own seed derives from it; every island calls it at the same point.
std::uint32_t islandZeroSeed(IslandLink& islands, std::uint32_t own);

/// Why the checkpoint is not this island's to go on from (it was saved by another island or by
/// another number of them), with how to resume it; empty when it is.
std::string checkpointShapeMismatch(const Checkpoint& checkpoint, std::size_t island, std::size_t islands);

/// How one island's start went: its code (0 when it started), its generation and what it said.
struct IslandStart {
  int code = 0;                  ///< 0 when the island may run; the code it would end with otherwise
  std::uint32_t generation = 0;  ///< the generation it starts from (a resumed island's checkpoint's)
  std::string said;              ///< what it wrote while starting, held back until all have started
};

/// Gathers every island's start on island 0, which writes to errors what it said itself and, when it
/// started but another did not, what the first of those said: a mistake that every island shares
/// shows once. prefix begins island 0's own lines about the others. True on every island when every
/// one started (and, resuming, all stand at the same generation); every island calls it.
bool agreeToStart(IslandLink& islands, const IslandStart& own, bool resuming, const std::string& prefix,
                  std::ostream& errors);

}  // namespace vendil
