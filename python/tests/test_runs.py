"""Runs from Python against the runner, and against each other: seeded runs repeat byte for byte."""
import math
import subprocess

import pytest
import vendil

from conftest import EXAMPLES, onemax, onemax_batch, runner_statistics, sphere, sphere_batch, without_seconds

# The runner's regression problem in Python: the tree in prefix order, at 20 points of -1 ... 1.
OPERATIONS = {"+": (2, lambda a, b: a + b), "-": (2, lambda a, b: a - b), "*": (2, lambda a, b: a * b),
              "/": (2, lambda a, b: a / b if abs(b) > 1e-9 else 1.0), "sin": (1, math.sin), "cos": (1, math.cos)}


def tree_value(tree, x):
    names = iter(tree)

    def next_value():
        name = next(names)
        if name not in OPERATIONS:
            return x
        arity, operation = OPERATIONS[name]
        return operation(*[next_value() for _ in range(arity)])

    return next_value()


def regression(tree, points=20):
    total = 0.0
    for i in range(points):
        x = -1.0 + 2.0 * i / (points - 1)
        error = tree_value(tree, x) - (x * x * x * x + x * x * x + x * x + x)
        total += error * error
    return total


# Demes that exchange migrants, beside the example files.
MIGRATING = """<Vendil><Algorithm><RouletteWheel/></Algorithm><Genotype><BitString><Entry key="size">30</Entry>
</BitString></Genotype><Registry><Entry key="population.size">12</Entry><Entry key="population.demes">3</Entry>
<Entry key="migration.interval">2</Entry><Entry key="migration.size">2</Entry><Entry key="term.maxgen">15</Entry>
</Registry></Vendil>"""

# Real vectors under the generational GA, on five dimensions: NumPy sums fewer than eight numbers in order,
# as the runner does.
REAL_VECTORS = """<Vendil><Algorithm><GenerationalGA><Entry key="tsize">3</Entry><Entry key="elitism">2</Entry>
</GenerationalGA></Algorithm><Genotype><FloatingPoint><Entry key="dimension">5</Entry><Entry key="lbound">-5.12</Entry>
<Entry key="ubound">5.12</Entry></FloatingPoint></Genotype><Registry><Entry key="problem">sphere</Entry>
<Entry key="crossover.operators">sbx:0.9</Entry><Entry key="mutation.operators">polynomial</Entry>
<Entry key="mutation.indprob">1</Entry><Entry key="population.size">30</Entry><Entry key="term.maxgen">40</Entry>
</Registry></Vendil>"""
WRITTEN = {"migrating": MIGRATING, "realvector": REAL_VECTORS}

# Configurations with the Python forms of the runner's built-in problems, per individual and batched.
PROBLEMS = {
    "onemax": (onemax, onemax_batch, True),    # steady-state tournament on BitString: batches of one
    "sphere": (sphere, sphere_batch, False),   # roulette wheel on Binary: a batch per generation step
    "regression": (regression, lambda trees: [regression(tree) for tree in trees], False),  # Tree
    "migrating": (onemax, onemax_batch, True),  # three demes of the roulette wheel, migrants every 2
    "realvector": (sphere, sphere_batch, False),  # FloatingPoint, the generational GA: a batch per generation
}


@pytest.mark.parametrize("name", PROBLEMS)
@pytest.mark.parametrize("batched", [False, True])
def test_seeded_run_equals_the_runner(name, batched, runner, in_tmp):
    each, batch, maximize = PROBLEMS[name]
    config = EXAMPLES / f"{name}.xml"
    if name in WRITTEN:
        config = in_tmp / f"{name}.xml"
        config.write_text(WRITTEN[name])
    (in_tmp / "runner").mkdir()
    (in_tmp / "module").mkdir()
    ran = subprocess.run([runner, str(config), "--seed", "4", "--stats", "s.csv"], cwd=in_tmp / "runner",
                         capture_output=True, check=True)

    result = vendil.evolve(batch if batched else each, str(config), maximize=maximize, batched=batched,
                           seed=4, trace=in_tmp / "module" / "trace.txt")

    assert (in_tmp / "module" / "trace.txt").read_bytes() == ran.stdout
    assert without_seconds(result.statistics) == runner_statistics(in_tmp / "runner" / "s.csv")
    assert result.seed == 4
    milestones = sorted(p.name for p in (in_tmp / "runner").iterdir() if "milestone" in p.name)
    for milestone in milestones:
        assert (in_tmp / milestone).read_bytes() == (in_tmp / "runner" / milestone).read_bytes()
    array = result.statistics_array
    assert list(array.dtype.names) == ["generation", "deme", "evaluations", "best", "worst", "mean", "stddev",
                                       "seconds"]
    assert array["best"].tolist() == [record["best"] for record in result.statistics]


