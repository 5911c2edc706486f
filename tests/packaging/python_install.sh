#!/usr/bin/env bash
# python_install.sh BUILD_DIR PYTHON MODULE_DIR: `cmake --install` under a fresh prefix puts the
# package orvex where the interpreter finds it (MODULE_DIR below the prefix), and it loads the
# installed sample log from there, not from the build tree.
set -euo pipefail
build="$1" python="$2" module_dir="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
PYTHONPATH="$prefix/$module_dir" "$python" - "$prefix" <<'PY'
import sys
import orvex
prefix = sys.argv[1]
assert orvex.__file__.startswith(prefix), orvex.__file__
log = orvex.load(prefix + "/share/orvex-decoder/examples/orvex1-sample.log")
assert log.frames > 0 and len(log.series(33)[0]) > 0
print("installed orvex loads", log.frames, "frames")
PY
