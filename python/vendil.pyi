"""Evolutionary runs of the Vendil engine, scored by a fitness written in Python."""
import os
from typing import Any, Callable, Iterable, Mapping, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

#: One genotype's genome: uint8 0/1 for BitString, float64 values for Binary, the primitives' names in
#: prefix order for Tree; a tuple of them for an individual with several genotypes.
Genome = Union[npt.NDArray[np.uint8], npt.NDArray[np.float64], list[str], tuple[Any, ...]]
#: A batch: a 2-D array with one row per individual (BitString, Binary), a list of genomes (Tree).
Batch = Union[npt.NDArray[np.uint8], npt.NDArray[np.float64], list[list[str]], tuple[Any, ...]]
#: fitness(genome) -> float, or with batched=True fitness(batch) -> sequence of floats.
Fitness = Union[Callable[[Genome], float], Callable[[Batch], Sequence[float]]]
#: Configuration keys and their values, or an XML configuration file.
Config = Union[Mapping[str, Union[int, float, str, bool]], str, os.PathLike[str]]
#: report -> False to end the run after this generation; any other answer lets it go on.
Observer = Callable[[dict[str, Any]], Optional[bool]]
PathArg = Union[str, os.PathLike[str]]

class RunError(RuntimeError):
    """A run that could not start, or whose checkpoint could not be written; the text is the engine's."""

class Individual:
    """One individual of a run's results."""
    @property
    def genome(self) -> Genome:
        """The genome, as the fitness receives it."""
    @property
    def fitness(self) -> float:
        """The fitness value."""

class Result:
    """What a run gives back."""
    @property
    def best(self) -> Optional[Individual]:
        """The best individual of the run (None when none was scored)."""
    @property
    def hall_of_fame(self) -> list[Individual]:
        """The hall of fame's members, best first."""
    @property
    def statistics(self) -> list[dict[str, Union[int, float]]]:
        """One dict per deme and generation: generation, deme, evaluations, best, worst, mean, stddev, seconds."""
    @property
    def statistics_array(self) -> np.ndarray:
        """The statistics as a NumPy structured array with the same fields."""
    @property
    def seed(self) -> int:
        """The seed of the run, given or drawn."""
    @property
    def generations(self) -> int:
        """Generations completed (counted from the run's start)."""
    @property
    def evaluations(self) -> int:
        """Fitness evaluations made since the run's start."""
    @property
    def stopped(self) -> bool:
        """True when stop, an observer or a failed checkpoint ended the run before its own end."""

class Run:
    """A run: the fitness, its direction, the configuration and the seed."""
    def __init__(self, fitness: Fitness, config: Optional[Config] = None, *, maximize: bool = True,
                 batched: bool = False, seed: Optional[int] = None) -> None: ...
    def observe(self, callback: Observer) -> None:
        """Calls callback(report) after the initial evaluation and after every generation."""
    def stop(self) -> None:
        """Ends the run at work after the current generation; safe from any thread, the fitness and observers."""
    def evolve(self, *, checkpoint: Optional[PathArg] = None, checkpoint_every: int = 0,
               trace: Optional[PathArg] = None) -> Result:
        """Runs the evolution to its end and returns its Result."""
    def resume(self, checkpoint: PathArg, *, checkpoint_every: int = 0, trace: Optional[PathArg] = None) -> Result:
        """Goes on with the run a checkpoint holds, to the end its configuration sets."""

def evolve(fitness: Fitness, config: Config, *, maximize: bool = True, batched: bool = False,
           seed: Optional[int] = None, observers: Iterable[Observer] = (), checkpoint: Optional[PathArg] = None,
           checkpoint_every: int = 0, trace: Optional[PathArg] = None) -> Result:
    """Run(fitness, config, maximize=..., batched=..., seed=...).evolve(...) with the observers given."""

def resume(checkpoint: PathArg, fitness: Fitness, *, maximize: bool = True, batched: bool = False,
           observers: Iterable[Observer] = (), checkpoint_every: int = 0, trace: Optional[PathArg] = None) -> Result:
    """Run(fitness, maximize=..., batched=...).resume(checkpoint, ...) with the observers given."""
