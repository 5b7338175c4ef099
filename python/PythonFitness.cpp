#include "PythonFitness.h"

#include <pybind11/numpy.h>

#include <memory>
#include <string>

#include <vendil/genotypes/binary/Binary.h>
#include <vendil/genotypes/bitstring/BitString.h>
#include <vendil/genotypes/tree/Primitive.h>
#include <vendil/genotypes/tree/Tree.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

namespace py = pybind11;

namespace vendil {
namespace {

py::list treeNames(const Tree& tree) {
  py::list names;
  for (const NodeP& node : tree.nodes) {
    names.append(py::str(node->primitive->name));
  }
  return names;
}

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
  if (const auto* binary = dynamic_cast<const Binary*>(&genotype)) {
    return py::array_t<double>(static_cast<py::ssize_t>(binary->realValues.size()),
                               binary->realValues.data());
  }
  if (const auto* tree = dynamic_cast<const Tree*>(&genotype)) {
    return std::move(treeNames(*tree));
  }
  noPythonForm(genotype);
}

// Genotype g of every individual of the batch: one row each for the fixed-size kinds, else a list.
py::object batchOf(const std::vector<IndividualP>& batch, std::size_t g) {
  const Genotype& first = *(*batch.front())[g];
  const auto rows = static_cast<py::ssize_t>(batch.size());
  if (const auto* bitString = dynamic_cast<const BitString*>(&first)) {
    const auto columns = static_cast<py::ssize_t>(bitString->bits.size());
    py::array_t<std::uint8_t> table({rows, columns});
    std::uint8_t* out = table.mutable_data();
    for (const IndividualP& individual : batch) {
      for (const bool bit : static_cast<const BitString&>(*(*individual)[g]).bits) {
        *out++ = bit ? 1 : 0;
      }
    }
    return std::move(table);
  }
  if (const auto* binary = dynamic_cast<const Binary*>(&first)) {
    const auto columns = static_cast<py::ssize_t>(binary->realValues.size());
    py::array_t<double> table({rows, columns});
    double* out = table.mutable_data();
    for (const IndividualP& individual : batch) {
      for (const double value : static_cast<const Binary&>(*(*individual)[g]).realValues) {
        *out++ = value;
      }
    }
    return std::move(table);
  }
  if (dynamic_cast<const Tree*>(&first) != nullptr) {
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
  py::tuple parts(count);
  for (std::size_t g = 0; g < count; ++g) {
    parts[g] = part(g);
  }
  return std::move(parts);
}

// Python's pending signal handlers run here, on the thread that holds the GIL: Ctrl-C while the engine
// works becomes a KeyboardInterrupt at the next call into Python.
void runPendingSignals() {
  if (PyErr_CheckSignals() != 0) {
    throw py::error_already_set();
  }
}

}  // namespace

py::object genomeOf(const Individual& individual) {
  return oneOrTuple(individual.size(), [&](std::size_t g) { return genotypeGenome(*individual[g]); });
}

PythonFitness::PythonFitness(py::object fitness, bool maximize, bool batched)
    : fitness_(std::move(fitness)), maximize_(maximize), batched_(batched) {}

// The callable is released under the GIL, whichever thread lets the evaluator go.
PythonFitness::~PythonFitness() {
  const py::gil_scoped_acquire gil;
  fitness_ = py::object();
}

std::vector<FitnessP> PythonFitness::evaluateBatch(const std::vector<IndividualP>& batch) {
  std::vector<double> values;
  {
    const py::gil_scoped_acquire gil;
    runPendingSignals();
    values = batched_ ? scoreBatch(batch) : scoreEach(batch);
  }
  std::vector<FitnessP> fitness;
  fitness.reserve(values.size());
  for (const double value : values) {
    FitnessP one = maximize_ ? FitnessP(std::make_shared<FitnessMax>()) : std::make_shared<FitnessMin>();
    one->value = value;
    fitness.push_back(std::move(one));
  }
  return fitness;
}

std::vector<double> PythonFitness::scoreEach(const std::vector<IndividualP>& batch) {
  std::vector<double> values;
  values.reserve(batch.size());
  for (const IndividualP& individual : batch) {
    const py::object value = fitness_(genomeOf(*individual));
    const double number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred() != nullptr) {
      throw py::error_already_set();
    }
    values.push_back(number);
  }
  return values;
}

std::vector<double> PythonFitness::scoreBatch(const std::vector<IndividualP>& batch) {
  const py::object genomes =
      oneOrTuple(batch.front()->size(), [&](std::size_t g) { return batchOf(batch, g); });
  const py::object answer = fitness_(genomes);
  const auto values = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(answer);
  if (values && values.ndim() == 1) {
    // A count that does not match is the engine's to name.
    return std::vector<double>(values.data(), values.data() + values.size());
  }
  if (py::isinstance<py::array>(answer)) {
    throw py::type_error("the batched fitness returned an array of shape " +
                         std::string(py::str(answer.attr("shape"))) + ", not one number per individual");
  }
  const std::string shown = py::repr(answer);
  throw py::type_error("the batched fitness returned " +
                       (shown.size() > 60 ? shown.substr(0, 57) + "..." : shown) +
                       ", not a sequence of numbers");
}

}  // namespace vendil
