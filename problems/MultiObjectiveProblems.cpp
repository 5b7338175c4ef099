#include "problems/MultiObjectiveProblems.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include <vendil/framework/Format.h>
#include <vendil/framework/Registry.h>
#include <vendil/framework/State.h>
#include <vendil/genotypes/floatingpoint/FloatingPoint.h>
#include <vendil/population/FitnessMulti.h>
#include <vendil/population/Deme.h>
#include <vendil/population/Individual.h>
#include <vendil/population/Population.h>

namespace vendil {
namespace {

const double pi = std::acos(-1.0);
const char* const objectivesKey = "dtlz.objectives";

const char* const realVector = "FloatingPoint";

const std::vector<double>& variablesOf(const Individual& individual) {
  return static_cast<const FloatingPoint&>(*individual.front()).values;
}

// Where a problem's variables are defined: the first variable, and every other one.
struct Domain {
  double firstLow, firstHigh;
  double otherLow, otherHigh;
};

constexpr Domain unitCube{0, 1, 0, 1};

FitnessP minimised(std::vector<double> objectives, double violation = 0.0) {
  std::vector<FitnessMulti::Goal> goals(objectives.size(), FitnessMulti::Goal::Minimise);
  auto fitness = std::make_shared<FitnessMulti>(std::move(objectives), std::move(goals));
  fitness->violation = violation;
  return fitness;
}

// The sum of the variables after the first.
double tailSum(const std::vector<double>& x) {
  double sum = 0.0;
  for (std::size_t i = 1; i < x.size(); ++i) sum += x[i];
  return sum;
}

// The ZDT problems share f1 = x1 and f2 = g * h(f1 / g), g depending on the other variables.
double linearG(const std::vector<double>& x) { return 1.0 + 9.0 * tailSum(x) / static_cast<double>(x.size() - 1); }

// A problem whose objectives depend on the variables alone; it needs at least `least` of them, each
// within its domain.
class FormulaProblem : public Problem {
 public:
  using Formula = std::vector<double> (*)(const std::vector<double>&);
  FormulaProblem(Formula formula, std::size_t least, Domain domain = unitCube)
      : formula_(formula), least_(least), domain_(domain) {}
  std::string genotypeKind() const override { return realVector; }
  bool initialize(const StateP& state) override { return variablesFit(state, least_); }
  FitnessP evaluate(const IndividualP& individual) override { return minimised(formula_(variablesOf(*individual))); }

 protected:
  // The population is built before the evaluator starts, so its first individual shows the vectors.
  bool variablesFit(const StateP& state, std::size_t least) const {
    const auto& genotype = static_cast<const FloatingPoint&>(*state->population()->front()->front()->front());
    const std::string problem = state->registry()->get<std::string>("problem");
    const std::size_t count = genotype.values.size();
    if (count < least) {
      state->errors() << "Error: problem \"" << problem << "\" needs at least " << least << " variables, not "
                      << count << std::endl;
      return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const double low = i == 0 ? domain_.firstLow : domain_.otherLow;
      const double high = i == 0 ? domain_.firstHigh : domain_.otherHigh;
      if (genotype.settings->lower[i] < low || genotype.settings->upper[i] > high) {
        state->errors() << "Error: problem \"" << problem << "\" needs variable " << i + 1 << " within ["
                        << formatNumber(low) << ", " << formatNumber(high) << "], not ["
                        << formatNumber(genotype.settings->lower[i]) << ", "
                        << formatNumber(genotype.settings->upper[i]) << "]" << std::endl;
        return false;
      }
    }
    return true;
  }

 private:
  Formula formula_;
  std::size_t least_;
  Domain domain_;
};

// DTLZ1 and DTLZ2 take their number of objectives from "dtlz.objectives".
class DtlzProblem : public FormulaProblem {
 public:
  using Formula = std::vector<double> (*)(const std::vector<double>&, std::uint32_t);
  explicit DtlzProblem(Formula formula) : FormulaProblem(nullptr, 0), formula_(formula) {}
  void declareParameters(const StateP& state) override { state->registry()->declare(objectivesKey, std::uint32_t{3}); }
  bool initialize(const StateP& state) override {
    objectives_ = state->registry()->get<std::uint32_t>(objectivesKey);
    if (objectives_ < 2) {
      state->errors() << "Error: " << objectivesKey << " must be at least 2, not " << objectives_ << std::endl;
      state->registry()->markRefused(objectivesKey);
      return false;
    }
    return variablesFit(state, objectives_);
  }
  FitnessP evaluate(const IndividualP& individual) override {
    return minimised(formula_(variablesOf(*individual), objectives_));
  }

