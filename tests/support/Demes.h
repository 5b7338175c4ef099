#pragma once
// Individuals and demes built by hand from fitness values, each holding one test genotype.
#include <cstdint>
#include <initializer_list>
#include <memory>

#include <vendil/population/Deme.h>
#include <vendil/population/Fitness.h>
#include <vendil/population/Individual.h>

#include "support/Counter.h"

namespace testsupport {

template <typename F>
vendil::FitnessP fitnessOf(double value) {
  auto fitness = std::make_shared<F>();
  fitness->value = value;
  return fitness;
}

// An individual with one counter and an evaluated fitness.
template <typename F = vendil::FitnessMax>
vendil::IndividualP individualOf(double value, int counter = 0) {
  auto individual = std::make_shared<vendil::Individual>();
  individual->push_back(std::make_shared<Counter>(counter));
  individual->fitness = fitnessOf<F>(value);
  return individual;
}

// A deme of individuals with these fitness values; each counter equals its value.
template <typename F = vendil::FitnessMax>
vendil::DemeP demeOf(std::initializer_list<double> values) {
  auto deme = std::make_shared<vendil::Deme>();
  for (double value : values) {
    deme->push_back(individualOf<F>(value, static_cast<int>(value)));
    deme->back()->index = static_cast<std::uint32_t>(deme->size() - 1);
  }
  deme->nominalSize = static_cast<std::uint32_t>(deme->size());
  return deme;
}

}  // namespace testsupport
