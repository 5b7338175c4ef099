#pragma once
/// @file
/// A table of the kinds a configuration file may name: each name with the function that makes a new
/// object of that kind; and the three tables of one context.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// Kinds of one family (genotypes, algorithms, operators) under the names a configuration file uses.
/// The library fills the tables for its own kinds (vendil/engine/Kinds.h); a host adds its own to the process-wide
/// tables before it creates any context, or to one context's tables before its initialize. The
/// tables are not locked: add kinds from one thread.
template <typename Kind>
class KindTable {
 public:
  /// Makes a new object of one kind.
  using Maker = std::function<std::shared_ptr<Kind>()>;

  /// Adds a kind under a name; false, with nothing changed, when the name is taken.
  bool add(std::string name, Maker maker) {
    if (contains(name)) {
      return false;
    }
    kinds_.emplace_back(std::move(name), std::move(maker));
    return true;
  }

  /// Whether a kind of that name was added.
  bool contains(const std::string& name) const { return find(name) != nullptr; }

  /// A new object of the named kind, or an empty pointer when no kind has that name.
  std::shared_ptr<Kind> make(const std::string& name) const {
    const Maker* maker = find(name);
    return maker != nullptr ? (*maker)() : nullptr;
  }

  /// The names, in the order the kinds were added.
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& kind : kinds_) {
      list.push_back(kind.first);
    }
    return list;
  }

 private:
  const Maker* find(const std::string& name) const {
    for (const auto& kind : kinds_) {
      if (kind.first == name) {
        return &kind.second;
      }
    }
    return nullptr;
  }

  std::vector<std::pair<std::string, Maker>> kinds_;
};

/// The three tables of one context. A context copies the process-wide tables (vendil/engine/Kinds.h)
/// when it is made, so a host adds a kind for every context before it makes any, or for one context
/// to its own tables before initialize.
struct KindTables {
  KindTable<Genotype> genotypes;    ///< see genotypeKinds()
  KindTable<Algorithm> algorithms;  ///< see algorithmKinds()
  KindTable<Operator> operators;    ///< see operatorKinds()
};

}  // namespace vendil
