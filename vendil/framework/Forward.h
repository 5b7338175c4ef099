#pragma once
/// @file
/// Forward declarations of the framework's classes and the shared-pointer names used everywhere.
#include <memory>

namespace vendil {

class State;
class Registry;
class Logger;
class Randomizer;
class Operator;
class EvaluateOp;
class Fitness;
class Individual;
class Deme;
class Population;
class HallOfFame;
class StatCalc;
class Genotype;
class CrossoverOp;
class MutationOp;
class Crossover;
class Mutation;
class Algorithm;
class SelectionOperator;

using StateP = std::shared_ptr<State>;                          ///< Shared ownership of a State.
using RegistryP = std::shared_ptr<Registry>;                    ///< Shared ownership of a Registry.
using LoggerP = std::shared_ptr<Logger>;                        ///< Shared ownership of a Logger.
using RandomizerP = std::shared_ptr<Randomizer>;                ///< Shared ownership of a Randomizer.
using OperatorP = std::shared_ptr<Operator>;                    ///< Shared ownership of an Operator.
using EvaluateOpP = std::shared_ptr<EvaluateOp>;                ///< Shared ownership of an EvaluateOp.
using FitnessP = std::shared_ptr<Fitness>;                      ///< Shared ownership of a Fitness.
using IndividualP = std::shared_ptr<Individual>;                ///< Shared ownership of an Individual.
using DemeP = std::shared_ptr<Deme>;                            ///< Shared ownership of a Deme.
using PopulationP = std::shared_ptr<Population>;                ///< Shared ownership of a Population.
using HallOfFameP = std::shared_ptr<HallOfFame>;                ///< Shared ownership of a HallOfFame.
using StatCalcP = std::shared_ptr<StatCalc>;                    ///< Shared ownership of a StatCalc.
using GenotypeP = std::shared_ptr<Genotype>;                    ///< Shared ownership of a Genotype.
using CrossoverOpP = std::shared_ptr<CrossoverOp>;              ///< Shared ownership of a CrossoverOp.
using MutationOpP = std::shared_ptr<MutationOp>;                ///< Shared ownership of a MutationOp.
using CrossoverP = std::shared_ptr<Crossover>;                  ///< Shared ownership of a Crossover.
using MutationP = std::shared_ptr<Mutation>;                    ///< Shared ownership of a Mutation.
using AlgorithmP = std::shared_ptr<Algorithm>;                  ///< Shared ownership of an Algorithm.
using SelectionOperatorP = std::shared_ptr<SelectionOperator>;  ///< Shared ownership of a SelectionOperator.

}  // namespace vendil
