#pragma once
/// @file
/// Which of a genotype's operators a manager uses, and how often, as a configuration names them.
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vendil {

class Randomizer;

/// The operators a text such as "sbx:0.9" or "uniform:0.5 twopoint" chooses, each with its share
/// of the calls. Entries are separated by blanks or commas; an entry is an operator's name,
/// optionally followed by a colon and its share from 0 to 1. Entries without a share split what the
/// others leave of 1 evenly; when every entry has a share and they add up to less than 1, the rest
/// of the calls use no operator. An empty text chooses nothing, and the manager keeps its default.
class OperatorChoice {
 public:
  /// Reads the text against the operators' names (in their list's order). False, after one line on
  /// the stream naming the key and the fault, for an unknown or repeated name, a share that is not
  /// a number from 0 to 1, or shares that add up to more than 1.
  bool read(const std::string& key, const std::string& text, const std::vector<std::string>& names,
            std::ostream& errors);
  /// Whether the text chose any operator.
  bool active() const { return !entries_.empty(); }
  /// The position (in the names' list) of the operator for one call, or none. One draw in [0, 1)
  /// decides, except when a single operator takes every call: then nothing is drawn.
  std::optional<std::size_t> choose(Randomizer& random) const;

 private:
  struct Entry {
    std::size_t position;
    double share;
  };
  std::vector<Entry> entries_;
};

/// The names of the operators of genotype index 0, the ones a configuration can choose, in list order.
template <typename OpP>
std::vector<std::string> operatorNames(const std::vector<std::vector<OpP>>& lists) {
  std::vector<std::string> names;
  if (!lists.empty()) {
    for (const OpP& op : lists.front()) {
      names.push_back(op->name);
    }
  }
  return names;
}

}  // namespace vendil
