#!/usr/bin/python3
"""NSGA-II benchmark: ZDT1 and ZDT2 with 30 variables, population 100, 250 generations, SBX
(eta 15) at 0.9 and polynomial mutation (eta 20) at 1/30 per variable, over seeds 1 to 10. Prints
the median hypervolume of the final population's front against (1, 1) (the true fronts measure
2/3 and 1/3), and the evaluations per second of vendil's NSGA2 beside DEAP's NSGA-II on the same
settings, with the load average.

    bench/nsga2.py BUILD_BIN_DIR [--seeds N]

vendil's figures come from its statistics file: the last record's hypervolume of the deme's front,
and its evaluations over its seconds (the run's own clock, start-up and output included). DEAP's
run is timed around its generation loop and counts every evaluation it makes.
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "examples", "zdt1.xml")
VARIABLES = 30
POPULATION = 100
GENERATIONS = 250
TARGETS = {"zdt1": 0.655, "zdt2": 0.322}


def vendil_run(binary, problem, seed, folder):
    stats = os.path.join(folder, f"{problem}-{seed}.jsonl")
    subprocess.run([binary, EXAMPLE, "--quiet", "--stats", stats, "--seed", str(seed),
                    "--set", f"problem={problem}", "--set", f"term.maxgen={GENERATIONS}",
                    "--set", f"population.size={POPULATION}", "--set", f"FloatingPoint.dimension={VARIABLES}"],
                   check=True, capture_output=True, text=True)
    with open(stats) as lines:
        last = json.loads(lines.readlines()[-1])
    return last["hypervolume"], last["evaluations"] / last["seconds"]


def zdt(x, square):
    g = 1.0 + 9.0 * sum(x[1:]) / (len(x) - 1)
    ratio = x[0] / g
    return x[0], g * (1.0 - (ratio * ratio if square else ratio ** 0.5))


def deap_run(seed):
    """DEAP's NSGA-II as its users write it; returns evaluations per second."""
    from deap import base, creator, tools

    if not hasattr(creator, "FitnessZdt"):
        creator.create("FitnessZdt", base.Fitness, weights=(-1.0, -1.0))
        creator.create("Vector", list, fitness=creator.FitnessZdt)
    random.seed(seed)
    toolbox = base.Toolbox()
    toolbox.register("individual", tools.initRepeat, creator.Vector, random.random, VARIABLES)
    toolbox.register("population", tools.initRepeat, list, toolbox.individual)
    toolbox.register("evaluate", lambda x: zdt(x, False))
    toolbox.register("mate", tools.cxSimulatedBinaryBounded, low=0.0, up=1.0, eta=15.0)
    toolbox.register("mutate", tools.mutPolynomialBounded, low=0.0, up=1.0, eta=20.0, indpb=1.0 / VARIABLES)
    evaluations = 0
    start = time.perf_counter()
    population = toolbox.population(n=POPULATION)
    for individual in population:
        individual.fitness.values = toolbox.evaluate(individual)
    evaluations += len(population)
    population = tools.selNSGA2(population, POPULATION)
    for _ in range(GENERATIONS):
        offspring = [toolbox.clone(i) for i in tools.selTournamentDCD(population, POPULATION)]
        for first, second in zip(offspring[::2], offspring[1::2]):
            if random.random() <= 0.9:
                toolbox.mate(first, second)
            toolbox.mutate(first)
            toolbox.mutate(second)
            del first.fitness.values, second.fitness.values
        for individual in offspring:
            individual.fitness.values = toolbox.evaluate(individual)
        evaluations += len(offspring)
        population = tools.selNSGA2(population + offspring, POPULATION)
    return evaluations / (time.perf_counter() - start)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin")
    parser.add_argument("--seeds", type=int, default=10)
    args = parser.parse_args()
    binary = os.path.join(args.bin, "vendil")
    seeds = range(1, args.seeds + 1)
    load = os.getloadavg()
    speeds = []
    with tempfile.TemporaryDirectory() as folder:
        for problem, target in TARGETS.items():
            runs = [vendil_run(binary, problem, seed, folder) for seed in seeds]
            volumes = [volume for volume, _ in runs]
            if problem == "zdt1":
                speeds = [speed for _, speed in runs]
            median = statistics.median(volumes)
            print(f"{problem}: median hypervolume {median:.4f} (min {min(volumes):.4f}, max {max(volumes):.4f}),"
                  f" target {target}: {'met' if median >= target else 'NOT met'}")
    deap = [deap_run(seed) for seed in seeds]
    vendil_speed = statistics.median(speeds)
    deap_speed = statistics.median(deap)
    print(f"zdt1 evaluations per second: vendil {vendil_speed:.0f}, DEAP {deap_speed:.0f},"
          f" ratio {vendil_speed / deap_speed:.1f}")
    print("load average before: %.2f %.2f %.2f, after: %.2f %.2f %.2f" % (load + os.getloadavg()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
