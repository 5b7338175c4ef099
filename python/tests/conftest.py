"""Shared fixtures of the module's tests: the sources, the runner and the example problems."""
import atexit
import csv
import os
import pathlib
import shutil
import tempfile

# matplotlib keeps its font cache in a folder of the tests' own, not in the user's home.
os.environ["MPLCONFIGDIR"] = tempfile.mkdtemp(prefix="vendil-matplotlib-")
atexit.register(shutil.rmtree, os.environ["MPLCONFIGDIR"], True)

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("VENDIL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE_DIR / "examples"


def onemax(genome):
    return float(genome.sum())


def onemax_batch(batch):
    return batch.sum(axis=1)


def sphere(genome):
    return float((genome * genome).sum())


def sphere_batch(batch):
    return (batch * batch).sum(axis=1)


def without_seconds(records):
    """Statistics records without the wall time, the one field that differs between equal runs."""
    return [{k: v for k, v in record.items() if k != "seconds"} for record in records]


def runner_statistics(path):
    """The records of the runner's statistics file, without the wall time."""
    with open(path, newline="") as file:
        rows = [row for row in csv.reader(file) if not row[0].startswith("#")]
    header, records = rows[0], rows[1:]
    return [{name: (int(value) if name in ("generation", "deme", "evaluations") else float(value))
             for name, value in zip(header, row) if name != "seconds"} for row in records]


@pytest.fixture
def runner():
    """The built vendil program, which the module's runs are compared with."""
    path = os.environ.get("VENDIL_RUNNER")
    if not path:
        pytest.skip("VENDIL_RUNNER names no runner (run the tests through ctest)")
    return path


@pytest.fixture
def in_tmp(tmp_path, monkeypatch):
    """A fresh working folder: the examples write their milestones into the working folder."""
    monkeypatch.chdir(tmp_path)
    return tmp_path
