"""Arrays outlive their Log; progress reaches the callback; a followed log yields its new frames."""

import gc
import os
import threading
import time
import weakref

import numpy as np
import pandas
import pytest

import orvex

BOUND = 60  # seconds: a generous bound for what a followed log must show


def test_arrays_stay_valid_after_their_log_is_gone(sample_log):
    log = orvex.load(sample_log)
    times, volts = log.series(33)
    table = log.table([33, 69])
    view = log.frame_bytes()
    expected = (times.copy(), volts.copy(), view.copy(), table[69].to_numpy().copy())
    watch = weakref.ref(log)
    del log
    gc.collect()
    assert watch() is None
    # Other allocations would reuse memory the arrays still pointed into.
    junk = [orvex.load(sample_log).frame_bytes().copy() for _ in range(3)]
    np.testing.assert_array_equal(times, expected[0])
    np.testing.assert_array_equal(volts, expected[1])
    np.testing.assert_array_equal(view, expected[2])
    np.testing.assert_array_equal(table[69].to_numpy(), expected[3])
    assert junk[0].shape == view.shape


def test_frame_bytes_is_a_read_only_view_of_the_frames(sample_log):
    log = orvex.load(sample_log)
    view = log.frame_bytes()
    assert view.shape == (log.frames, 32) and view.dtype == np.uint8
    assert view.base is not None and not view.flags.writeable and not view.flags.owndata
    with pytest.raises(ValueError):
        view[0, 0] = 1
    first = log.explain(33, int(log.series_rows(33)[0]))
    line = next(l for l in first.splitlines() if l.startswith("Line:"))
    hex_bytes = bytes(int(h, 16) for h in line.split()[2:34])
    slot = int(log.series_rows(33)[0])
    assert hex_bytes[0] == view[slot - 1, 0] == 2  # packet type of the battery frames


def test_progress_is_reported_sparingly_and_ends_at_one(tmp_path):
    from conftest import simulate
    path = tmp_path / "big.log"
    simulate("--frames", 200000, "--output", path)
    shares = []
    log = orvex.load(path, progress=shares.append)
    assert log.frames == 200000
    assert shares and shares[-1] == 1.0
    assert len(shares) <= 102
    assert shares == sorted(shares) and all(0 <= s <= 1 for s in shares)


def test_an_exception_in_the_progress_callback_reaches_the_caller(sample_log):
    def fail(share):
        raise RuntimeError("stop")
    with pytest.raises(RuntimeError, match="stop"):
        orvex.load(sample_log, progress=fail)


def test_other_threads_run_while_a_log_loads(sample_log, tmp_path):
    # The load waits for a FIFO that this thread writes: were the interpreter's lock held while
    # loading, the writer could never run (and CTest's timeout would end the test).
    fifo = tmp_path / "pipe.log"
    os.mkfifo(fifo)
    loaded = {}
    reader = threading.Thread(target=lambda: loaded.setdefault("log", orvex.load(fifo)))
    reader.start()
    with open(sample_log, "rb") as source, open(fifo, "wb") as pipe:
        pipe.write(source.read())
    reader.join(BOUND)
    assert not reader.is_alive()
    assert loaded["log"].frames == orvex.load(sample_log).frames


def lines_of(path, first, count):
    with open(path, "rb") as f:
        return f.read().splitlines(keepends=True)[first:first + count]


def test_follow_yields_the_frames_appended(sample_log, tmp_path):
    path = tmp_path / "growing.log"
    all_lines = lines_of(sample_log, 0, 2500)
    path.write_bytes(b"".join(all_lines[:1000]))
    log = orvex.load(path)
    assert log.frames == 1000
    before, _ = log.series(33)  # the Log keeps the packet's rows as of 1000 frames
    whole = orvex.load(sample_log).table([33, 69])
    expected = whole[(whole["row"] > 1000) & (whole["row"] <= 1500)]
    follower = log.follow([33, 69], interval=0.05, timeout=BOUND)
    with open(path, "ab") as f:
        f.write(b"".join(all_lines[1000:1500]))
    batches = []
    while sum(len(b) for b in batches) < len(expected):
        batches.append(next(follower))  # StopIteration after BOUND seconds without frames
    assert log.frames == 1500
    # A followed log's byte column grows and may move: frame_bytes() copies it meanwhile.
    assert log.frame_bytes().flags.owndata and log.frame_bytes().shape == (1500, 32)
    new = pandas.concat(batches)
    np.testing.assert_array_equal(new["row"].to_numpy(), expected["row"].to_numpy())
    np.testing.assert_array_equal(new[33].to_numpy(), expected[33].to_numpy())
    np.testing.assert_array_equal(new.index.to_numpy(), expected.index.to_numpy())
    # The Log follows too: its series is that of the first 1500 lines loaded at once.
    part = tmp_path / "part.log"
    part.write_bytes(b"".join(all_lines[:1500]))
    fresh = orvex.load(part)
    for followed, loaded_at_once in zip(log.series(33), fresh.series(33)):
        np.testing.assert_array_equal(followed, loaded_at_once)
    np.testing.assert_array_equal(log.series_rows(33), fresh.series_rows(33))
    assert len(log.series(33)[0]) > len(before)
    follower.close()


def test_follow_ends_after_its_timeout_and_raises_when_the_log_is_deleted(sample_log, tmp_path):
    path = tmp_path / "short.log"
    path.write_bytes(b"".join(lines_of(sample_log, 0, 100)))
    log = orvex.load(path)
    assert list(log.follow(interval=0.01, timeout=0.05)) == []
    follower = log.follow(interval=0.01, timeout=BOUND)
    os.remove(path)
    with pytest.raises(orvex.LoadError) as gone:
        next(follower)
    assert gone.value.path == str(path)


def test_follow_ends_quietly_on_keyboard_interrupt(sample_log, tmp_path):
    path = tmp_path / "quiet.log"
    path.write_bytes(b"".join(lines_of(sample_log, 0, 100)))
    log = orvex.load(path)
    calls = []

    def interrupt(_):
        calls.append(1)
        raise KeyboardInterrupt

    real_sleep = orvex._time.sleep
    orvex._time.sleep = interrupt
    try:
        assert list(log.follow(timeout=BOUND)) == []
    finally:
        orvex._time.sleep = real_sleep
    assert calls == [1]
    assert log.frames == 100
