"""Every accessor of orvex.Log against what orvex-decode prints for the same log: the sample log,
a damaged simulated log and an archive folder of two stations' passes."""

import csv
import io
import math
import os

import numpy as np
import pytest

import orvex
from conftest import cli

# Parameters of every packet and of every value kind: reals, whole-number counters, flag words.
INDICES = [33, 37, 69, 100, 135, 288, 304, 330, 352, 363]

_logs = {}


def loaded(path):
    if path not in _logs:
        _logs[path] = orvex.load(path)
    return _logs[path]


def value_text_matches(cli_text, value):
    """A CLI value text (15 significant digits) and the module's typed value are the same value."""
    if isinstance(value, str):
        return cli_text == value
    if isinstance(value, (int, np.integer)):
        return cli_text == str(value)
    return math.isclose(float(cli_text), float(value), rel_tol=1e-14, abs_tol=1e-300)


def frame_time_text(t):
    """numpy datetime64[ms] as the frame time text DD.MM.YYYY hh:mm:ss."""
    s = str(t.astype("datetime64[s]"))  # YYYY-MM-DDThh:mm:ss
    return f"{s[8:10]}.{s[5:7]}.{s[0:4]} {s[11:19]}"


def test_frames_and_the_load_warnings(any_log):
    log = loaded(any_log)
    run = cli("frames", any_log)
    assert run.status == 0
    assert log.frames == len(run.lines())
    assert log.load_report.frames == log.frames
    warned = [line.removeprefix("orvex-decode: warning: ") for line in run.err.splitlines()]
    assert log.load_report.lines == warned
    for w in log.load_report.warnings:
        assert w.line >= 1 and w.reason
        assert any(str(w.line) in line for line in warned)


def test_damage_is_reported_with_file_and_line(damaged_log, archive_folder):
    report = loaded(damaged_log).load_report
    assert report.warnings, "a log with 5 % damaged lines warns"
    assert all(w.file == "" for w in report.warnings)
    assert loaded(archive_folder).load_report.duplicates_dropped > 0


def test_parameters_are_those_the_cli_lists():
    rows = cli("parameters").lines()[1:]
    params = orvex.parameters()
    assert [f"{p.index}\t{p.caption}\t{p.unit}\t{p.page}\t{p.packet}" for p in params] == rows
    assert all(p.expression is None for p in params)


@pytest.mark.parametrize("index", INDICES)
def test_series_is_the_cli_series(any_log, index):
    log = loaded(any_log)
    run = cli("series", any_log, index)
    assert run.status in (0, 3), run.err  # 3: the scan stopped; the lines before it count
    times, values = log.series(index)
    assert times.dtype == np.dtype("datetime64[ms]")
    assert values.dtype.kind in "fiU"
    assert len(times) == len(values) == len(run.lines())
    rows = log.series_rows(index)
    for k, line in enumerate(run.lines()):
        label, rest = line.split(" UTC:   ", 1)
        unit = orvex.parameters()[[p.index for p in orvex.parameters()].index(index)].unit
        text = rest[: len(rest) - len(unit) - 1]  # value text, " ", unit
        assert value_text_matches(text, values[k]), (k, line, values[k])
        if len(label) == 19:  # a line of another length is labelled by its own characters
            assert frame_time_text(times[k]) == label, (k, line)
        assert 1 <= rows[k] <= log.frames


def test_table_is_the_cli_table(any_log):
    log = loaded(any_log)
    run = cli("table", any_log)
    assert run.status == 0
    rows = list(csv.reader(io.StringIO(run.out)))
    header, rows = rows[0], rows[1:]
    df = log.table()
    assert len(df) == len(rows)
    indices = [p.index for p in orvex.parameters()]
    assert header[2:] == [f"{p.index} {p.caption}" for p in orvex.parameters()]
    columns = {i: df[i].to_numpy() for i in indices}
    kinds = df["packet_kind"].to_numpy()
    for r, row in enumerate(rows):
        assert int(row[1]) == kinds[r]
        for c, i in enumerate(indices):
            cell, value = row[2 + c], columns[i][r]
            if cell == "":
                assert value == "" or (isinstance(value, float) and math.isnan(value)), (r, i)
            else:
                assert value_text_matches(cell, value), (r, i, cell, value)


