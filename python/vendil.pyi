"""Evolutionary runs of the Vendil engine, scored by a fitness written in Python."""
import os
from typing import Any, Callable, Iterable, Mapping, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

#: One genotype's genome: uint8 0/1 for BitString, float64 values for FloatingPoint and Binary, the
#: primitives' names in prefix order for Tree; a tuple of them for an individual with several genotypes.
Genome = Union[npt.NDArray[np.uint8], npt.NDArray[np.float64], list[str], tuple[Any, ...]]
#: A batch: a 2-D array with one row per individual (BitString, FloatingPoint, Binary), a list of genomes
#: (Tree).
Batch = Union[npt.NDArray[np.uint8], npt.NDArray[np.float64], list[list[str]], tuple[Any, ...]]
#: One individual's score: a number, or one number per objective.
Score = Union[float, Sequence[float], npt.NDArray[np.float64]]
#: A batch's scores: one number per individual, or a 2-D array (or rows) with one column per objective.
Scores = Union[Sequence[float], Sequence[Sequence[float]], npt.NDArray[np.float64]]
#: fitness(genome) -> score, or with batched=True fitness(batch) -> scores; with constrained=True
#: (score, violation) and (scores, violations).
Fitness = Union[Callable[[Genome], Score], Callable[[Batch], Scores],
                Callable[[Genome], tuple[Score, float]], Callable[[Batch], tuple[Scores, Sequence[float]]]]
#: True to maximise, False to minimise; one of them per objective for several objectives.
Direction = Union[bool, Sequence[bool]]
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
        """The fitness value; with several objectives, the first one's value."""
    @property
    def objectives(self) -> npt.NDArray[np.float64]:
        """The objectives' values, in the fitness's order; one for a single value."""
    @property
    def violation(self) -> float:
        """How far the individual breaks the constraints: 0 when it keeps them all."""

class Front:
    """The non-dominated front of a run of several objectives, one row per member."""
    @property
    def genomes(self) -> Batch:
        """The members' genomes, as a batched fitness receives them."""
    @property
    def objectives(self) -> npt.NDArray[np.float64]:
        """The members' objectives: a 2-D array, one column per objective."""
    @property
    def violations(self) -> npt.NDArray[np.float64]:
        """The members' constraint violations."""

class Result:
    """What a run gives back."""
    @property
    def best(self) -> Optional[Individual]:
        """The best individual of the run (None when none was scored); on island 0 of several, the best of all
        islands."""
    @property
    def hall_of_fame(self) -> list[Individual]:
        """The hall of fame's members, best first; with several objectives, the non-dominated front."""
    @property
    def front(self) -> Optional[Front]:
        """With several objectives, the non-dominated front of every individual scored; None for one."""
    @property
    def statistics(self) -> list[dict[str, Any]]:
        """One dict per deme and generation: generation, deme, evaluations, best, worst, mean, stddev, seconds;
        with several objectives also objectives (per objective: best, worst, mean, stddev), hypervolume and
        front (the deme's non-dominated objective vectors)."""
    @property
    def statistics_array(self) -> np.ndarray:
        """The statistics' numbers (and the hypervolume) as a NumPy structured array."""
    @property
    def seed(self) -> int:
        """The seed of the run, given or drawn (island 0's on every island)."""
    @property
    def island(self) -> int:
        """This process's island under mpirun, 0 to islands - 1; 0 for a run by itself."""
    @property
    def islands(self) -> int:
        """The number of islands: the processes mpirun started."""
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
    def __init__(self, fitness: Fitness, config: Optional[Config] = None, *, maximize: Direction = True,
                 batched: bool = False, constrained: bool = False, seed: Optional[int] = None) -> None: ...
    def observe(self, callback: Observer) -> None:
        """Calls callback(report) after the initial evaluation and after every generation."""
    def stop(self) -> None:
        """Ends the run at work after the current generation; safe from any thread, the fitness and observers."""
    def evolve(self, *, checkpoint: Optional[PathArg] = None, checkpoint_every: int = 0,
               trace: Optional[PathArg] = None) -> Result:
        """Runs the evolution to its end and returns its Result."""
    def resume(self, checkpoint: PathArg, *, checkpoint_every: int = 0, trace: Optional[PathArg] = None) -> Result:
        """Goes on with the run a checkpoint holds, to the end its configuration sets."""

def evolve(fitness: Fitness, config: Config, *, maximize: Direction = True, batched: bool = False,
           constrained: bool = False, seed: Optional[int] = None, observers: Iterable[Observer] = (),
           checkpoint: Optional[PathArg] = None, checkpoint_every: int = 0,
           trace: Optional[PathArg] = None) -> Result:
    """Run(fitness, config, maximize=..., batched=..., constrained=..., seed=...).evolve(...) with the observers
    given."""

def resume(checkpoint: PathArg, fitness: Fitness, *, maximize: Direction = True, batched: bool = False,
           constrained: bool = False, observers: Iterable[Observer] = (), checkpoint_every: int = 0,
           trace: Optional[PathArg] = None) -> Result:
    """Run(fitness, maximize=..., batched=..., constrained=...).resume(checkpoint, ...) with the observers
    given."""
