/*
 * Turns individuals into Python objects, calls a Python callable on them and turns its answers
 * back into fitness objects. evaluateBatch drives this: while it holds the GIL, scoreEach or
 * scoreBatch builds the genomes, makes the calls and fills an Answers with flat lists of doubles;
 * once the GIL is released, scoreOf makes one fitness from each group of objectives. The genome
 * builders choose the Python form by the genotype's dynamic type. Errors raised by Python and
 * answers of the wrong shape both leave as C++ exceptions, so a batch yields either a full result
 * or none.
 */
#include "PythonFitness.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>
#include <vendil/genotypes/tree/Primitive.h>
#include <vendil/genotypes/tree/Tree.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace py = pybind11;

namespace vendil {
namespace {

using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Keeps the names alone, in the stored order of tree.nodes; nothing else a node holds reaches
// Python.
py::list treeNames(const Tree& tree) {
  py::list names;
  for (const NodeP& node : tree.nodes) {
    names.append(py::str(node->primitive->name));
  }
  return names;
}

// The values a real-valued genotype stands for: Binary's decoded ones, FloatingPoint's own; null for
// the other kinds.
const std::vector<double>* realValues(const Genotype& genotype) {
  // The pointer returned looks into the genotype itself, so it holds only while the genotype lives
  // and its vector is left unchanged.
  if (const auto* binary = dynamic_cast<const Binary*>(&genotype)) {
    return &binary->realValues;
  }
  if (const auto* vector = dynamic_cast<const FloatingPoint*>(&genotype)) {
    return &vector->values;
  }
  return nullptr;
}

// Genotype g of every individual, of the real-valued kind, as rows of a 2-D array. The kind is the
// first individual's, so that each row costs a copy rather than a search through the kinds.
template <typename Kind>
py::object realRows(const std::vector<IndividualP>& batch, std::size_t g, std::vector<double> Kind::*values) {
  const auto rows = static_cast<py::ssize_t>(batch.size());
  // The width comes from the first individual, so the batch must not be empty and every genotype g
  // must have the same kind and length.
  const auto columns =
      static_cast<py::ssize_t>((static_cast<const Kind&>(*(*batch.front())[g]).*values).size());
  py::array_t<double> table({rows, columns});
  double* out = table.mutable_data();
  for (const IndividualP& individual : batch) {
    const std::vector<double>& reals = static_cast<const Kind&>(*(*individual)[g]).*values;
    // std::copy returns the place after the last value written, which is where the next row
    // starts.
    out = std::copy(reals.begin(), reals.end(), out);
  }
  return std::move(table);
}

// Being noreturn lets genotypeGenome and batchOf end on this call without a return value.
[[noreturn]] void noPythonForm(const Genotype& genotype) {
  throw py::type_error("the genotype kind " + genotype.name + " has no Python form");
}

py::object genotypeGenome(const Genotype& genotype) {
  if (const auto* bitString = dynamic_cast<const BitString*>(&genotype)) {
    py::array_t<std::uint8_t> row(static_cast<py::ssize_t>(bitString->bits.size()));
    std::uint8_t* out = row.mutable_data();
    for (const bool bit : bitString->bits) {
      *out++ = bit ? 1 : 0;
    }
    return std::move(row);
  }
  if (const std::vector<double>* reals = realValues(genotype)) {
    // Given no base object, the array copies the values, so Python may keep or change it without
    // touching the genotype.
    return py::array_t<double>(static_cast<py::ssize_t>(reals->size()), reals->data());
  }
  if (const auto* tree = dynamic_cast<const Tree*>(&genotype)) {
    return std::move(treeNames(*tree));
  }
  noPythonForm(genotype);
}

// Genotype g of every individual of the batch: one row each for the fixed-size kinds, else a list.
py::object batchOf(const std::vector<IndividualP>& batch, std::size_t g) {
  // The first individual's kind stands for the whole batch: the rows below are cast to it
  // unchecked, so the batch must be non-empty and of one kind at index g.
  const Genotype& first = *(*batch.front())[g];
  const auto rows = static_cast<py::ssize_t>(batch.size());
  if (const auto* bitString = dynamic_cast<const BitString*>(&first)) {
    const auto columns = static_cast<py::ssize_t>(bitString->bits.size());
    // The table is filled row after row: two individuals of 3 bits take bytes 0 to 2 and 3 to 5.
    py::array_t<std::uint8_t> table({rows, columns});
    std::uint8_t* out = table.mutable_data();
    for (const IndividualP& individual : batch) {
      for (const bool bit : static_cast<const BitString&>(*(*individual)[g]).bits) {
        *out++ = bit ? 1 : 0;
      }
    }
    return std::move(table);
  }
  if (dynamic_cast<const FloatingPoint*>(&first) != nullptr) {
    return realRows(batch, g, &FloatingPoint::values);
  }
  if (dynamic_cast<const Binary*>(&first) != nullptr) {
    return realRows(batch, g, &Binary::realValues);
  }
  if (dynamic_cast<const Tree*>(&first) != nullptr) {
    // Trees may differ in length, which a list can hold and a rectangular array cannot.
    py::list trees;
    for (const IndividualP& individual : batch) {
      trees.append(treeNames(static_cast<const Tree&>(*(*individual)[g])));
    }
    return std::move(trees);
  }
  noPythonForm(first);
}

// One genotype's value alone, several as a tuple in genotype-index order.
template <typename Part>
py::object oneOrTuple(std::size_t count, const Part& part) {
  if (count == 1) {
    return part(0);
  }
  // Two genotypes give (part(0), part(1)); a count of zero gives an empty tuple.
  py::tuple parts(count);
  for (std::size_t g = 0; g < count; ++g) {
    parts[g] = part(g);
  }
  return std::move(parts);
}

// Python's pending signal handlers run here, on the thread that holds the GIL: Ctrl-C while the engine
// works becomes a KeyboardInterrupt at the next call into Python.
void runPendingSignals() {
  // A non-zero result means that a handler raised and Python's error is set; error_already_set
  // takes that error over and carries it through the C++ frames.
  if (PyErr_CheckSignals() != 0) {
    throw py::error_already_set();
  }
}

// A Python value as an error message shows it: its repr, cut short.
std::string shown(py::handle value) {
  const std::string text = py::repr(value);
  // A text of 60 stays whole; one of 61 becomes its first 57 plus three dots, 60 again.
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

double numberOf(py::handle value) {
  const double number = PyFloat_AsDouble(value.ptr());
  // -1.0 is both a valid number and PyFloat_AsDouble's error mark, so only a pending Python error
  // tells them apart; a fitness of -1.0 passes.
  if (number == -1.0 && PyErr_Occurred() != nullptr) {
    throw py::error_already_set();
  }
  return number;
}

// The two parts of a constrained fitness's answer.
std::pair<py::object, py::object> scoreAndViolation(const py::object& answer, const char* fitness,
                                                    const char* form) {
  // A list of two is refused as well. The type is tested first because asking the length of a
  // value that has none, such as a float, would raise a different error.
  if (!py::isinstance<py::tuple>(answer) || py::len(answer) != 2) {
    throw py::type_error(std::string(fitness) + " returned " + shown(answer) + ", not " + form);
  }
  const auto pair = py::reinterpret_borrow<py::tuple>(answer);
  return {pair[0], pair[1]};
}

void checkViolation(double violation) {
  // Written as a negated comparison so that not-a-number is refused too: it would slip through a
  // test for violation < 0.
  if (!(violation >= 0.0)) {
    throw py::value_error("the constrained fitness returned the violation " +
                          std::string(py::repr(py::float_(violation))) +
                          ": a violation is 0 when every constraint is kept, else positive");
  }
}

}  // namespace

py::object genomeOf(const Individual& individual) {
  return oneOrTuple(individual.size(), [&](std::size_t g) { return genotypeGenome(*individual[g]); });
}

py::object genomesOf(const std::vector<IndividualP>& individuals) {
  return oneOrTuple(individuals.front()->size(), [&](std::size_t g) { return batchOf(individuals, g); });
}

PythonFitness::PythonFitness(py::object fitness, PythonScoring scoring)
    : fitness_(std::move(fitness)), scoring_(std::move(scoring)) {}

// The callable is released under the GIL, whichever thread lets the evaluator go.
PythonFitness::~PythonFitness() {
  // The reference must be dropped in this body, while the GIL is held: the member's own destructor
  // runs after gil is gone, and by then finds nothing to release.
  const py::gil_scoped_acquire gil;
  fitness_ = py::object();
}

std::vector<FitnessP> PythonFitness::evaluateBatch(const std::vector<IndividualP>& batch) {
  // Declared outside the GIL's block because it holds plain doubles, which the code after the
  // block reads without the GIL.
  Answers answers;
  {
    const py::gil_scoped_acquire gil;
    runPendingSignals();
    if (scoring_.batched) {
      scoreBatch(batch, answers);
    } else {
      scoreEach(batch, answers);
    }
  }
  const std::size_t count = objectiveCount();
  std::vector<FitnessP> fitness;
  fitness.reserve(answers.objectives.size() / count);
  // With 2 objectives and 6 values, k runs from 0 to 2 and reads from offsets 0, 2 and 4. The
  // number of scores follows the answers, not the batch.
  for (std::size_t k = 0; k * count < answers.objectives.size(); ++k) {
    fitness.push_back(scoreOf(answers.objectives.data() + k * count,
                              answers.violations.empty() ? 0.0 : answers.violations[k]));
  }
  return fitness;
}

FitnessP PythonFitness::scoreOf(const double* objectives, double violation) const {
  FitnessP score;
  // Goals take precedence: maximize is read only when there are none.
  if (!scoring_.goals.empty()) {
    score = std::make_shared<FitnessMulti>(
        std::vector<double>(objectives, objectives + scoring_.goals.size()), scoring_.goals);
  } else {
    // The two pointer types have no common type, so one branch is converted to FitnessP to let the
    // conditional compile.
    score = scoring_.maximize ? FitnessP(std::make_shared<FitnessMax>()) : std::make_shared<FitnessMin>();
    score->value = *objectives;
  }
  score->violation = violation;
  return score;
}

void PythonFitness::scoreEach(const std::vector<IndividualP>& batch, Answers& answers) {
  answers.objectives.reserve(batch.size() * objectiveCount());
  for (const IndividualP& individual : batch) {
    // An exception from one individual's call ends the batch, and the answers gathered so far go
    // with evaluateBatch's local Answers.
    const py::object answer = fitness_(genomeOf(*individual));
    if (scoring_.constrained) {
      const auto [score, violation] =
          scoreAndViolation(answer, "the constrained fitness", "(objectives, violation)");
      readObjectives(score, answers.objectives);
      answers.violations.push_back(numberOf(violation));
      checkViolation(answers.violations.back());
    } else {
      readObjectives(answer, answers.objectives);
    }
  }
}

void PythonFitness::readObjectives(py::handle answer, std::vector<double>& objectives) const {
  if (scoring_.goals.empty()) {
    objectives.push_back(numberOf(answer));
    return;
  }
  const std::size_t count = scoring_.goals.size();
  // A tuple or a list, the usual answers, are read without a NumPy array in between.
  if (PyTuple_Check(answer.ptr()) != 0 || PyList_Check(answer.ptr()) != 0) {
    const auto sequence = py::reinterpret_borrow<py::sequence>(answer);
    // A tuple or list of the wrong length is not tried as an array; it goes straight to the error
    // at the end.
    if (py::len(sequence) == count) {
      for (const py::handle value : sequence) {
        objectives.push_back(numberOf(value));
      }
      return;
    }
  } else if (const Reals values = Reals::ensure(answer);
             values && values.ndim() == 1 && static_cast<std::size_t>(values.size()) == count) {
    // Reals has already converted the values to contiguous doubles, so they can be read as one
    // plain run.
    objectives.insert(objectives.end(), values.data(), values.data() + count);
    return;
  }
  // With two goals, [1.0] ends here for its length and a bare 1.0 because it converts to an array
  // of no dimensions.
  throw py::value_error("the fitness returned " + shown(answer) + ", not a sequence of " +
                        std::to_string(count) + " numbers, one per objective");
}

void PythonFitness::scoreBatch(const std::vector<IndividualP>& batch, Answers& answers) {
  const py::object answer = fitness_(genomesOf(batch));
  // Without constraints the whole answer is the scores; otherwise the tuple's first part replaces
  // it below.
  py::object scores = answer;
  if (scoring_.constrained) {
    py::object violationsPart;
    std::tie(scores, violationsPart) =
        scoreAndViolation(answer, "the constrained batched fitness", "(objectives, violations)");
    const Reals violations = Reals::ensure(violationsPart);
    if (!violations || violations.ndim() != 1) {
      throw py::type_error("the constrained batched fitness returned the violations " +
                           shown(violationsPart) + ", not a sequence of numbers");
    }
    answers.violations.assign(violations.data(), violations.data() + violations.size());
    for (const double violation : answers.violations) {
      checkViolation(violation);
    }
  }
  const std::size_t count = objectiveCount();
  // Goals ask for two dimensions even when there is just one: 5 individuals then need the shape
  // (5, 1), not (5,).
  const py::ssize_t dimensions = scoring_.goals.empty() ? 1 : 2;
  // The conversion also puts the values in row order, which evaluateBatch's k * count offsets rely
  // on; if it fails, values is empty and the errors below apply.
  const Reals values = Reals::ensure(scores);
  if (values && values.ndim() == dimensions &&
      (dimensions == 1 || values.shape(1) == static_cast<py::ssize_t>(count))) {
    // A count of rows that does not match the batch is the engine's to name.
    answers.objectives.assign(values.data(), values.data() + values.size());
    // Keeps violations[k] in evaluateBatch paired with score k: 4 rows of 3 objectives are 12
    // values, so 4 violations pass and 3 are refused.
    if (scoring_.constrained && answers.violations.size() * count != answers.objectives.size()) {
      throw py::value_error("the constrained batched fitness returned " +
                            std::to_string(answers.violations.size()) + " violations for " +
                            std::to_string(answers.objectives.size() / count) + " scores");
    }
    return;
  }
  const std::string wanted = dimensions == 1
                                 ? "one number per individual"
                                 : "one row of " + std::to_string(count) + " objectives per individual";
  // An array is described by its shape, which is what did not fit; other answers are shown by
  // their repr.
  if (py::isinstance<py::array>(scores)) {
    throw py::type_error("the batched fitness returned an array of shape " +
                         std::string(py::str(scores.attr("shape"))) + ", not " + wanted);
  }
  throw py::type_error("the batched fitness returned " + shown(scores) + ", not " +
                       (dimensions == 1 ? "a sequence of numbers" : wanted));
}

}  // namespace vendil
