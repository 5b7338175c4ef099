#!/usr/bin/env python3
"""Evaluations per second of a fitness written in Python: Vendil's module against DEAP, side by side.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_vs_deap.py [--rounds N]

Two problems, each with population 100 for 300 generations of the same generational algorithm
(Vendil's GenerationalGA without elitism, DEAP's eaSimple): a tournament of 3 picks each parent,
pairs are crossed with probability 0.5 and each child is mutated with probability 0.2. OneMax on
100 bits (one-point crossover, each bit flipped with probability 1/100), and the sphere function on
10 reals in -5 ... 5 (BLX-0.5 crossover, Gaussian steps of 0.5 on each real with probability 1/10;
Vendil's FloatingPoint genotype, DEAP's list of floats). Each framework runs its natural
per-individual fitness (a NumPy genome for Vendil, a list for DEAP), and Vendil also a batched NumPy
fitness that scores a generation in one call. A last run gives Vendil a batched fitness that computes
nothing: the engine's own ceiling. The best fitness each run reached is printed beside its rates.

The rounds alternate the runs, so that a change in the machine's load falls on all of them; the
median of the rounds is reported, with the ratios to DEAP and the load average. Rates are given
by the process's CPU time (each run is single-threaded, so on an idle machine it is the wall
time) and by the wall time, which a shared machine's load inflates.
"""
import argparse
import os
import random
import statistics
import time

import numpy as np
import vendil
from deap import algorithms, base, creator, tools

POPULATION = 100
GENERATIONS = 300
BITS = 100
REALS = 10


def onemax_each(genome):
    return float(genome.sum())


def onemax_batch(batch):
    return batch.sum(axis=1, dtype=np.float64)


def sphere_each(genome):
    return float(np.dot(genome, genome))


def sphere_batch(batch):
    return np.einsum("ij,ij->i", batch, batch)


def nothing_batch(batch):
    return np.zeros(len(batch))


PROBLEMS = {
    "onemax": {
        "config": {"BitString.size": BITS, "crossover.operators": "onepoint:0.5", "mutation.operators": "bitflip"},
        "maximize": True, "each": onemax_each, "batch": onemax_batch,
        "deap_fitness": lambda individual: (sum(individual),),
    },
    "sphere": {
        "config": {"FloatingPoint.dimension": REALS, "FloatingPoint.lbound": -5, "FloatingPoint.ubound": 5,
                   "FloatingPoint.sigma": 0.05, "crossover.operators": "blx:0.5", "mutation.operators": "gaussian"},
        "maximize": False, "each": sphere_each, "batch": sphere_batch,
        "deap_fitness": lambda individual: (sum(x * x for x in individual),),
    },
}


class Clocks:
    """The CPU and wall seconds of a block: rates(count) gives count per second by each."""

    def __enter__(self):
        self.cpu, self.wall = time.process_time(), time.perf_counter()
        return self

    def __exit__(self, *unused):
        self.cpu, self.wall = time.process_time() - self.cpu, time.perf_counter() - self.wall

    def rates(self, count):
        return count / self.cpu, count / self.wall


def vendil_rates(problem, fitness, batched, seed):
    config = {"GenerationalGA.tsize": 3, "GenerationalGA.elitism": 0, "mutation.indprob": 0.2,
              "population.size": POPULATION, "term.maxgen": GENERATIONS, **problem["config"]}
    with Clocks() as clocks:
        result = vendil.evolve(fitness, config, maximize=problem["maximize"], batched=batched, seed=seed)
    return (*clocks.rates(result.evaluations), result.best.fitness)


def deap_toolbox(name, problem):
    weight = 1.0 if problem["maximize"] else -1.0
    fitness_class, individual_class = f"Fitness_{name}", f"Individual_{name}"
    if not hasattr(creator, individual_class):
        creator.create(fitness_class, base.Fitness, weights=(weight,))
        creator.create(individual_class, list, fitness=getattr(creator, fitness_class))
    toolbox = base.Toolbox()
    if name == "onemax":
        toolbox.register("gene", random.randint, 0, 1)
        toolbox.register("individual", tools.initRepeat, getattr(creator, individual_class), toolbox.gene, BITS)
        toolbox.register("mutate", tools.mutFlipBit, indpb=1.0 / BITS)
        toolbox.register("mate", tools.cxOnePoint)
    else:
        toolbox.register("gene", random.uniform, -5, 5)
        toolbox.register("individual", tools.initRepeat, getattr(creator, individual_class), toolbox.gene, REALS)
        toolbox.register("mutate", tools.mutGaussian, mu=0.0, sigma=0.5, indpb=1.0 / REALS)
        toolbox.register("mate", tools.cxBlend, alpha=0.5)
    toolbox.register("population", tools.initRepeat, list, toolbox.individual)
    toolbox.register("select", tools.selTournament, tournsize=3)
    return toolbox


def deap_rates(name, problem, seed):
    random.seed(seed)
    toolbox = deap_toolbox(name, problem)
    evaluations = 0

    def counted(individual):
        nonlocal evaluations
        evaluations += 1
        return problem["deap_fitness"](individual)

    toolbox.register("evaluate", counted)
    population = toolbox.population(n=POPULATION)
    best = tools.HallOfFame(1)
    with Clocks() as clocks:
        algorithms.eaSimple(population, toolbox, cxpb=0.5, mutpb=0.2, ngen=GENERATIONS, halloffame=best,
                            verbose=False)
    return (*clocks.rates(evaluations), best[0].fitness.values[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5, help="alternated rounds (default 5)")
    rounds = parser.parse_args().rounds
    runs = [("DEAP, per individual", "", lambda name, problem, seed: deap_rates(name, problem, seed)),
            ("Vendil, per individual", "5", lambda name, problem, seed: vendil_rates(problem, problem["each"], False, seed)),
            ("Vendil, batched NumPy", "30", lambda name, problem, seed: vendil_rates(problem, problem["batch"], True, seed)),
            ("Vendil, batched, no work", "", lambda name, problem, seed: vendil_rates(problem, nothing_batch, True, seed))]
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    for name, problem in PROBLEMS.items():
        rates = [[] for _ in runs]
        for seed in range(1, rounds + 1):
            for k, (_, _, measure) in enumerate(runs):
                rates[k].append(measure(name, problem, seed))
        medians = [[statistics.median(r[k] for r in run) for k in range(3)] for run in rates]
        print(f"\n{name}: evaluations per second, median of {rounds} rounds   by CPU time (x DEAP)   "
              "by wall time (x DEAP)   median best fitness")
        for (label, target, _), (cpu, wall, best) in zip(runs, medians):
            aim = f"target {target} x" if target else ""
            print(f"  {label:26} {cpu:10.0f} ({cpu / medians[0][0]:5.1f})   {wall:10.0f} ({wall / medians[0][1]:5.1f})"
                  f"   {best:10.4g}   {aim}")
    print("\nload average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
