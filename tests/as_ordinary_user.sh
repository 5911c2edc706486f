#!/usr/bin/env bash
# Runs a test executable's cases that need an ordinary user (files the caller may not read or
# write) as `nobody` when the suite runs as root, as CI does: root reads and writes any file, so
# there those cases would otherwise prove nothing. Not root: exits 77 (CTest's skip), since the
# cases already ran as this user in the executable's own entries.
#
#   tests/as_ordinary_user.sh TEST_EXECUTABLE [ARGS...]
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exit 77

user=nobody
group="$(id -gn "$user")"
# The cases' temporary folders, and a copy of the executable when its own folder is closed to
# that user; removed by root at the end.
scratch="$(mktemp -d /tmp/orvex-as-user.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
mkdir "$scratch/tmp" "$scratch/home"
chown "$user:$group" "$scratch/tmp" "$scratch/home"
chmod 0700 "$scratch/tmp" "$scratch/home"

program="$1"
shift
as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups)
if ! "${as_user[@]}" test -x "$program"; then
    cp "$program" "$scratch/$(basename "$program")"
    chmod 0755 "$scratch/$(basename "$program")"
    program="$scratch/$(basename "$program")"
fi
status=0
"${as_user[@]}" env TMPDIR="$scratch/tmp" HOME="$scratch/home" LC_ALL=C.UTF-8 "$program" "$@" ||
    status=$?
exit "$status"
