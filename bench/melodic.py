#!/usr/bin/env python3
"""Melodic benchmark: composes 20 seeds x population 3000 x 100 generations with --style melodic
(and the same runs with --style intervals for the time) and prints, over all melodies, how they
move and land.

    bench/melodic.py BUILD_BIN_DIR [extra tavrel-compose options...]
"""
import os
import subprocess
import sys
import time

SEEDS = range(1, 21)
RUN = ["--population", "3000", "--generations", "100", "--quiet"]
# Pitch in semitones above a1 for each name the composer prints.
NAMES = ["a1", "a#1", "h1", "c1", "c#1", "d1", "d#1", "e1", "f1", "f#1", "g1", "g#1",
         "a2", "a#2", "h2", "c2", "c#2", "d2", "d#2", "e2", "f2", "f#2", "g2"]
PITCH = {name: pitch for pitch, name in enumerate(NAMES)}


def compose(binary, style, seed, extra):
    start = time.perf_counter()
    result = subprocess.run([binary, "--seed", str(seed), "--style", style] + RUN + extra,
                            check=True, capture_output=True, text=True)
    return result.stdout.splitlines()[0].split(), time.perf_counter() - start


def longest_run(intervals):
    longest = run = 0
    for i, interval in enumerate(intervals):
        run = run + 1 if i > 0 and interval == intervals[i - 1] else 1
        longest = max(longest, run)
    return longest


def main():
    binary = os.path.join(sys.argv[1], "tavrel-compose")
    extra = sys.argv[2:]
    melodies, melodic_time, intervals_time = [], 0.0, 0.0
    for seed in SEEDS:
        names, seconds = compose(binary, "melodic", seed, extra)
        melodies.append(names)
        melodic_time += seconds
        intervals_time += compose(binary, "intervals", seed, extra)[1]
    steps = wide = total = tonic = 0
    fewest = 99
    longest = 0
    for names in melodies:
        pitches = [PITCH[name] for name in names]
        intervals = [b - a for a, b in zip(pitches, pitches[1:])]
        steps += sum(1 for d in intervals if abs(d) in (1, 2))
        wide += sum(1 for d in intervals if abs(d) > 7)
        total += len(intervals)
        fewest = min(fewest, len(set(pitches)))
        tonic += pitches[-1] % 12 == 0
        longest = max(longest, longest_run(intervals))
    count = len(melodies)
    print(f"melodies: {count} (seeds {SEEDS.start}-{SEEDS.stop - 1}, {' '.join(RUN[:4])})")
    print(f"steps (1-2 semitones): {100.0 * steps / total:.1f} %  (target >= 60 %)")
    print(f"leaps beyond a fifth: {100.0 * wide / total:.1f} %  (target <= 10 %)")
    print(f"distinct pitches per melody, fewest: {fewest}  (target >= 6)")
    print(f"ending on the tonic: {tonic} of {count}  (target >= 18)")
    print(f"longest run of one interval: {longest}  (target <= 3)")
    print(f"time per run: melodic {melodic_time / count:.3f} s, intervals {intervals_time / count:.3f} s, "
          f"ratio {melodic_time / intervals_time:.2f}  (target <= 2)")
    print(f"load average: {os.getloadavg()[0]:.2f}")
    for seed, names in list(zip(SEEDS, melodies))[:4]:
        print(f"seed {seed}: {' '.join(names)}")


if __name__ == "__main__":
    main()
