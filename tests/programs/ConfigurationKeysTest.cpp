// The reference table of configuration keys in the documentation against the keys that the
// components declare: a key added, removed or changed in either place fails here.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "melody/Composer.h"
#include "melody/NoteVector.h"
#include "problems/ProblemEval.h"
#include "support/Capture.h"
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>

namespace vendil {
namespace {

using KeyRow = std::tuple<std::string, std::string, std::string>;  // key, type, default

void addKeys(const Registry& registry, std::set<KeyRow>& keys) {
  for (const std::string& key : registry.keys()) {
    keys.emplace(key, typeName(registry.typeOf(key)), registry.valueText(key));
  }
}

// Every key of the runner's context with each catalogue genotype as genotype 0, and the melody
// genotype's key.
std::set<KeyRow> declaredKeys() {
  std::set<KeyRow> keys;
  for (const char* genotype : {"BitString", "Binary", "Tree", "FloatingPoint"}) {
    auto state = std::make_shared<State>();
    state->useTrace(nullptr);
    state->useEvaluator(std::make_shared<ProblemEval>());
    state->useConfigurationText(std::string("<Vendil><Genotype><") + genotype + "/></Genotype></Vendil>");
    {
      testsupport::Capture refusal(std::cerr);
      state->initialize(0, nullptr);  // an unconfigured genotype refuses; its keys are declared by then
    }
    if (std::string(genotype) == "Tree") {
      tavrel::NoteVector(tavrel::melodyLength).declareParameters(state);
    }
    addKeys(*state->registry(), keys);
  }
  return keys;
}

std::string unquoted(std::string cell) {
  if (cell == "(empty)") {
    return "";
  }
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
    return cell.substr(1, cell.size() - 2);
  }
  return cell;
}

// The rows of the table: | section | key | type | default | meaning | allowed values |
std::set<KeyRow> documentedKeys() {
  std::ifstream file(std::string(std::getenv("VENDIL_SOURCE_DIR")) + "/docs/configuration-keys.md");
  EXPECT_TRUE(file) << "docs/configuration-keys.md";
  std::set<KeyRow> keys;
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("| ", 0) != 0 || line.find("| key |") != std::string::npos) {
      continue;
    }
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|')) {
      cells.push_back(cell.substr(1, cell.size() - 2));
    }
    EXPECT_EQ(cells.size(), 6u) << line;
    if (cells.size() >= 4) {
      EXPECT_TRUE(keys.emplace(unquoted(cells[1]), cells[2], unquoted(cells[3])).second) << line;
    }
  }
  return keys;
}

TEST(ConfigurationKeys, TheDocumentedTableMatchesTheDeclaredKeys) {
  const std::set<KeyRow> declared = declaredKeys();
  const std::set<KeyRow> documented = documentedKeys();
  for (const KeyRow& row : declared) {
    EXPECT_EQ(documented.count(row), 1u)
        << "not in the table: " << std::get<0>(row) << " | " << std::get<1>(row) << " | " << std::get<2>(row);
  }
  for (const KeyRow& row : documented) {
    EXPECT_EQ(declared.count(row), 1u)
        << "not declared: " << std::get<0>(row) << " | " << std::get<1>(row) << " | " << std::get<2>(row);
  }
}

}  // namespace
}  // namespace vendil
