#!/usr/bin/env python3
"""The Python module against orvex-decode on the same logs, in the same run.

For each log: the best wall time of `orvex-decode current LOG` and its peak resident memory, and
in a fresh interpreter the best time of orvex.load(LOG), the time of the first series(33) (which
also finds its packet's rows), the best of the later ones and of table([33, 37, 69])
(a DataFrame when pandas is there), their wall and processor times (the latter
tells what a busy machine's wall time hides), with that process's peak resident memory after the load (and
less what the interpreter held before it), and at the end (with the series and table made). Prints one table with the ratios and the goals.

Usage: python_bench.py --decode BIN --pythonpath DIR [--runs N] LOG...
"""

import argparse
import json
import os
import subprocess
import sys
import time

CHILD = r"""
import json, resource, sys, time
import orvex
try:
    import pandas
except ImportError:
    pass
path, runs = sys.argv[1], int(sys.argv[2])
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
cpu = {}
def best(f, name=None):
    times, cpus, value = [], [], None
    for _ in range(runs):
        value = None  # one log at a time, as one orvex-decode holds one
        t, c = time.perf_counter(), time.process_time()
        value = f()
        times.append(time.perf_counter() - t); cpus.append(time.process_time() - c)
    cpu[name] = min(cpus)
    return min(times), value
load, log = best(lambda: orvex.load(path), "load")
loaded = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
log.series(33)  # the first of a packet also finds the packet's rows, which the Log then keeps
first = time.perf_counter() - start
series, (t, v) = best(lambda: log.series(33), "series")
table, df = best(lambda: log.table([33, 37, 69]), "table")
print(json.dumps({"load": load, "series": series, "series_first": first, "table": table, "frames": log.frames,
                  "rows": len(df), "load_cpu": cpu["load"], "series_cpu": cpu["series"], "table_cpu": cpu["table"], "before_kb": before, "loaded_kb": loaded,
                  "peak_kb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss}))
"""


def cli_run(decode, log):
    start = time.perf_counter()
    p = subprocess.Popen([decode, "current", log], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"python_bench: orvex-decode current {log} failed")
    return elapsed, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def module_run(python, pythonpath, log, runs):
    env = dict(os.environ, PYTHONPATH=pythonpath)
    out = subprocess.run([python, "-c", CHILD, log, str(runs)], env=env, check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--decode", required=True)
    ap.add_argument("--pythonpath", required=True)
    ap.add_argument("--python", default=sys.executable)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("logs", nargs="+")
    a = ap.parse_args()
    print(f"{'frames':>10} {'decode s':>9} {'load s':>8} {'ratio':>6} {'cpu':>6} {'first ms':>9} "
          f"{'series ms':>10} "
          f"{'cpu ms':>8} {'table s':>8} {'cpu s':>8} {'CLI MB':>7} {'py MB':>7} {'ratio':>6} {'py-base MB':>10} "
          f"{'+table MB':>8}")
    for log in a.logs:
        cli = [cli_run(a.decode, log) for _ in range(a.runs)]
        cli_time, cli_kb = min(r[0] for r in cli), max(r[1] for r in cli)
        cli_cpu = min(r[2] for r in cli)
        m = module_run(a.python, a.pythonpath, log, a.runs)
        print(f"{m['frames']:>10} {cli_time:>9.3f} {m['load']:>8.3f} {m['load'] / cli_time:>6.2f} "
              f"{m['load_cpu'] / cli_cpu:>6.2f} {m['series_first'] * 1000:>9.1f} "
              f"{m['series'] * 1000:>10.1f} {m['series_cpu'] * 1000:>8.1f} {m['table']:>8.3f} "
              f"{m['table_cpu']:>8.3f} {cli_kb / 1024:>7.0f} "
              f"{m['loaded_kb'] / 1024:>7.0f} {m['loaded_kb'] / cli_kb:>6.2f} "
              f"{(m['loaded_kb'] - m['before_kb']) / 1024:>10.0f} {m['peak_kb'] / 1024:>8.0f}")
    print("goals: load ratio <= 1.2, series(33) <= 50 ms and table([33, 37, 69]) <= 1 s at 10 M "
          "frames, memory ratio <= 1.2")


if __name__ == "__main__":
    main()
