#pragma once
// The runner's problem for fitness computed by another program in any language: the command named by
// "problem.command" keeps running beside the run, reads each batch of genomes as lines of text and
// answers one fitness per line.
#include <memory>
#include <string>
#include <vector>

#include "problems/ProblemEval.h"

namespace vendil {

class CommandProcess;

// The protocol, per batch of individuals: one line per individual with genotype 0's exact text (its
// words separated by single spaces), then an empty line; the command answers with one number per
// line, in order. A command that ends, keeps a line waiting longer than "problem.timeout" seconds or
// answers something else throws std::runtime_error with one line naming the individual and what
// came back.
class CommandProblem : public Problem {
 public:
  CommandProblem();
  ~CommandProblem() override;
  // Every genotype kind: the command reads its text.
  std::string genotypeKind() const override { return "any"; }
  bool scores(const std::string&) const override { return true; }
  // Scoring every kind, it is chosen only by its name.
  bool choosableByDefault() const override { return false; }
  // "problem.command" (empty), "problem.timeout" (60 seconds; 0: no limit) and "problem.direction"
  // ("max" or "min").
  void declareParameters(const StateP& state) override;
  // Reads the keys and starts the command; false after one line when a key is wrong or the command
  // cannot start.
  bool initialize(const StateP& state) override;
  FitnessP evaluate(const IndividualP& individual) override;
  // One fitness per individual of the batch, in order, from one exchange with the command.
  std::vector<FitnessP> evaluateBatch(const std::vector<IndividualP>& batch);
  // A copy with a command of its own, for another evaluation thread.
  EvaluateOpP threadCopy() const override;

 private:
  // The one line of an error, about individual `index` (from 0) of the batch.
  std::string failure(const std::vector<IndividualP>& batch, std::size_t index, const std::string& what) const;

  std::string command_;
  double timeout_ = 60;
  bool maximise_ = true;
  std::unique_ptr<CommandProcess> process_;
};

// Genotype 0's exact text on one line: its words separated by single spaces.
std::string genomeLine(const IndividualP& individual);

}  // namespace vendil