def test_configuration_keys_make_the_run_the_file_makes(in_tmp):
    keys = {"SteadyStateTournament.tsize": 3, "BitString.size": 64, "population.size": 40,
            "term.maxgen": 100, "mutation.indprob": 0.5, "randomizer.seed": 7}
    by_keys = vendil.evolve(onemax, keys, trace=in_tmp / "keys.txt")
    by_file = vendil.evolve(onemax, EXAMPLES / "onemax.xml", trace=in_tmp / "file.txt")
    assert (in_tmp / "keys.txt").read_bytes() == (in_tmp / "file.txt").read_bytes()
    assert by_keys.seed == by_file.seed == 7
    assert by_keys.best.genome.tolist() == by_file.best.genome.tolist()


@pytest.mark.parametrize("keys, genome_type", [
    ({"Genotype": "BitString", "population.size": 6}, "uint8"),
    ({"Algorithm": "RouletteWheel", "Binary.dimension": 2, "population.size": 6}, "float64"),
    ({"FloatingPoint.dimension": 3, "population.size": 6}, "float64"),
])
def test_results_are_python_values(keys, genome_type):
    result = vendil.evolve(lambda genome: float(genome.sum()), keys, maximize=False, seed=9)
    assert result.best.genome.dtype == genome_type
    assert result.best.fitness == float(result.best.genome.sum())
    assert result.hall_of_fame[0].fitness == result.best.fitness
    assert result.generations == 10 and not result.stopped
    assert result.statistics[-1]["generation"] == 10
    assert result.evaluations == result.statistics[-1]["evaluations"]


def test_a_tree_is_the_list_of_its_primitives():
    names = {"+", "-", "*", "/", "sin", "cos", "X"}
    seen = []

    def size(genome):
        seen.append(genome)
        return float(len(genome))

    result = vendil.evolve(size, EXAMPLES / "regression.xml", maximize=False, seed=3)
    assert all(isinstance(tree, list) and set(tree) <= names for tree in seen)
    assert result.best.fitness == len(result.best.genome)


def test_a_drawn_seed_repeats_the_run():
    keys = {"BitString.size": 30, "population.size": 8}
    drawn = vendil.evolve(onemax, keys)
    assert drawn.seed != 0
    again = vendil.evolve(onemax, keys, seed=drawn.seed)
    assert without_seconds(again.statistics) == without_seconds(drawn.statistics)


@pytest.mark.parametrize("keys, error, words", [
    ({"Algorithm": "Hill", "BitString.size": 8}, ValueError, '"Hill" is no known algorithm'),
    ({"RouletteWheel.crxprob": 0.5, "SteadyStateTournament.tsize": 3}, ValueError, "another key chose"),
    ({"BitString.size": 8, "term.maxgen": -1}, vendil.RunError, "term.maxgen"),
    ({"population.size": 8}, vendil.RunError, "no Genotype defined"),
    ({"BitString.size": [8]}, TypeError, "is not a number or a text"),
])
def test_a_refused_configuration_raises_one_error(keys, error, words):
    with pytest.raises(error, match=words):
        vendil.evolve(onemax, keys, seed=1)


def test_the_stubs_name_what_the_module_has():
    import ast

    stubs = ast.parse((EXAMPLES.parent / "python" / "vendil.pyi").read_text())
    classes = {node.name: {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
               for node in stubs.body if isinstance(node, ast.ClassDef)}
    functions = {node.name for node in stubs.body if isinstance(node, ast.FunctionDef)}
    public = {name for name in dir(vendil) if not name.startswith("_")}
    assert public == set(classes) | functions
    for name, members in classes.items():
        inherited = set(dir(getattr(vendil, name).__base__))
        own = {m for m in dir(getattr(vendil, name)) if not m.startswith("_") and m not in inherited}
        assert members - {"__init__"} == own, name
