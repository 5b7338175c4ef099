"""Islands from Python: one island per process under mpirun, as the runner's islands are."""
import json
import os
import subprocess
import sys

import pytest
import vendil

from conftest import onemax, runner_statistics

# Three demes per island that trade migrants every two generations, across the islands too.
MIGRATING = """<Vendil><Algorithm><RouletteWheel/></Algorithm><Genotype><BitString><Entry key="size">30</Entry>
</BitString></Genotype><Registry><Entry key="population.size">12</Entry><Entry key="population.demes">3</Entry>
<Entry key="migration.interval">2</Entry><Entry key="migration.size">2</Entry><Entry key="term.maxgen">15</Entry>
<Entry key="milestone.filename">milestone.xml</Entry></Registry></Vendil>"""

# The island's script: argv[1] says what it does; each island writes its result to result-R.json.
SCRIPT = """
import json, os, sys
import vendil

rank = int(os.environ["OMPI_COMM_WORLD_RANK"])
mode = sys.argv[1]

def onemax(genome):
    if mode == "raise" and rank == 1:
        raise ValueError("island one fails")
    return float(genome.sum())

try:
    if mode == "resume":
        result = vendil.resume("run.ckpt", onemax)
    else:
        # "stop": island 1 alone asks for the end after generation 5; every island stops there and saves.
        observers = [lambda report: not (rank == 1 and report["generation"] == 5)] if mode == "stop" else []
        result = vendil.evolve(onemax, "migrating.xml", seed=4, trace="trace.txt", observers=observers,
                               checkpoint="run.ckpt" if mode == "stop" else None)
    written = {"island": result.island, "islands": result.islands, "seed": result.seed,
               "stopped": result.stopped, "best": result.best.fitness,
               "genome": "".join(str(bit) for bit in result.best.genome),
               "statistics": [{k: v for k, v in r.items() if k != "seconds"} for r in result.statistics]}
except vendil.RunError as error:
    written = {"error": str(error)}
with open(f"result-{rank}.json", "w") as file:
    json.dump(written, file)
"""


@pytest.fixture
def mpirun(tmp_path, monkeypatch):
    """Runs a program as two islands in a folder (the test's own by default) that holds the script and its
    configuration, over loopback and shared memory."""
    mpiexec = os.environ.get("VENDIL_MPIEXEC")
    if not mpiexec:
        pytest.skip("VENDIL_MPIEXEC names no mpirun (run the tests through ctest, with Open MPI)")
    for key, value in {"OMPI_MCA_btl": "self,vader", "OMPI_MCA_btl_tcp_if_include": "lo",
                       "OMPI_MCA_oob_tcp_if_include": "lo", "OMPI_ALLOW_RUN_AS_ROOT": "1",
                       "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"}.items():
        monkeypatch.setenv(key, value)

    def run(program, *arguments, folder=tmp_path):
        folder.mkdir(exist_ok=True)
        (folder / "migrating.xml").write_text(MIGRATING)
        (folder / "script.py").write_text(SCRIPT)
        # The timeout only keeps a job that hangs from holding the tests up.
        return subprocess.run([mpiexec, "--oversubscribe", "-n", "2", program, *arguments], cwd=folder,
                              capture_output=True, text=True, timeout=300)
    return run


def results(folder):
    return [json.loads((folder / f"result-{rank}.json").read_text()) for rank in (0, 1)]


def test_seeded_islands_equal_the_runners_islands(mpirun, runner, tmp_path):
    module, by_runner = tmp_path / "module", tmp_path / "runner"
    ran_module = mpirun(sys.executable, "script.py", "evolve", folder=module)
    assert ran_module.returncode == 0, ran_module.stderr
    ran = mpirun(runner, "migrating.xml", "--seed", "4", "--stats", "s.csv", "--trace-dir", "traces",
                 folder=by_runner)
    assert ran.returncode == 0, ran.stderr

    # Island 0 traces and reports the best of every island as the runner does, and gives it back;
    # island 1 writes its own trace; each island its own milestone file.
    assert (module / "trace.txt").read_text() == ran.stdout
    assert (module / "trace.txt.1").read_text() == (by_runner / "traces" / "trace-1.txt").read_text()
    for name in ("milestone.xml", "milestone.xml.1"):
        assert (module / name).read_bytes() == (by_runner / name).read_bytes()
    best = results(module)[0]
    assert f'<FitnessMax value="{best["best"]:g}"/>\n\t\t<BitString size="30">{best["genome"]}<' in ran.stdout
    for rank, result in enumerate(results(module)):
        assert (result["island"], result["islands"], result["seed"]) == (rank, 2, 4)
        assert result["statistics"] == runner_statistics(by_runner / ("s.csv" + (".1" if rank else "")))


def test_a_stop_on_one_island_ends_all_and_they_resume_together(mpirun, tmp_path):
    assert mpirun(sys.executable, "script.py", "evolve").returncode == 0
    whole = results(tmp_path)
    stopped = mpirun(sys.executable, "script.py", "stop")
    assert stopped.returncode == 0, stopped.stderr
    for result in results(tmp_path):
        assert result["stopped"] and result["statistics"][-1]["generation"] == 5
    assert (tmp_path / "run.ckpt").exists() and (tmp_path / "run.ckpt.1").exists()

    resumed = mpirun(sys.executable, "script.py", "resume")
    assert resumed.returncode == 0, resumed.stderr
    for whole_island, rest in zip(whole, results(tmp_path)):
        assert rest["statistics"] == [r for r in whole_island["statistics"] if r["generation"] > 5]
        assert rest["best"] == whole_island["best"]

    # An island's checkpoint goes on only as the same island of as many, and a start that fails on one
    # island (its file gone) is refused on every one, island 0 saying why.
    with pytest.raises(vendil.RunError, match=r"saved by island 0 of 2, not by a single run; resume with mpirun -n 2"):
        vendil.resume(tmp_path / "run.ckpt", onemax)
    (tmp_path / "run.ckpt.1").unlink()
    refused = mpirun(sys.executable, "script.py", "resume")
    assert refused.returncode == 0, refused.stderr
    assert [result["error"] for result in results(tmp_path)] == [
        'cannot resume from "run.ckpt.1": cannot open it: No such file or directory',
        "the islands could not all start; island 0 says why"]


def test_an_error_on_one_island_ends_the_job_with_one_traceback(mpirun):
    failed = mpirun(sys.executable, "script.py", "raise")
    assert failed.returncode != 0
    assert failed.stderr.count("Traceback") == 1, failed.stderr
    assert "ValueError: island one fails" in failed.stderr
