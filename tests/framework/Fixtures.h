#pragma once
// Small stand-ins for the framework tests: a genotype of one number, an evaluator that scores it,
// stream capture, and temporary configuration files.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <vendil/framework/Operator.h>
#include <vendil/framework/Randomizer.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>
#include <vendil/xml/xmlparser.h>

namespace vendil::testing {

// Genotype of one number from 0 to 32767, drawn at initialize (so it equals the raw draw).
class Counter : public Genotype {
 public:
  Counter() { name = "Counter"; }
  bool initialize(const StateP& state) override {
    number = state->randomizer()->drawInteger(0, 32767);
    return usable;
  }
  GenotypeP copy() const override { return std::make_shared<Counter>(*this); }
  std::vector<CrossoverOpP> crossoverOperators() override;
  std::vector<MutationOpP> mutationOperators() override;
  void declareParameters(const StateP&) override { ++declareCalls; }
  // Notes the generation of every write, so that milestone tests see when they happen.
  void write(XmlElement& element) const override {
    element = XmlElement::createTopElement("Counter");
    element.addAttribute("number", std::to_string(number).c_str());
    if (observed != nullptr) {
      writeGenerations.push_back(observed->generation());
    }
  }

  std::int32_t number = 0;
  bool usable = true;
  int declareCalls = 0;
  static inline State* observed = nullptr;
  static inline std::vector<std::uint32_t> writeGenerations;
};

class CounterCrossover : public CrossoverOp {
 public:
  bool mate(const GenotypeP& parent1, const GenotypeP& parent2, const GenotypeP& child) override {
    auto& result = static_cast<Counter&>(*child);
    result.number = (static_cast<Counter&>(*parent1).number + static_cast<Counter&>(*parent2).number) / 2;
    return true;
  }
};

class CounterMutation : public MutationOp {
 public:
  bool mutate(const GenotypeP& genotype) override {
    ++static_cast<Counter&>(*genotype).number;
    return true;
  }
};

inline std::vector<CrossoverOpP> Counter::crossoverOperators() {
  return {std::make_shared<CounterCrossover>()};
}

inline std::vector<MutationOpP> Counter::mutationOperators() {
  return {std::make_shared<CounterMutation>()};
}

// Scores genotype 0 by its number when it is a Counter, with 0 otherwise.
class CounterEval : public EvaluateOp {
 public:
  FitnessP evaluate(const IndividualP& individual) override {
    auto fitness = std::make_shared<FitnessMax>();
    if (auto counter = std::dynamic_pointer_cast<Counter>((*individual)[0])) {
      fitness->value = counter->number;
    }
    return fitness;
  }
  void declareParameters(const StateP& state) override {
    ++declareCalls;
    if (onDeclare) onDeclare(*state->registry());
  }
  bool initialize(const StateP&) override { return usable; }

  int declareCalls = 0;
  bool usable = true;
  void (*onDeclare)(Registry&) = nullptr;
};

// Redirects a standard stream into a string for the capture's lifetime.
class Capture {
 public:
  explicit Capture(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
  ~Capture() { stream_.rdbuf(saved_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::string text() const { return text_.str(); }

 private:
  std::ostream& stream_;
  std::ostringstream text_;
  std::streambuf* saved_;
};

// A file under the system's temporary folder, removed with the object. The name carries the process
// number, since the test runner runs tests side by side in processes of their own.
class TempFile {
 public:
  explicit TempFile(const std::string& name, const std::string& content = "")
      : path_(std::filesystem::temp_directory_path() /
              ("vendil-framework-" + std::to_string(::getpid()) + "-" + name)) {
    std::filesystem::remove(path_);
    if (!content.empty()) {
      std::ofstream(path_, std::ios::binary) << content;
    }
  }
  ~TempFile() { std::filesystem::remove(path_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path() const { return path_.string(); }
  std::string read() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path path_;
};

// A context with a Counter genotype (unless the configuration is to give one), a CounterEval and the trace suppressed; the host values are
// declared the way a host fixes them before initialize.
struct Host {
  explicit Host(std::uint32_t populationSize = 5, std::uint32_t generations = 2,
                bool withCounter = true) {
    state->useTrace(nullptr);
    if (withCounter) {
      state->useGenotype(std::make_shared<Counter>());
    }
    state->useEvaluator(evaluator);
    state->registry()->declare("population.size", std::make_shared<std::uint32_t>(populationSize),
                               ParamUnsigned);
    state->registry()->declare("term.maxgen", std::make_shared<std::uint32_t>(generations),
                               ParamUnsigned);
  }
  bool initialize() { return state->initialize(1, nullptr); }
  bool initialize(const std::string& configuration) {
    const char* argv[] = {"test", configuration.c_str()};
    return state->initialize(2, argv);
  }

  StateP state = std::make_shared<State>();
  std::shared_ptr<CounterEval> evaluator = std::make_shared<CounterEval>();
};

// The top of a configuration file around the given sections.
inline std::string configuration(const std::string& sections) {
  return "<?xml version=\"1.0\"?>\n<Vendil>\n" + sections + "\n</Vendil>\n";
}

}  // namespace vendil::testing
