#pragma once
// Forward declarations of the framework's classes and the shared-pointer names used everywhere.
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

using StateP = std::shared_ptr<State>;
using RegistryP = std::shared_ptr<Registry>;
using LoggerP = std::shared_ptr<Logger>;
using RandomizerP = std::shared_ptr<Randomizer>;
using OperatorP = std::shared_ptr<Operator>;
using EvaluateOpP = std::shared_ptr<EvaluateOp>;
using FitnessP = std::shared_ptr<Fitness>;
using IndividualP = std::shared_ptr<Individual>;
using DemeP = std::shared_ptr<Deme>;
using PopulationP = std::shared_ptr<Population>;
using HallOfFameP = std::shared_ptr<HallOfFame>;
using StatCalcP = std::shared_ptr<StatCalc>;
using GenotypeP = std::shared_ptr<Genotype>;
using CrossoverOpP = std::shared_ptr<CrossoverOp>;
using MutationOpP = std::shared_ptr<MutationOp>;
using CrossoverP = std::shared_ptr<Crossover>;
using MutationP = std::shared_ptr<Mutation>;
using AlgorithmP = std::shared_ptr<Algorithm>;
using SelectionOperatorP = std::shared_ptr<SelectionOperator>;

}  // namespace vendil
