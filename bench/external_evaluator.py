#!/usr/bin/env python3
"""What the external evaluator's protocol costs: OneMax on 100 bits, population 100, 300 generations,
scored by the built-in problem and by a Python program through problem=command, in alternated
whole-process rounds; prints the cost per individual of going through the program.

    bench/external_evaluator.py BUILD_BIN_DIR [ROUNDS]

Two algorithms: the steady-state tournament asks for one child at a time (a batch of one), the
roulette wheel for a whole generation at once.
"""
import os
import subprocess
import sys
import tempfile
import time

ANSWERING = """import sys
batch = []
for line in sys.stdin:
    if line.strip():
        batch.append(line.count("1"))
        continue
    print("\\n".join(map(str, batch)), flush=True)
    batch = []
"""

ALGORITHMS = {
    "steady-state tournament": "<SteadyStateTournament/>",
    "roulette wheel": "<RouletteWheel><Entry key=\"crxprob\">0.8</Entry></RouletteWheel>",
}


def configuration(algorithm, problem):
    return ("<Vendil><Algorithm>" + algorithm + "</Algorithm><Genotype><BitString><Entry key=\"size\">100"
            "</Entry></BitString></Genotype><Registry>" + problem +
            "<Entry key=\"population.size\">100</Entry><Entry key=\"term.maxgen\">300</Entry>"
            "<Entry key=\"mutation.indprob\">0.3</Entry><Entry key=\"randomizer.seed\">1</Entry>"
            "</Registry></Vendil>")


def run(vendil, path):
    """Wall seconds of one whole run, and its report (which both ways must agree on)."""
    start = time.perf_counter()
    result = subprocess.run([vendil, path, "--quiet"], check=True, capture_output=True, text=True)
    return time.perf_counter() - start, result.stdout


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    vendil = os.path.join(sys.argv[1], "vendil")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "onemax.py")
        with open(script, "w") as out:
            out.write(ANSWERING)
        for label, algorithm in ALGORITHMS.items():
            paths = {}
            for kind, problem in (("built-in", "<Entry key=\"problem\">onemax</Entry>"),
                                  ("command", "<Entry key=\"problem\">command</Entry>"
                                              "<Entry key=\"problem.command\">python3 " + script + "</Entry>")):
                paths[kind] = os.path.join(folder, kind + ".xml")
                with open(paths[kind], "w") as out:
                    out.write(configuration(algorithm, problem))
            times = {"built-in": [], "command": []}
            reports = {}
            for _ in range(rounds):
                for kind in ("built-in", "command"):
                    seconds, reports[kind] = run(vendil, paths[kind])
                    times[kind].append(seconds)
            if reports["built-in"] != reports["command"]:
                sys.exit(f"{label}: the command's run differs from the built-in problem's")
            evaluations = 100 + 300 * 100
            builtin, command = min(times["built-in"]), min(times["command"])
            per = (command - builtin) / evaluations * 1e6
            print(f"{label}: built-in {builtin:.3f} s, command {command:.3f} s (best of {rounds}); "
                  f"the protocol and the Python answer cost {per:.1f} us per individual")
    print("load average: " + " ".join(f"{x:.2f}" for x in os.getloadavg()))


if __name__ == "__main__":
    main()
