"""Fixtures of the orvex module's tests: the command-line tool the module is compared with, and
the logs both read (the sample log, a damaged simulated log, an archive folder of passes).

CTest passes ORVEX_DECODE, ORVEX_SIMULATE and ORVEX_SAMPLES and puts the built package on
PYTHONPATH.
"""

import os
import subprocess
from pathlib import Path

import pytest

DECODE = os.environ.get("ORVEX_DECODE", "orvex-decode")
SIMULATE = os.environ.get("ORVEX_SIMULATE", "orvex-simulate")
SAMPLES = Path(os.environ.get("ORVEX_SAMPLES", Path(__file__).parents[2] / "samples"))


class Run:
    def __init__(self, status, out, err):
        self.status, self.out, self.err = status, out, err

    def lines(self):
        return self.out.splitlines()


def cli(*args):
    """orvex-decode with args; status, standard output and error as text."""
    p = subprocess.run([DECODE, *map(str, args)], capture_output=True, env={"LC_ALL": "C"})
    return Run(p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8"))


def simulate(*args):
    subprocess.run([SIMULATE, *map(str, args)], check=True, capture_output=True)


@pytest.fixture(scope="session")
def sample_log():
    return str(SAMPLES / "orvex1-sample.log")


@pytest.fixture(scope="session")
def damaged_log(tmp_path_factory):
    path = tmp_path_factory.mktemp("damaged") / "damaged.log"
    simulate("--frames", 6000, "--seed", 3, "--malformed", 0.05, "--output", path)
    return str(path)


@pytest.fixture(scope="session")
def archive_folder(tmp_path_factory):
    folder = tmp_path_factory.mktemp("archive") / "passes"
    simulate("--frames", 6000, "--seed", 4, "--passes-to", folder, "--second-station", 0.5)
    return str(folder)


@pytest.fixture(scope="session", params=["sample", "damaged", "archive"])
def any_log(request):
    """Each of the three logs in turn: its operand for orvex-decode and orvex.load."""
    return request.getfixturevalue({"sample": "sample_log", "damaged": "damaged_log",
                                    "archive": "archive_folder"}[request.param])
