#!/usr/bin/env python3
"""Melodic benchmark: composes 20 seeds x population 3000 x 100 generations with --style melodic
(and the same runs with --style intervals for the time) and prints, over all melodies, how they
move and land.

    bench/melodic.py BUILD_BIN_DIR [--rhythm] [--rounds N] [extra tavrel-compose options...]

With --rhythm the melodic runs compose with note lengths (--style melodic --rhythm) and the figures
add how the lengths fall; the interval runs stay as the composer's default, the time's reference.
A run of a twentieth of a second is easily disturbed, so --rounds N composes the seeds N times
(each seed in both styles in turn) and prints the time ratio of every round and their median.

The tonic is counted as a, so keys other than A take their figures from every line but the
ending; modes of A (--mode harmonic, --mode major ...) are measured whole.
"""
import os
import resource
import statistics
import subprocess
import sys
import time

SEEDS = range(1, 21)
RUN = ["--population", "3000", "--generations", "100", "--quiet"]
# Pitch in semitones above a1 for each name the composer prints.
NAMES = ["a1", "a#1", "h1", "c1", "c#1", "d1", "d#1", "e1", "f1", "f#1", "g1", "g#1",
         "a2", "a#2", "h2", "c2", "c#2", "d2", "d#2", "e2", "f2", "f#2", "g2", "g#2"]
PITCH = {name: pitch for pitch, name in enumerate(NAMES)}


def processor_seconds():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def compose(binary, style, seed, extra):
    """The melody's names, the run's elapsed seconds and the processor seconds it used (which a
    loaded machine disturbs less than the elapsed time)."""
    start, start_processor = time.perf_counter(), processor_seconds()
    result = subprocess.run([binary, "--seed", str(seed), "--style", style] + RUN + extra,
                            check=True, capture_output=True, text=True)
    return (result.stdout.splitlines()[0].split(), time.perf_counter() - start,
            processor_seconds() - start_processor)


# Length in eighths by the suffix the composer writes after a name.
EIGHTHS = {"8": 1, "": 2, "4": 2, "4.": 3, "2": 4}


def pitch_and_length(written):
    name, _, suffix = written.partition(":")
    return PITCH[name], EIGHTHS[suffix]


def rhythm_figures(melodies):
    lengths = [[pitch_and_length(w)[1] for w in names] for names in melodies]
    counts = [len(line) for line in lengths]
    every = [length for line in lengths for length in line]
    shares = ", ".join(f"{label} {100.0 * every.count(eighths) / len(every):.0f} %"
                       for label, eighths in (("eighth", 1), ("quarter", 2), ("dotted", 3), ("half", 4)))
    long_endings = sum(1 for line in lengths if line[-1] >= 3)
    whole = sum(1 for line in lengths if sum(line) == 32)
    return [f"notes per melody: {min(counts)} to {max(counts)}", f"lengths: {shares}",
            f"ending on a dotted quarter or longer: {long_endings} of {len(melodies)}",
            f"filling four bars exactly: {whole} of {len(melodies)}"]


def longest_run(intervals):
    longest = run = 0
    for i, interval in enumerate(intervals):
        run = run + 1 if i > 0 and interval == intervals[i - 1] else 1
        longest = max(longest, run)
    return longest


def figures(melodies):
    steps = wide = total = tonic = longest = 0
    fewest = None
    for names in melodies:
        pitches = [pitch_and_length(name)[0] for name in names]
        intervals = [b - a for a, b in zip(pitches, pitches[1:])]
        steps += sum(1 for d in intervals if abs(d) in (1, 2))
        wide += sum(1 for d in intervals if abs(d) > 7)
        total += len(intervals)
        distinct = len(set(pitches))
        fewest = distinct if fewest is None else min(fewest, distinct)
        tonic += pitches[-1] % 12 == 0
        longest = max(longest, longest_run(intervals))
    return [f"{100.0 * steps / total:.1f} %", f"{100.0 * wide / total:.1f} %", str(fewest),
            f"{tonic} of {len(melodies)}", str(longest)]


def sweep(binary, rhythm, extra):
    """One round: every seed in both styles in turn; the melodies, elapsed and processor seconds."""
    melodies = {"melodic": [], "intervals": []}
    seconds = {"melodic": 0.0, "intervals": 0.0}
    processor = {"melodic": 0.0, "intervals": 0.0}
    for seed in SEEDS:
        for style in melodies:
            names, elapsed, used = compose(binary, style, seed,
                                           extra + (["--rhythm"] if rhythm and style == "melodic" else []))
            melodies[style].append(names)
            seconds[style] += elapsed
            processor[style] += used
    return melodies, seconds, processor


def main():
    binary = os.path.join(sys.argv[1], "tavrel-compose")
    options = sys.argv[2:]
    rhythm = "--rhythm" in options
    rounds = 1
    if "--rounds" in options:
        at = options.index("--rounds")
        rounds = int(options[at + 1])
        del options[at:at + 2]
    extra = [option for option in options if option != "--rhythm"]
    load_before = os.getloadavg()[0]
    melodies, seconds, processor = sweep(binary, rhythm, extra)
    ratios = [seconds["melodic"] / seconds["intervals"]]
    for _ in range(rounds - 1):
        _, more_seconds, _ = sweep(binary, rhythm, extra)
        ratios.append(more_seconds["melodic"] / more_seconds["intervals"])
    labels = ["steps (1-2 semitones)", "leaps beyond a fifth", "distinct pitches in a melody, fewest",
              "ending on the tonic", "longest run of one interval"]
    targets = [">= 60 %", "<= 10 %", ">= 6", ">= 18 of 20", "<= 3"]
    print(f"{len(SEEDS)} seeds ({SEEDS.start}-{SEEDS.stop - 1}), {' '.join(RUN[:4])}"
          + (", melodic runs with --rhythm" if rhythm else ""))
    print(f"{'figure':38} {'melodic':>10} {'intervals':>10}  target")
    for label, melodic, intervals, target in zip(labels, figures(melodies["melodic"]),
                                                 figures(melodies["intervals"]), targets):
        print(f"{label:38} {melodic:>10} {intervals:>10}  {target}")
    count = len(SEEDS)
    print(f"{'time per run (whole process)':38} {seconds['melodic'] / count:>9.3f}s "
          f"{seconds['intervals'] / count:>9.3f}s  ratio {ratios[0]:.2f}, <= 2")
    print(f"{'processor time per run':38} {processor['melodic'] / count:>9.3f}s "
          f"{processor['intervals'] / count:>9.3f}s  ratio {processor['melodic'] / processor['intervals']:.2f}")
    if rounds > 1:
        print(f"time ratio in each of {rounds} rounds: {', '.join(f'{r:.2f}' for r in ratios)}; "
              f"median {statistics.median(ratios):.2f}, <= 2")
    if rhythm:
        for line in rhythm_figures(melodies["melodic"]):
            print(f"melodic with rhythm, {line}")
    print(f"load average: {load_before:.2f} before, {os.getloadavg()[0]:.2f} after")
    for seed, names in list(zip(SEEDS, melodies["melodic"]))[:4]:
        print(f"seed {seed}: {' '.join(names)}")


if __name__ == "__main__":
    main()
