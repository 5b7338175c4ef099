#pragma once
// The runner's problems of several objectives, all minimised, on real vectors: the ZDT and DTLZ
// suites and one constrained problem. Each one's known front is given beside it.
#include <cstdint>
#include <vector>

#include "problems/ProblemEval.h"

namespace vendil {

// Adds zdt1, zdt2, zdt3, zdt4, zdt6, dtlz1, dtlz2 and constr to the table, in that order.
void addMultiObjectiveProblems(KindTable<Problem>& table);

// The objectives of each problem for one vector of variables, as its problem scores them; the
// violation of the constrained one. Tests reach the formulas through these.
std::vector<double> zdt1(const std::vector<double>& x);
std::vector<double> zdt2(const std::vector<double>& x);
std::vector<double> zdt3(const std::vector<double>& x);
std::vector<double> zdt4(const std::vector<double>& x);
std::vector<double> zdt6(const std::vector<double>& x);
std::vector<double> dtlz1(const std::vector<double>& x, std::uint32_t objectives);
std::vector<double> dtlz2(const std::vector<double>& x, std::uint32_t objectives);
std::vector<double> constr(const std::vector<double>& x);
double constrViolation(const std::vector<double>& x);

}  // namespace vendil
