/*
 * Settles, before any island works, whether a run of several islands may begin. Each island's
 * outcome goes as text to island 0, which alone judges and reports it, and the verdict returns
 * through anyOf so that all islands give the same answer. Passing the seed along and agreeing to
 * start are exchanges that need every island, while naming files and wording a checkpoint mismatch
 * are local.
 */
#include <vendil/engine/IslandStart.h>

#include <ostream>
#include <sstream>
#include <vector>

#include <vendil/engine/Checkpoint.h>
#include <vendil/framework/Registry.h>

namespace vendil {
namespace {

std::string startText(const IslandStart& start) {
  // The message comes last and unescaped because readStartText splits at the first line break
  // only, so a message of several lines arrives whole.
  return std::to_string(start.code) + " " + std::to_string(start.generation) + "\n" + start.said;
}

IslandStart readStartText(const std::string& text) {
  IslandStart start;
  std::istringstream words(text);
  words >> start.code >> start.generation;
  const std::size_t lineEnd = text.find('\n');
  start.said = lineEnd == std::string::npos ? "" : text.substr(lineEnd + 1);
  return start;
}

// Island 0's part: true when the run cannot go on, because an island failed or resumed islands stand
// at different generations.
bool reportStarts(const std::vector<std::string>& texts, bool resuming, const std::string& prefix,
                  std::ostream& errors) {
  const IslandStart own = readStartText(texts.front());
  errors << own.said << std::flush;
  if (own.code != 0) {
    return true;
  }
  for (std::size_t rank = 1; rank < texts.size(); ++rank) {
    const IslandStart start = readStartText(texts[rank]);
    if (start.code != 0) {
      errors << (start.said.empty() ? prefix + "another island could not start, so the run is cancelled\n"
                                    : start.said)
             << std::flush;
      return true;
    }
    if (resuming && start.generation != own.generation) {
      errors << prefix << "cannot resume: island 0's checkpoint is of generation " << own.generation
             << ", island " << rank << "'s of generation " << start.generation << std::endl;
      return true;
    }
  }
  return false;
}

// Who saved a checkpoint, or would go on from it, in words.
std::string runShape(std::uint64_t island, std::uint64_t islands) {
  return islands == 1 ? "a single run"
                      : "island " + std::to_string(island) + " of " + std::to_string(islands);
}

}  // namespace

std::string islandFileName(const std::string& name, std::size_t island) {
  return island == 0 ? name : name + "." + std::to_string(island);
}

void nameIslandMilestones(Registry& registry, std::size_t island) {
  // Only a name that was set moves: the default name never switches milestones on.
  constexpr const char* milestoneKey = "milestone.filename";
  if (island > 0 && registry.isAssigned(milestoneKey)) {
    // The suffix goes onto the name as it stands, so a second call for island 2 would turn m.txt.2
    // into m.txt.2.2.
    registry.assignText(milestoneKey, islandFileName(registry.get<std::string>(milestoneKey), island).c_str());
  }
}

std::uint32_t islandZeroSeed(IslandLink& islands, std::uint32_t own) {
  std::string held = std::to_string(own);
  for (std::size_t step = 1; step < islands.count(); ++step) {
    const std::string received = islands.passAlongRing(held);
    // Only the island whose turn it is keeps what it received; keeping it in every step would
    // overwrite island 0's seed with another. With three islands, island 1 takes the seed in step
    // 1 and island 2 gets it from island 1 in step 2.
    if (islands.rank() == step) {
      held = received;
    }
  }
  return static_cast<std::uint32_t>(std::stoul(held));
}

std::string checkpointShapeMismatch(const Checkpoint& checkpoint, std::size_t island, std::size_t islands) {
  if (checkpoint.islands() == islands && checkpoint.island() == island) {
    return "";
  }
  return "it was saved by " + runShape(checkpoint.island(), checkpoint.islands()) + ", not by " +
         runShape(island, islands) + "; resume " +
         (checkpoint.islands() == 1 ? "without mpirun"
                                    : "with mpirun -n " + std::to_string(checkpoint.islands()));
}

bool agreeToStart(IslandLink& islands, const IslandStart& own, bool resuming, const std::string& prefix,
                  std::ostream& errors) {
  const std::vector<std::string> texts = islands.gather(startText(own));
  const bool cancelled = islands.rank() == 0 && reportStarts(texts, resuming, prefix, errors);
  // Every island must reach this call, even a failed one. Only island 0 can have cancelled set, so
  // this is how the others learn of it.
  return !islands.anyOf(own.code != 0 || cancelled);
}

}  // namespace vendil
