"""A run's end from Python: exceptions, Ctrl-C, observers, stop, checkpoints and resumption."""
import _thread
import gc
import traceback
import weakref

import pytest
import vendil

from conftest import EXAMPLES, onemax, sphere, sphere_batch, without_seconds

SMALL = {"BitString.size": 40, "population.size": 20, "term.maxgen": 30}


class Failing:
    """A fitness that raises after some calls, so that the test can see whether the run let it go."""

    def __init__(self, calls, error):
        self.calls, self.error, self.made = calls, error, 0

    def __call__(self, genome):
        self.made += 1
        if self.made > self.calls:
            raise self.error
        return float(genome.sum())


# Each case makes its fitness afresh, so that nothing but the run could keep it alive.
@pytest.mark.parametrize("make, batched, error, words", [
    (lambda: Failing(25, ValueError("boom")), False, ValueError, "boom"),
    (lambda: lambda genome: None, False, TypeError, "NoneType"),
    (lambda: lambda batch: batch.sum(axis=1)[:3], True, ValueError, "returned 3 fitness values for 20 individuals"),
    (lambda: lambda batch: batch, True, TypeError, "an array of shape (20, 40), not one number per individual"),
    (lambda: lambda batch: None, True, TypeError, "returned None, not a sequence of numbers"),
])
def test_an_error_in_the_fitness_ends_the_run_and_is_raised(make, batched, error, words):
    fitness = make()
    gone = weakref.ref(fitness)
    try:
        vendil.evolve(fitness, SMALL, batched=batched, seed=2)
    except error as raised:
        assert words in str(raised)
        if isinstance(fitness, Failing):
            # The traceback reaches into the fitness, and the run made no call after it failed.
            assert traceback.extract_tb(raised.__traceback__)[-1].name == "__call__"
            assert fitness.made == 26
    else:
        pytest.fail("no exception")
    del fitness
    gc.collect()
    assert gone() is None, "the run still holds the fitness"


def test_an_error_in_an_observer_ends_the_run_and_is_raised():
    def observer(report):
        if report["generation"] == 3:
            raise LookupError("observer")

    with pytest.raises(LookupError, match="observer"):
        vendil.evolve(onemax, SMALL, seed=2, observers=[observer])


@pytest.mark.parametrize("batched", [False, True])
def test_ctrl_c_raises_keyboard_interrupt_and_ends_the_run(batched):
    calls = []

    def fitness(genome):
        calls.append(1)
        if len(calls) == 30:
            _thread.interrupt_main()
        return genome.sum(axis=-1)

    with pytest.raises(KeyboardInterrupt):
        vendil.evolve(fitness if batched else (lambda genome: float(fitness(genome))),
                      {**SMALL, "Algorithm": "RouletteWheel"}, batched=batched, seed=2)
    assert len(calls) <= 31
    # Nothing of the interrupted run is left behind: the next one runs as usual.
    assert vendil.evolve(onemax, SMALL, seed=2).generations == 30


def stop_by_observer(run, generation):
    run.observe(lambda report: report["generation"] != generation)


def stop_by_call(run, generation):
    run.observe(lambda report: run.stop() if report["generation"] == generation else None)


@pytest.mark.parametrize("stop", [stop_by_observer, stop_by_call])
@pytest.mark.parametrize("batched", [False, True])
def test_a_stopped_run_resumed_from_its_checkpoint_equals_the_whole_run(stop, batched, tmp_path):
    fitness = sphere_batch if batched else sphere
    config = EXAMPLES / "sphere.xml"
    whole = vendil.evolve(fitness, config, maximize=False, batched=batched, trace=tmp_path / "whole.txt")

    first = vendil.Run(fitness, config, maximize=False, batched=batched)
    stop(first, 15)
    stopped = first.evolve(checkpoint=tmp_path / "run.ckpt")
    assert stopped.stopped and stopped.generations == 15
    rest = vendil.resume(tmp_path / "run.ckpt", fitness, maximize=False, batched=batched)

    assert not rest.stopped and rest.generations == whole.generations == 40
    assert rest.evaluations == whole.evaluations
    assert rest.statistics[0]["generation"] == 16
    assert without_seconds(stopped.statistics + rest.statistics) == without_seconds(whole.statistics)
    assert rest.best.fitness == whole.best.fitness
    assert rest.best.genome.tolist() == whole.best.genome.tolist()


def test_periodic_checkpoints_resume_to_the_same_end(tmp_path):
    whole = vendil.evolve(onemax, SMALL, seed=8, checkpoint=tmp_path / "run.ckpt", checkpoint_every=10)
    # The last checkpoint is of generation 20: the run ended at 30 by its own rule.
    rest = vendil.resume(tmp_path / "run.ckpt", onemax)
    assert rest.statistics[0]["generation"] == 21
    assert without_seconds(rest.statistics) == without_seconds(whole.statistics[-10:])
    assert rest.best.genome.tolist() == whole.best.genome.tolist()


@pytest.mark.parametrize("make, words", [
    (lambda path: path.write_text("no checkpoint"), "cannot resume from"),
    (lambda path: None, "cannot resume from"),
])
def test_a_checkpoint_that_cannot_be_read_raises_run_error(make, words, tmp_path):
    make(tmp_path / "bad.ckpt")
    with pytest.raises(vendil.RunError, match=words):
        vendil.resume(tmp_path / "bad.ckpt", onemax)


def test_a_checkpoint_that_cannot_be_written_stops_the_run(tmp_path):
    with pytest.raises(vendil.RunError, match="cannot write checkpoint"):
        vendil.evolve(onemax, SMALL, seed=2, checkpoint=tmp_path / "missing" / "run.ckpt", checkpoint_every=5)
