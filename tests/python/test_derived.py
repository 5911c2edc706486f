"""Derived parameters through the module: each accessor against orvex-decode --derived on the
sample log, the derived file's problems as warnings, and a file that cannot be read."""

import csv
import io
import math

import numpy as np
import pandas
import pytest

import orvex
from conftest import cli

BOUND = 60  # seconds: a generous bound for what a followed log must show

# Battery power (one packet's inputs), a rate, a bad line and a division by zero everywhere.
DERIVED = """\
[[derived]]
index = 1001
caption = "Battery Power"
unit = "W"
decimals = 4
expression = "p33 * p37 / 1000"

[[derived]]
index = 1002
caption = "Battery Voltage Rate"
unit = "V/s"
decimals = 6
expression = "rate(p33)"

[[derived]]
index = 1003
caption = "Broken"
expression = "p33 +* 2"

[[derived]]
index = 1004
caption = "Never"
expression = "p33 / (p37 - p37)"
"""
BAD_LINE = 15  # the broken entry's [[derived]] line, which the problem names
DERIVED_INDICES = [1001, 1002]
LIMITS = "[1001]\nred_high = 0.1\nyellow_high = 0.05\n"


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("derived")
    (folder / "derived.toml").write_text(DERIVED)
    (folder / "limits.toml").write_text(LIMITS)
    return str(folder / "derived.toml"), str(folder / "limits.toml")


@pytest.fixture(scope="module")
def log(sample_log, files):
    with pytest.warns(UserWarning) as caught:
        loaded = orvex.load(sample_log, derived=files[0], limits=files[1])
    loaded.caught = [str(w.message) for w in caught]
    return loaded


def with_derived(files, *args):
    return cli(*args, "--derived", files[0])


def test_the_files_problems_are_warned_as_the_cli_warns_them(sample_log, files, log):
    run = with_derived(files, "current", sample_log)
    assert run.status == 0
    warned = [line.removeprefix("orvex-decode: warning: ") for line in run.err.splitlines()]
    report = log.load_report
    assert f"{files[0]}:{BAD_LINE}: " in report.derived[0]
    assert any("1004" in line for line in report.derived), "a division by zero is told"
    assert sorted(report.derived + report.lines) == sorted(warned)
    assert log.caught == report.derived
    # The bad entry alone is left out.
    assert [p.index for p in log.parameters[136:]] == [1001, 1002, 1004]
    with pytest.raises(IndexError, match="1003"):
        log.series(1003)
    assert log.series(1004)[0].size == 0


def test_parameters_are_the_cli_parameters_with_derived(files, log):
    rows = with_derived(files, "parameters").lines()[1:]
    got = [f"{p.index}\t{p.caption}\t{p.unit}\t{p.page}\t{p.packet}\t{p.expression or ''}"
           for p in log.parameters]
    assert got == rows
    assert log.parameters[136] == orvex.Parameter(1001, "Battery Power", "W", "Derived",
                                                  "derived", "p33 * p37 / 1000")
    assert len(orvex.parameters()) == 136, "the module's list holds the decoded ones only"


def frame_time_text(t):
    s = str(t.astype("datetime64[s]"))
    return f"{s[8:10]}.{s[5:7]}.{s[0:4]} {s[11:19]}"


@pytest.mark.parametrize("index, decimals", [(1001, 4), (1002, 6), (1004, 0)])
def test_series_is_the_cli_series(sample_log, files, log, index, decimals):
    run = with_derived(files, "series", sample_log, index)
    assert run.status == 0, run.err
    times, values = log.series(index)
    rows = log.series_rows(index)
    assert times.dtype == np.dtype("datetime64[ms]") and values.dtype == np.float64
    assert len(times) == len(values) == len(rows) == len(run.lines())
    unit = next(p.unit for p in log.parameters if p.index == index)
    for k, line in enumerate(run.lines()):
        label, rest = line.split(" UTC:   ", 1)
        assert frame_time_text(times[k]) == label
        assert math.isclose(float(rest.removesuffix(" " + unit)), values[k],
                            abs_tol=0.5 * 10 ** -decimals)
    assert np.all(np.diff(rows) > 0) and np.all((1 <= rows) & (rows <= log.frames))
    # Battery power is the product of the same frames' decoded values.
    if index == 1001:
        frame = log.table([33, 37]).set_index("row")
        np.testing.assert_allclose(values, frame.loc[rows, 33] * frame.loc[rows, 37] / 1000)


def test_current_is_the_cli_current(sample_log, files, log):
    expected = with_derived(files, "current", sample_log).lines()
    assert [f"{i}\t{t}" for i, t in log.current().items()] == expected
    assert log.current()[1004] == ""


def test_table_has_the_cli_tables_derived_columns(sample_log, files, log):
    run = with_derived(files, "table", sample_log)
    assert run.status == 0
    rows = list(csv.reader(io.StringIO(run.out)))
    header, rows = rows[0], rows[1:]
    df = log.table()
    assert len(df) == len(rows)
    assert header[2:] == [f"{p.index} {p.caption}" for p in log.parameters]
    np.testing.assert_array_equal(df["packet_kind"].to_numpy(), [int(r[1]) for r in rows])
    for c, (index, decimals) in enumerate([(1001, 4), (1002, 6), (1004, 0)], start=2 + 136):
        column = df[index].to_numpy()
        assert column.dtype == np.float64
        for r, row in enumerate(rows):
            if row[c] == "":
                assert math.isnan(column[r]), (r, index)
            else:
                assert math.isclose(float(row[c]), column[r], abs_tol=0.5 * 10 ** -decimals), (r, index)


