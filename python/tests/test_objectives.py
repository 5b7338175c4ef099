"""Several objectives and constraints from Python: the runner's built-in problems written in NumPy give its
runs byte for byte, and answers of the wrong shape are refused by name."""
import json
import math
import subprocess

import numpy as np
import pytest
import vendil

from conftest import EXAMPLES, without_seconds


# The formulas as the runner computes them, each sum taken in order; per individual, the objectives come
# back as a tuple (zdt1) and as an array (constr).
def zdt1(x):
    g = 1.0 + 9.0 * sum(x[1:]) / (len(x) - 1)
    return x[0], g * (1.0 - math.sqrt(x[0] / g))


def zdt1_batch(x):
    g = 1.0 + 9.0 * np.cumsum(x[:, 1:], axis=1)[:, -1] / (x.shape[1] - 1)
    return np.column_stack([x[:, 0], g * (1.0 - np.sqrt(x[:, 0] / g))])


def constr(x):
    violation = max(0.0, 6.0 - x[1] - 9.0 * x[0]) + max(0.0, 1.0 + x[1] - 9.0 * x[0])
    return np.array([x[0], (1.0 + x[1]) / x[0]]), violation


def constr_batch(x):
    violations = np.maximum(0.0, 6.0 - x[:, 1] - 9.0 * x[:, 0]) + np.maximum(0.0, 1.0 + x[:, 1] - 9.0 * x[:, 0])
    return np.column_stack([x[:, 0], (1.0 + x[:, 1]) / x[:, 0]]), violations


# NSGA2 on the examples, with the problem scored in Python: (per individual, batched, constrained).
PROBLEMS = {"zdt1": (zdt1, zdt1_batch, False), "constr": (constr, constr_batch, True)}


def plain(records):
    """Records without the wall time, their fronts as lists, so that == compares every number."""
    return [{**record, "front": record["front"].tolist()} for record in without_seconds(records)]


def runner_records(path):
    return [{k: v for k, v in json.loads(line).items() if k != "seconds"} for line in path.read_text().splitlines()]


def dominates(a, b):
    return all(a <= b) and any(a < b)


@pytest.mark.parametrize("name", PROBLEMS)
@pytest.mark.parametrize("batched", [False, True])
def test_a_problem_of_two_objectives_equals_the_runners(name, batched, runner, in_tmp):
    each, batch, constrained = PROBLEMS[name]
    config = EXAMPLES / f"{name}.xml"
    (in_tmp / "runner").mkdir()
    ran = subprocess.run([runner, str(config), "--seed", "4", "--stats", "s.jsonl"], cwd=in_tmp / "runner",
                         capture_output=True, check=True)

    result = vendil.evolve(batch if batched else each, config, maximize=(False, False), batched=batched,
                           constrained=constrained, seed=4, trace=in_tmp / "trace.txt")

    assert (in_tmp / "trace.txt").read_bytes() == ran.stdout
    records = plain(result.statistics)
    assert records == runner_records(in_tmp / "runner" / "s.jsonl")
    assert result.statistics_array["hypervolume"].tolist() == [r["hypervolume"] for r in records]
    for milestone in (p.name for p in (in_tmp / "runner").iterdir() if "milestone" in p.name):
        assert (in_tmp / milestone).read_bytes() == (in_tmp / "runner" / milestone).read_bytes()

    # The front: its members' genomes score the objectives it gives, and none dominates another.
    front = result.front
    assert front.genomes.shape == (len(front.objectives), 30 if name == "zdt1" else 2)
    scored = [each(genome) for genome in front.genomes]
    assert front.objectives.tolist() == [list(s[0] if constrained else s) for s in scored]
    assert front.violations.tolist() == [s[1] if constrained else 0.0 for s in scored]
    assert not any(dominates(a, b) for a in front.objectives for b in front.objectives)
    assert [m.objectives.tolist() for m in result.hall_of_fame] == front.objectives.tolist()


def test_a_violation_ranks_below_every_feasible_score():
    # One objective, maximised, under a constraint that only genomes of at most 10 ones keep.
    def capped(genome):
        ones = float(genome.sum())
        return ones, max(0.0, ones - 10.0)

    result = vendil.evolve(capped, {"BitString.size": 30, "population.size": 20, "term.maxgen": 200},
                           constrained=True, seed=3)
    assert result.best.violation == 0.0 and result.best.fitness == 10.0


SMALL = {"FloatingPoint.dimension": 3, "population.size": 20, "term.maxgen": 3}
TWO = (False, False)


@pytest.mark.parametrize("fitness, keys, error, words", [
    (lambda x: 1.0, {"maximize": TWO}, ValueError, "returned 1.0, not a sequence of 2 numbers, one per objective"),
    (lambda x: (1.0, 2.0, 3.0), {"maximize": TWO}, ValueError, "returned (1.0, 2.0, 3.0), not a sequence of 2"),
    (lambda x: x[:, 0], {"maximize": TWO, "batched": True}, TypeError,
     "an array of shape (20,), not one row of 2 objectives per individual"),
    (lambda x: [[1.0, 2.0]] * 19, {"maximize": TWO, "batched": True}, ValueError,
     "returned 19 fitness values for 20 individuals"),
    (lambda x: 1.0, {"constrained": True}, TypeError, "returned 1.0, not (objectives, violation)"),
    (lambda x: (1.0, -0.5), {"constrained": True}, ValueError, "the violation -0.5"),
    (lambda x: (x[:, 0], x[:3, 0] * 0), {"constrained": True, "batched": True}, ValueError,
     "returned 3 violations for 20 scores"),
    (lambda x: (x[:, 0], None), {"constrained": True, "batched": True}, TypeError,
     "returned the violations None, not a sequence of numbers"),
    (lambda x: 1.0, {"maximize": "min"}, TypeError, "maximize is True, False, or a sequence of them"),
])
def test_an_answer_of_the_wrong_shape_is_refused_by_name(fitness, keys, error, words):
    with pytest.raises(error) as raised:
        vendil.evolve(fitness, SMALL, seed=2, **keys)
    assert words in str(raised.value)


def test_a_stopped_run_of_two_objectives_resumes_to_the_whole_run(tmp_path):
    config = EXAMPLES / "constr.xml"
    keys = {"maximize": (False, False), "batched": True, "constrained": True}
    whole = vendil.evolve(constr_batch, config, seed=6, **keys)
    first = vendil.Run(constr_batch, config, seed=6, **keys)
    first.observe(lambda report: report["generation"] != 20)
    stopped = first.evolve(checkpoint=tmp_path / "run.ckpt")
    rest = vendil.resume(tmp_path / "run.ckpt", constr_batch, **keys)
    assert stopped.stopped and not rest.stopped
    assert plain(stopped.statistics + rest.statistics) == plain(whole.statistics)
    assert rest.front.objectives.tolist() == whole.front.objectives.tolist()
    assert rest.front.genomes.tolist() == whole.front.genomes.tolist()