 private:
  Formula formula_;
  std::uint32_t objectives_ = 3;
};

class ConstrainedProblem : public FormulaProblem {
 public:
  ConstrainedProblem() : FormulaProblem(constr, 2, Domain{0.1, 1, 0, 5}) {}
  FitnessP evaluate(const IndividualP& individual) override {
    const std::vector<double>& x = variablesOf(*individual);
    return minimised(constr(x), constrViolation(x));
  }
};

}  // namespace

// Front: f2 = 1 - sqrt(f1), f1 in [0, 1], where every variable after the first is 0.
std::vector<double> zdt1(const std::vector<double>& x) {
  const double g = linearG(x);
  return {x[0], g * (1.0 - std::sqrt(x[0] / g))};
}

// Front: f2 = 1 - f1^2, f1 in [0, 1], where every variable after the first is 0.
std::vector<double> zdt2(const std::vector<double>& x) {
  const double g = linearG(x);
  return {x[0], g * (1.0 - (x[0] / g) * (x[0] / g))};
}

// Front: f2 = 1 - sqrt(f1) - f1 sin(10 pi f1) in five pieces, where every variable after the first is 0.
std::vector<double> zdt3(const std::vector<double>& x) {
  const double g = linearG(x);
  const double ratio = x[0] / g;
  return {x[0], g * (1.0 - std::sqrt(ratio) - ratio * std::sin(10.0 * pi * x[0]))};
}

// Variables after the first in [-5, 5]; 21^(n-1) local fronts. Front: that of zdt1, where every
// variable after the first is 0.
std::vector<double> zdt4(const std::vector<double>& x) {
  double g = 1.0 + 10.0 * static_cast<double>(x.size() - 1);
  for (std::size_t i = 1; i < x.size(); ++i) g += x[i] * x[i] - 10.0 * std::cos(4.0 * pi * x[i]);
  return {x[0], g * (1.0 - std::sqrt(x[0] / g))};
}

// Front: f2 = 1 - f1^2, f1 in [0.2807753191, 1], thinning towards f1 = 1, where every variable after
// the first is 0.
std::vector<double> zdt6(const std::vector<double>& x) {
  const double f1 = 1.0 - std::exp(-4.0 * x[0]) * std::pow(std::sin(6.0 * pi * x[0]), 6);
  const double g = 1.0 + 9.0 * std::pow(tailSum(x) / static_cast<double>(x.size() - 1), 0.25);
  return {f1, g * (1.0 - (f1 / g) * (f1 / g))};
}

namespace {

// The last variables, from the one after the first objectives - 1, are the distance ones.
double distanceSum(const std::vector<double>& x, std::uint32_t objectives, bool multimodal) {
  double g = 0.0;
  for (std::size_t i = objectives - 1; i < x.size(); ++i) {
    const double d = x[i] - 0.5;
    g += multimodal ? d * d - std::cos(20.0 * pi * d) : d * d;
  }
  return multimodal ? 100.0 * (static_cast<double>(x.size() - objectives + 1) + g) : g;
}

}  // namespace

// Front: the simplex where the objectives sum to 0.5, reached where every distance variable is 0.5;
// 11^k - 1 local fronts.
std::vector<double> dtlz1(const std::vector<double>& x, std::uint32_t objectives) {
  const double scale = 0.5 * (1.0 + distanceSum(x, objectives, true));
  std::vector<double> f(objectives, scale);
  for (std::uint32_t m = 0; m < objectives; ++m) {
    const std::uint32_t products = objectives - 1 - m;
    for (std::uint32_t j = 0; j < products; ++j) f[m] *= x[j];
    if (m > 0) f[m] *= 1.0 - x[products];
  }
  return f;
}

// Front: the sphere's positive part where the squares of the objectives sum to 1, reached where every
// distance variable is 0.5.
std::vector<double> dtlz2(const std::vector<double>& x, std::uint32_t objectives) {
  const double scale = 1.0 + distanceSum(x, objectives, false);
  std::vector<double> f(objectives, scale);
  for (std::uint32_t m = 0; m < objectives; ++m) {
    const std::uint32_t products = objectives - 1 - m;
    for (std::uint32_t j = 0; j < products; ++j) f[m] *= std::cos(x[j] * pi / 2.0);
    if (m > 0) f[m] *= std::sin(x[products] * pi / 2.0);
  }
  return f;
}

// x1 in [0.1, 1], x2 in [0, 5]; keeps x2 + 9 x1 >= 6 and 9 x1 - x2 >= 1. Front: f2 = (7 - 9 f1) / f1
// for f1 in [7/18, 2/3], then f2 = 1 / f1 for f1 in [2/3, 1].
std::vector<double> constr(const std::vector<double>& x) { return {x[0], (1.0 + x[1]) / x[0]}; }

double constrViolation(const std::vector<double>& x) {
  return std::max(0.0, 6.0 - x[1] - 9.0 * x[0]) + std::max(0.0, 1.0 + x[1] - 9.0 * x[0]);
}

void addMultiObjectiveProblems(KindTable<Problem>& table) {
  table.add("zdt1", [] { return std::make_shared<FormulaProblem>(zdt1, 2); });
  table.add("zdt2", [] { return std::make_shared<FormulaProblem>(zdt2, 2); });
  table.add("zdt3", [] { return std::make_shared<FormulaProblem>(zdt3, 2); });
  table.add("zdt4", [] { return std::make_shared<FormulaProblem>(zdt4, 2, Domain{0, 1, -5, 5}); });
  table.add("zdt6", [] { return std::make_shared<FormulaProblem>(zdt6, 2); });
  table.add("dtlz1", [] { return std::make_shared<DtlzProblem>(dtlz1); });
  table.add("dtlz2", [] { return std::make_shared<DtlzProblem>(dtlz2); });
  table.add("constr", [] { return std::make_shared<ConstrainedProblem>(); });
}

}  // namespace vendil
