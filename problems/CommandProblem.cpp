/*
 * Scores individuals by exchanging lines of text with a child process. The initialize method
 * checks the settings and starts the child, which must happen before an evaluation; evaluateBatch
 * then sends the genomes, reads the answers and turns them into fitnesses, and evaluate is a batch
 * of one. Answers are matched to individuals by position alone, so an extra line found, a missing
 * line or one that is not a number throws instead of shifting the rest.
 */
#include "problems/CommandProblem.h"

#include <ostream>
#include <stdexcept>
#include <system_error>

#include <vendil/framework/Format.h>
#include <vendil/framework/ReadBack.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/Genotype.h>
#include <vendil/population/Individual.h>
#include <vendil/xml/xmlparser.h>

#include "problems/CommandProcess.h"

namespace vendil {
namespace {

const char* const commandKey = "problem.command";
const char* const timeoutKey = "problem.timeout";
const char* const directionKey = "problem.direction";
// Genomes and answers are cut to this many characters in messages.
constexpr std::size_t shownCharacters = 40;

// A text of 40 characters is shown whole; one of 41 is cut to 40 and gains the dots.
std::string shown(const std::string& text) {
  return text.size() <= shownCharacters ? text : text.substr(0, shownCharacters) + "...";
}

// Only spaces between the answer's characters count: a line may end in "\r".
std::string_view trimmed(std::string_view text) {
  // The result is a view into the caller's text, so that text must outlive it. " 3.5\r" gives
  // "3.5", and blank text gives an empty view.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Line breaks inside the genotype's text must go, since each would look like the end of a genome
// to the command. Runs of white space shrink to one space and those at either end vanish: "\n1
// 0\t1 " becomes "1 0 1".
std::string genomeLine(const IndividualP& individual) {
  XmlElement element;
  individual->front()->writeExact(element);
  std::string line;
  for (char c : textOf(element)) {
    const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (!space) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  if (!line.empty() && line.back() == ' ') {
    line.pop_back();
  }
  return line;
}

CommandProblem::CommandProblem() = default;

CommandProblem::~CommandProblem() = default;

void CommandProblem::declareParameters(const StateP& state) {
  Registry& registry = *state->registry();
  registry.declare(commandKey, std::string());
  registry.declare(timeoutKey, 60.0);
  registry.declare(directionKey, std::string("max"));
}

bool CommandProblem::initialize(const StateP& state) {
  const Registry& registry = *state->registry();
  command_ = registry.get<std::string>(commandKey);
  timeout_ = registry.get<double>(timeoutKey);
  const std::string direction = registry.get<std::string>(directionKey);
  if (command_.empty()) {
    state->errors() << "Error: problem \"command\" needs " << commandKey << ", the command line to start"
                    << std::endl;
    return false;
  }
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(timeout_ >= 0)) {
    state->errors() << "Error: " << timeoutKey << " must be at least 0, not " << formatNumber(timeout_) << std::endl;
    state->registry()->markRefused(timeoutKey);
    return false;
  }
  if (direction != "max" && direction != "min") {
    state->errors() << "Error: " << directionKey << " must be max or min, not \"" << direction << "\"" << std::endl;
    state->registry()->markRefused(directionKey);
    return false;
  }
  maximise_ = direction == "max";
  try {
    // What starts here is the shell, so a misspelt command line still passes; it shows up as an
    // ended command in the first exchange.
    process_ = std::make_unique<CommandProcess>(command_);
  } catch (const std::system_error& error) {
    state->errors() << "Error: cannot start " << commandKey << " \"" << command_ << "\": " << error.what()
                    << std::endl;
    return false;
  }
  return true;
}

// Copies the settings already checked and starts a second child, so that two threads never mix
// their lines on one socket. A failed start is not caught here: the std::system_error goes to the
// caller.
EvaluateOpP CommandProblem::threadCopy() const {
  auto copy = std::make_shared<CommandProblem>();
  copy->command_ = command_;
  copy->timeout_ = timeout_;
  copy->maximise_ = maximise_;
  copy->process_ = std::make_unique<CommandProcess>(command_);
  return copy;
}

FitnessP CommandProblem::evaluate(const IndividualP& individual) { return evaluateBatch({individual}).front(); }

std::vector<FitnessP> CommandProblem::evaluateBatch(const std::vector<IndividualP>& batch) {
  // Whatever came after the last batch's answers belongs to no individual.
  if (!trimmed(process_->surplus()).empty()) {
    throw std::runtime_error(commandKey + std::string(" answered more lines than it was asked for: \"") +
                             shown(std::string(trimmed(process_->surplus()))) + "\"");
  }
  std::string request;
  for (const IndividualP& individual : batch) {
    request += genomeLine(individual);
    request += '\n';
  }
  // The empty line tells the command that the batch is complete.
  request += '\n';
  std::vector<std::string> answers;
  const CommandProcess::Outcome outcome = process_->exchange(request, batch.size(), timeout_, answers);
  if (outcome == CommandProcess::Outcome::Ended) {
    throw std::runtime_error(failure(batch, answers.size(), process_->endDescription() + " before answering"));
  }
  // The exchange has marked the child as hung, so the destructor of CommandProcess skips the usual
  // second of grace before killing it.
  if (outcome == CommandProcess::Outcome::TimedOut) {
    throw std::runtime_error(
        failure(batch, answers.size(), "gave no answer within " + formatNumber(timeout_) + " s for"));
  }
  std::vector<FitnessP> fitnesses;
  fitnesses.reserve(batch.size());
  // Every line asked for has come by now, so answers and batch have the same length. One bad
  // answer throws and discards the fitnesses of the whole batch.
  for (std::size_t i = 0; i < answers.size(); ++i) {
    double value = 0;
    if (!readNumber(trimmed(answers[i]), value)) {
      throw std::runtime_error(failure(batch, i, "answered \"" + shown(answers[i]) + "\", not a number, for"));
    }
    fitnesses.push_back(problemFitness(maximise_, value));
  }
  return fitnesses;
}

std::string CommandProblem::failure(const std::vector<IndividualP>& batch, std::size_t index,
                                    const std::string& what) const {
  // Positions are shown from 1: index 2 in a batch of 5 reads "individual 3 of 5". The genome is
  // built again from the individual and shortened, which keeps the message on one line.
  return std::string(commandKey) + " \"" + shown(command_) + "\" " + what + " individual " +
         std::to_string(index + 1) + " of " + std::to_string(batch.size()) + " (" + shown(genomeLine(batch[index])) +
         ")";
}

}  // namespace vendil
