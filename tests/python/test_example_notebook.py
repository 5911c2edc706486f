"""docs/python-example.ipynb runs headless: through jupyter nbconvert when a Python kernel is
installed, otherwise its code cells as one script."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

NOTEBOOK = Path(__file__).parents[2] / "docs" / "python-example.ipynb"


def environment():
    env = dict(os.environ, MPLBACKEND="Agg")
    env["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    env.pop("ORVEX_LOG", None)
    return env


def has_kernel():
    if shutil.which("jupyter-nbconvert") is None:
        return False
    return subprocess.run([sys.executable, "-c", "import ipykernel"]).returncode == 0


def test_example_notebook_runs(tmp_path):
    if has_kernel():
        run = subprocess.run(["jupyter-nbconvert", "--to", "notebook", "--execute",
                              "--output-dir", str(tmp_path), str(NOTEBOOK)],
                             capture_output=True, text=True, env=environment())
        assert run.returncode == 0, run.stderr
        assert (tmp_path / NOTEBOOK.name).exists()
        return
    import nbformat
    cells = nbformat.read(NOTEBOOK, as_version=4).cells
    script = tmp_path / "example.py"
    script.write_text("\n\n".join(c.source for c in cells if c.cell_type == "code"))
    run = subprocess.run([sys.executable, str(script)], cwd=NOTEBOOK.parent,
                         capture_output=True, text=True, env=environment())
    assert run.returncode == 0, run.stderr
    assert "readings from 2012-03-17" in run.stdout
    assert "mA per deg C" in run.stdout and "nan mA" not in run.stdout