def test_table_of_derived_indices_keeps_their_samples_rows(log):
    df = log.table([33, 1001, 1002])
    assert list(df.columns) == ["row", "packet_kind", 33, 1001, 1002]
    for index in [1001, 1002]:
        times, values = log.series(index)
        present = ~np.isnan(df[index].to_numpy())
        np.testing.assert_array_equal(df["row"].to_numpy()[present], log.series_rows(index))
        np.testing.assert_array_equal(df[index].to_numpy()[present], values)
    alone = log.table([1001])
    np.testing.assert_array_equal(alone["row"].to_numpy(), log.series_rows(1001))
    np.testing.assert_array_equal(alone.index.to_numpy().astype("datetime64[ms]"),
                                  log.series(1001)[0])


def test_explain_is_the_cli_explanation(sample_log, files, log):
    for index in DERIVED_INDICES:
        rows = log.series_rows(index)
        for row in ["last", *[int(r) for r in rows[:: max(1, len(rows) // 3)]]]:
            run = with_derived(files, "explain", sample_log, index, row)
            assert run.status == 0, run.err
            assert log.explain(index, row) == run.out
    # A frame without a sample, and an index without a definition: the CLI's refusals.
    without = next(r for r in range(1, log.frames + 1) if r not in set(log.series_rows(1001)))
    run = with_derived(files, "explain", sample_log, 1001, without)
    assert run.status == 1
    with pytest.raises(ValueError) as refused:
        log.explain(1001, without)
    assert str(refused.value) == run.err.splitlines()[-1].removeprefix("orvex-decode: ")
    with pytest.raises(ValueError, match="no frame of parameter 1004"):
        log.explain(1004, "last")
    with pytest.raises(IndexError, match="1005"):
        log.explain(1005, 1)


def test_excursions_include_limits_on_derived_indices(sample_log, files, log):
    run = cli("limits", sample_log, "--derived", files[0], "--limits", files[1])
    assert run.status == 5
    got = [f"{e.index}\t{e.caption}\t{e.state}\t{e.start}\t{e.end}\t{e.worst}\t{e.frames}"
           for e in log.excursions()]
    assert got == run.lines()[1:]
    power = [e for e in log.excursions() if e.index == 1001]
    assert power and all(e.state in ("red-high", "yellow-high") for e in power)
    # Its rows are the series' rows: explain takes them.
    assert log.explain(1001, power[0].worst_row).count("Input p3") == 2


@pytest.mark.parametrize("make", [
    pytest.param(lambda d: d / "missing.toml", id="missing"),
    pytest.param(lambda d: d, id="a folder"),
])
def test_a_derived_file_that_cannot_be_read_is_a_load_error(sample_log, tmp_path, make):
    path = str(make(tmp_path))
    run = cli("current", sample_log, "--derived", path)
    assert run.status == 2 and run.out == ""
    with pytest.raises(orvex.LoadError) as failed:
        orvex.load(sample_log, derived=path)
    assert failed.value.path == path
    assert failed.value.reason == run.err.splitlines()[-1].removeprefix("orvex-decode: ")
    assert failed.value.reason.startswith(f"Cannot read {path}: ")


def test_a_derived_file_of_bad_lines_only_leaves_the_decoded_parameters(sample_log, tmp_path):
    path = tmp_path / "bad.toml"
    path.write_text('[[derived]]\nindex = 5\ncaption = "x"\nexpression = "p33"\n')
    with pytest.warns(UserWarning, match="bad.toml:2"):
        log = orvex.load(sample_log, derived=path)
    assert len(log.parameters) == 136
    assert log.current() == orvex.load(sample_log).current()


def test_follow_extends_the_derived_series(sample_log, files, tmp_path):
    with open(sample_log, "rb") as f:
        lines = f.readlines()
    path = tmp_path / "growing.log"
    path.write_bytes(b"".join(lines[:1000]))
    with pytest.warns(UserWarning):
        log = orvex.load(path, derived=files[0])
    part = tmp_path / "part.log"
    part.write_bytes(b"".join(lines[:1500]))
    with pytest.warns(UserWarning):
        whole = orvex.load(part, derived=files[0])
    expected = whole.table([1001, 1002])
    expected = expected[expected["row"] > 1000]
    follower = log.follow([1001, 1002], interval=0.05, timeout=BOUND)
    with open(path, "ab") as f:
        f.write(b"".join(lines[1000:1500]))
    batches = []
    while sum(len(b) for b in batches) < len(expected):
        batches.append(next(follower))  # StopIteration after BOUND seconds without frames
    follower.close()
    new = pandas.concat(batches)
    np.testing.assert_array_equal(new["row"].to_numpy(), expected["row"].to_numpy())
    np.testing.assert_array_equal(new[1001].to_numpy(), expected[1001].to_numpy())
    np.testing.assert_array_equal(new[1002].to_numpy(), expected[1002].to_numpy())
    for index in DERIVED_INDICES:
        np.testing.assert_array_equal(log.series(index)[1], whole.series(index)[1])
        np.testing.assert_array_equal(log.series_rows(index), whole.series_rows(index))
    run = cli("current", part, "--derived", files[0])
    assert [f"{i}\t{t}" for i, t in log.current().items()] == run.lines()