def test_table_of_some_parameters_keeps_only_their_packets_rows(sample_log):
    log = loaded(sample_log)
    df = log.table([33, 37, 69])
    assert list(df.columns) == ["row", "packet_kind", 33, 37, 69]
    assert set(df["packet_kind"]) == {21, 22}
    assert df.index.name == "time" and str(df.index.dtype) == "datetime64[ns]"
    times, volts = log.series(33)
    battery = df[df["packet_kind"] == 21]
    np.testing.assert_array_equal(battery[33].to_numpy(), volts)
    np.testing.assert_array_equal(battery.index.to_numpy().astype("datetime64[ms]"), times)


def test_current_beacons_and_time_frames_are_the_cli_texts(any_log):
    log = loaded(any_log)
    current = log.current()
    assert [f"{i}\t{t}" for i, t in current.items()] == cli("current", any_log).lines()
    assert log.beacons() == cli("beacons", any_log).lines()
    assert log.time_frames() == cli("timeframes", any_log).lines()


def test_excursions_are_the_cli_limits(any_log):
    run = cli("limits", any_log)
    assert run.status in (0, 5)
    got = [f"{e.index}\t{e.caption}\t{e.state}\t{e.start}\t{e.end}\t{e.worst}\t{e.frames}"
           for e in loaded(any_log).excursions()]
    assert got == run.lines()[1:]


def test_explain_is_the_cli_explanation(any_log):
    log = loaded(any_log)
    for index in INDICES:
        rows = log.series_rows(index)
        for row in ["last", *[int(r) for r in rows[:: max(1, len(rows) // 3)]]]:
            run = cli("explain", any_log, index, row)
            assert run.status == 0, run.err
            assert log.explain(index, row) == run.out


def test_a_limits_file_is_used_and_its_problems_warned(sample_log, tmp_path):
    strict = tmp_path / "strict.toml"
    strict.write_text("[33]\nred_low = 4.05\n")
    with_file = orvex.load(sample_log, limits=strict).excursions()
    assert [e.index for e in with_file if e.index == 33]
    assert [e.index for e in loaded(sample_log).excursions() if e.index == 33] == []
    expected = cli("limits", sample_log, "--limits", strict)
    assert [f"{e.index}\t{e.caption}\t{e.state}\t{e.start}\t{e.end}\t{e.worst}\t{e.frames}"
            for e in with_file] == expected.lines()[1:]
    broken = tmp_path / "broken.toml"
    broken.write_text("[33\n")
    with pytest.warns(UserWarning, match="broken.toml:1"):
        log = orvex.load(sample_log, limits=broken)
    assert log.load_report.limits
    assert log.excursions() == loaded(sample_log).excursions()


def test_several_logs_and_options_load_as_the_cli_takes_them(archive_folder):
    import glob
    import os
    files = sorted(glob.glob(os.path.join(archive_folder, "*.log")))
    assert len(files) > 2
    for args, kwargs in [(files, {}), ([archive_folder], {"keep_duplicates": True}),
                         (files[:2], {"keep_duplicates": True})]:
        log = orvex.load(*args, **kwargs)
        options = ["--keep-duplicates"] if kwargs else []
        assert log.frames == len(cli("frames", *options, *args).lines())
        assert log.beacons() == cli("beacons", *options, *args).lines()


def test_series_of_a_long_log_is_its_table_column(tmp_path):
    # Beyond a million frames a series is built in two halves on two threads; the table's
    # columns are built by another path in one pass.
    from conftest import simulate
    path = tmp_path / "long.log"
    simulate("--frames", 1_200_000, "--seed", 5, "--malformed", 0.001, "--output", path)
    log = orvex.load(path)
    for index in [33, 288, 330, 352]:
        times, values = log.series(index)
        column = log.table([index])
        held = column[index].to_numpy()
        present = held != "" if held.dtype.kind in "UO" else ~np.isnan(held.astype(float))
        np.testing.assert_array_equal(log.series_rows(index), column["row"].to_numpy()[present])
        np.testing.assert_array_equal(values, held[present])
        np.testing.assert_array_equal(times, column.index.to_numpy()[present].astype(times.dtype))
    os.remove(path)
