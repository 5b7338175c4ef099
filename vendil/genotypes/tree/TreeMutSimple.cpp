#include <vendil/genotypes/tree/TreeMutSimple.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vendil/framework/Randomizer.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/tree/Tree.h>

namespace vendil {

bool TreeMutSimple::mutate(const GenotypeP& genotype) {
  std::vector<NodeP>& nodes = static_cast<Tree&>(*genotype).nodes;
  Randomizer& random = *state->randomizer();
  const auto p = static_cast<std::size_t>(random.drawInteger(0, static_cast<std::int32_t>(nodes.size()) - 1));

  // Start positions of the argument subtrees, in argument order.
  std::vector<std::size_t> remaining;
  std::size_t next = p + 1;
  for (std::int32_t i = 0; i < nodes[p]->primitive->argumentCount; ++i) {
    remaining.push_back(next);
    next += nodes[next]->size + 1;
  }

  // Each take picks among the arguments not yet taken, kept in argument order.
  std::vector<std::size_t> taken;
  while (!remaining.empty()) {
    const auto last = static_cast<std::int32_t>(remaining.size()) - 1;
    const auto r = static_cast<std::ptrdiff_t>(random.drawInteger(0, last));
    taken.push_back(remaining[static_cast<std::size_t>(r)]);
    remaining.erase(remaining.begin() + r);
  }

  // The argument taken last comes first; nodes outside node p's subtree keep their places.
  std::vector<NodeP> arguments;
  for (auto start = taken.rbegin(); start != taken.rend(); ++start) {
    const auto begin = nodes.begin() + static_cast<std::ptrdiff_t>(*start);
    arguments.insert(arguments.end(), begin, begin + static_cast<std::ptrdiff_t>(nodes[*start]->size + 1));
  }
  std::copy(arguments.begin(), arguments.end(), nodes.begin() + static_cast<std::ptrdiff_t>(p + 1));
  return true;
}

}  // namespace vendil
