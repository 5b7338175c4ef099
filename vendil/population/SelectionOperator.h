#pragma once
/// @file
/// Operators that pick one individual out of a non-empty list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vendil/framework/Forward.h>

namespace vendil {

/// Chooses one individual of a pool.
class SelectionOperator {
 public:
  virtual ~SelectionOperator() = default;
  /// Keeps what the choice needs from the context; false when it cannot choose.
  virtual bool initialize(const StateP& context) = 0;
  /// One individual of the pool, which must not be empty.
  virtual IndividualP select(const std::vector<IndividualP>& pool) = 0;

  State* state = nullptr;  ///< set by initialize; not owned (the context owns the algorithm)
};

/// Uniformly at random, from the source the context had at initialize.
class SelRandomOp : public SelectionOperator {
 public:
  bool initialize(const StateP& context) override;
  IndividualP select(const std::vector<IndividualP>& pool) override;

  /// The source the choices draw from.
  RandomizerP randomizer;
};

/// The best fitness; among equals the one at the highest position.
class SelBestOp : public SelectionOperator {
 public:
  bool initialize(const StateP& context) override;
  IndividualP select(const std::vector<IndividualP>& pool) override;
};

/// The worst fitness; among equals the one at the lowest position.
class SelWorstOp : public SelectionOperator {
 public:
  bool initialize(const StateP& context) override;
  IndividualP select(const std::vector<IndividualP>& pool) override;
};

/// A roulette wheel whose weights run linearly from 1 (worst) to selectionPressure (best).
class SelFitnessProportionalOp : public SelectionOperator {
 public:
  bool initialize(const StateP& context) override;
  IndividualP select(const std::vector<IndividualP>& pool) override;
  /// Accepts only a pressure above 1.
  bool setSelectionPressure(double pressure);
  /// Builds the wheel once and spins it count times.
  std::vector<IndividualP> selectSeveral(const std::vector<IndividualP>& pool, std::uint32_t count);
  /// selectSeveral into a list of the caller's, emptied first, whose storage is reused from call to call.
  void selectSeveral(const std::vector<IndividualP>& pool, std::uint32_t count, std::vector<IndividualP>& chosen);

  /// The best individual's weight; the worst one's is 1.
  double selectionPressure = 2.0;

 private:
  void buildWheel(const std::vector<IndividualP>& pool);
  std::size_t spin() const;

  std::vector<double> cumulative_;  ///< reused from wheel to wheel
  bool allEqual_ = false;
  bool ascending_ = true;  ///< no sum below the one before it: a spin may search instead of scan
};

}  // namespace vendil
