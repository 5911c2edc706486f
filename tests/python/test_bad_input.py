"""Inputs orvex-decode refuses are refused by orvex.load as a LoadError with the same reason, and
damaged inputs it loads load with the same warnings; none crashes the interpreter. The table is
the core's bad-input table (tests/ingest/bad_input_test.cpp) and the tool's refused operands."""

import os
import random

import pytest

import orvex
from conftest import cli

T0 = 1331978400000  # 2012-03-17 10:00:00 UTC in milliseconds
NOT_A_LOG = "is not a telemetry log (no line carries a receive time)"


def frame_line(byte_map, receive_ms):
    """A frame line as the receiver writes it: the 32 bytes in hex, the receive time at 145."""
    data = [0] * 32
    for n, b in byte_map.items():
        data[n - 1] = b
    line = "PACKET " + " ".join(f"{b:02X}" for b in data)
    return line.ljust(144) + f"{receive_ms:013d}"


def packet_line(type_, subtype, receive_ms, byte_map=None):
    return frame_line({**(byte_map or {}), 1: type_, 4: subtype}, receive_ms)


def bcd(v):
    return (v // 10) * 16 + v % 10


def reference_line(receive_ms, year, month, day, hour, minute, second, counter=0):
    b = {1: 0, 6: bcd(year // 100), 7: bcd(year % 100), 8: bcd(month), 9: bcd(day),
         10: bcd(hour), 11: bcd(minute), 12: bcd(second)}
    for k in range(4):
        b[13 + k] = (counter >> (8 * k)) & 0xFF
    return frame_line(b, receive_ms)


def random_bytes(n, seed):
    return random.Random(seed).randbytes(n)


def counter_frames():
    ff = {i: 0xFF for i in range(5, 33)}
    return "".join(packet_line(t, s, T0, ff) + "\r\n"
                   for t in (1, 2, 3, 4) for s in (0x19, 0x1A, 0x1B)).encode()


def with_receive_time(line, text13):
    return line[:144] + text13 + line[157:]


def invalid_bcd():
    line = reference_line(T0, 2012, 3, 17, 10, 0, 0)
    return (line[:28] + "1A" + line[30:] + "\r\n").encode()


# name, the file's bytes, loads, part of the reason (refused) or of a warning (loaded)
CASES = [
    ("empty file", b"", False, "holds no telemetry frames"),
    ("only empty lines", b"\r\n\n\r\r\n", False, "holds no telemetry frames"),
    ("random bytes", random_bytes(20000, 7), False, NOT_A_LOG),
    ("NUL bytes", bytes(5000), False, NOT_A_LOG),
    ("blank lines", b"   \r\n\t\n  \n", False, NOT_A_LOG),
    ("10 MB single line", b"A" * (10 << 20), False, NOT_A_LOG),
    ("a line of 2 characters", b"PA\r\n", False, NOT_A_LOG),
    ("no number at 145-157",
     (with_receive_time(packet_line(2, 0x19, 0), "  12:00:00 PM") + "\r\n").encode(), False,
     NOT_A_LOG),
    ("random bytes around one frame",
     random_bytes(3000, 8) + b"\n" + packet_line(2, 0x19, T0).encode() + b"\n"
     + random_bytes(3000, 9), True, "without a receive time"),
    ("a 10 MB line after a frame", packet_line(2, 0x19, T0).encode() + b"\n" + b"A" * (10 << 20),
     True, "longer than 65536 bytes"),
    ("receive time of 13 nines", with_receive_time(packet_line(2, 0x19, 0), "9" * 13).encode(),
     True, ""),
    ("reference frame with invalid BCD", invalid_bcd(), True, "not a BCD number"),
    ("reference frame on 31 June", reference_line(T0, 2012, 6, 31, 10, 0, 0).encode(), True,
     "not a valid date"),
    ("reference frame at hour 24", reference_line(T0, 2012, 6, 30, 24, 0, 0).encode(), True,
     "not a valid date"),
    ("reference frame with timer counter 2^31",
     reference_line(T0, 2012, 6, 30, 10, 0, 0, 0x80000000).encode(), True, "exceeds 2147483647"),
    ("counters above 32767 and 2^31 in every packet", counter_frames(), True, ""),
]


@pytest.mark.parametrize("name,content,loads,message", CASES, ids=[c[0] for c in CASES])
def test_bad_logs_are_refused_or_loaded_as_the_cli_does(tmp_path, name, content, loads, message):
    path = tmp_path / "bad.log"
    path.write_bytes(content)
    run = cli("current", path)
    if not loads:
        assert run.status == 2
        with pytest.raises(orvex.LoadError) as refused:
            orvex.load(path)
        assert message in refused.value.reason
        assert run.err == f"orvex-decode: {refused.value.reason}\n"
        assert refused.value.path == str(path)
        assert isinstance(refused.value, OSError)
    else:
        assert run.status == 0, run.err
        log = orvex.load(path)
        warned = [line.removeprefix("orvex-decode: warning: ") for line in run.err.splitlines()]
        assert log.load_report.lines == warned
        assert message in "\n".join(warned)
        assert [f"{i}\t{t}" for i, t in log.current().items()] == run.lines()
        for p in orvex.parameters():  # every accessor on whatever the log holds
            times, values = log.series(p.index)
            assert len(times) == len(values)
            if len(times):
                assert log.explain(p.index, "last")
        log.table()
        log.excursions()
    assert path.read_bytes() == content, "the log file must never change"


def test_folders_devices_and_missing_files_are_refused_with_the_cli_reason(tmp_path):
    empty = tmp_path / "empty"
    empty.mkdir()
    for operands, kwargs in [(["/dev/zero"], {}), (["/dev/null"], {}),
                             ([str(tmp_path / "missing.log")], {}),
                             ([str(empty)], {}), ([str(empty)], {"recursive": True}),
                             ([str(tmp_path / "missing.log"), "/dev/null"], {})]:
        options = ["--recursive"] if kwargs else []
        run = cli("frames", *options, *operands)
        assert run.status == 2
        with pytest.raises(orvex.LoadError) as refused:
            orvex.load(*operands, **kwargs)
        assert run.err == f"orvex-decode: {refused.value.reason}\n"
        assert refused.value.path in operands


def test_bad_arguments_raise_python_errors(sample_log):
    log = orvex.load(sample_log)
    with pytest.raises(TypeError):
        orvex.load()
    with pytest.raises(TypeError):
        orvex.load(42)
    with pytest.raises(orvex.LoadError, match="Cannot read formulas.txt: "):
        orvex.load(sample_log, derived="formulas.txt")
    with pytest.raises(TypeError):
        orvex.load(sample_log, derived=42)
    for index, error in [(0, IndexError), (2, IndexError), (34.0, TypeError), (5, IndexError),
                         (364, IndexError), (1001, IndexError), (999, IndexError), (-33, IndexError), (10**30, IndexError),
                         ("33", TypeError), (True, TypeError), (None, TypeError)]:
        with pytest.raises(error):
            log.series(index)
        with pytest.raises(error):
            log.explain(index, 1)
    with pytest.raises(IndexError):
        log.table([33, 999])
    for row, error in [(0, IndexError), (-1, IndexError), (log.frames + 1, IndexError),
                       (10**30, IndexError), ("first", ValueError), (1.5, TypeError),
                       (1, ValueError)]:  # slot 1 is not a battery frame
        with pytest.raises(error):
            log.explain(33, row)
    assert "Frame:" in log.explain(33, int(log.series_rows(33)[0]))
    with pytest.raises(ValueError):
        next(orvex.load(os.path.dirname(sample_log) + "/", sample_log).follow())


def test_file_names_need_not_be_utf8(sample_log, tmp_path):
    folder = os.fsencode(tmp_path) + b"/\xff\xfe"
    os.mkdir(folder)
    named = folder + b"/pass-\xe9.log"
    with open(sample_log, "rb") as source, open(named, "wb") as copy:
        copy.write(source.read())
    for operand in [named, os.fsdecode(named), folder]:
        log = orvex.load(operand)
        assert log.frames == orvex.load(sample_log).frames
        assert os.fsencode(log.path) in (named, folder)
    with pytest.raises(orvex.LoadError) as refused:
        orvex.load(folder + b"/missing-\xe9.log")
    assert os.fsencode(refused.value.path) == folder + b"/missing-\xe9.log"
    assert os.fsencode(refused.value.reason).startswith(b"Cannot open " + folder)
