#!/usr/bin/env bash
# mime_type.sh MIME_XML SAMPLE_LOG: the shared-mime-info package gives a telemetry log our type by
# its content, and leaves other *.log files (a frame quoted in a line included) their own type.
set -uo pipefail
xml="$1" sample="$2"
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$xml" "$work/mime/packages/orvex-decoder.xml"
update-mime-database "$work/mime" >/dev/null 2>&1 || { echo "FAIL: update-mime-database"; exit 1; }
cp "$sample" "$work/pass.log"
echo "an application's log line" >"$work/other.log"
printf 'received: PACKET 01 00 00 19\n' >"$work/word.log"
failures=0
expect() {  # expect TYPE FILE
    local got
    got="$(XDG_DATA_HOME="$work" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type \
        "$work/$2" | sed -n 's/.*standard::content-type: //p')"
    if [ "$got" != "$1" ]; then
        echo "FAIL: $2 is $got, not $1"
        failures=$((failures + 1))
    fi
}
expect text/x-orvex1-log pass.log
expect text/x-log other.log
expect text/x-log word.log
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
