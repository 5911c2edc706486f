#!/usr/bin/env bash
# orvex-decode as a user meets it when things go wrong: odd inputs, unwritable output, a full
# disk, a memory limit, the log as an export target. Every case checks the exit status and the
# message; nothing may be lost silently. orvex-decoder's batch render and options too, when it
# was built. Run by CTest:
#   tests/robustness.sh ORVEX_DECODE ORVEX_SIMULATE SAMPLE_LOG SANITIZED(ON|OFF) [ORVEX_DECODER]
set -uo pipefail
decode="$(realpath "$1")" simulate="$(realpath "$2")" sample="$(realpath "$3")"
sanitized="${4:-OFF}"
decoder="${5:+$(realpath "$5")}"
examples="$(dirname "$sample")/../docs"
work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "skip: $*"; }

# expect STATUS MESSAGE-PREFIX -- ARGS...: runs orvex-decode (output discarded) and checks both.
expect() {
    local status="$1" message="$2"; shift 3
    local got
    "$decode" "$@" >/dev/null 2>err.txt; got=$?
    [ "$got" = "$status" ] || fail "orvex-decode $* exited $got, not $status: $(head -c 300 err.txt)"
    if [ -n "$message" ] && ! grep -qF -- "$message" err.txt; then
        fail "orvex-decode $*: no \"$message\" in: $(head -c 300 err.txt)"
    fi
}

cp "$sample" s.log

# --- Inputs that are not logs: refused with status 2 and a reason.
: >empty.log
printf '\r\n\n   \n' >blank.log
# bytes COUNT SEED: COUNT pseudo-random bytes, NULs included, the same for the same SEED in
# every run and on every machine (a linear congruential generator), so a failure can be replayed.
bytes() {
    local x="$2" escapes=() escape i
    for ((i = 0; i < $1; i++)); do
        x=$(((x * 1103515245 + 12345) % 2147483648))
        printf -v escape '\\x%02x' $((x >> 16 & 255))
        escapes+=("$escape")
    done
    printf '%b' "${escapes[@]}"
}
# Binary bytes without digits: a line may well carry a number such as "4" at column 145, and
# such a line is a frame by the log's own rule.
bytes 20000 7 | tr -d '0-9' >binary.log
head -c 5000 /dev/zero >nul.log
mkdir folder.log
ln -s loop.log loop.log
expect 2 "empty.log holds no telemetry frames" -- current empty.log
expect 2 "blank.log is not a telemetry log" -- current blank.log
expect 2 "binary.log is not a telemetry log" -- current binary.log
expect 2 "nul.log is not a telemetry log" -- current nul.log
expect 2 "folder.log holds no .log files" -- current folder.log
expect 2 "Cannot open loop.log: Too many levels of symbolic links" -- current loop.log
expect 2 "Cannot open /dev/zero: a device, not a log file" -- current /dev/zero
# Root reads any file, so as root (CI) this case runs as nobody, in the one folder it may enter.
cp s.log locked.log; chmod 000 locked.log
if [ "$(id -u)" -ne 0 ]; then
    expect 2 "Cannot open locked.log: Permission denied" -- current locked.log
else
    chmod 0711 "$work"
    setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups \
        "$decode" current locked.log >/dev/null 2>err.txt
    got=$?
    [ "$got" = 2 ] || fail "unreadable log as nobody: exited $got: $(head -c 300 err.txt)"
    grep -qF "Cannot open locked.log: Permission denied" err.txt ||
        fail "unreadable log as nobody: $(head -c 300 err.txt)"
    chmod 0700 "$work"
fi

# --- A 200 MB line on standard input: read once, refused, no crash.
head -c 200000000 /dev/zero | tr '\0' A | "$decode" current - >/dev/null 2>err.txt
status=("${PIPESTATUS[@]}")
[ "${status[2]}" = 2 ] || fail "200 MB line: status ${status[2]}"
grep -qF -- "- is not a telemetry log" err.txt || fail "200 MB line: $(head -c 300 err.txt)"

# --- FIFO and pipe give what the file gives.
"$decode" current s.log >file.txt
mkfifo fifo.log
cat s.log >fifo.log &
writer=$!
"$decode" current fifo.log >fifo.txt || fail "FIFO: status $?"
kill "$writer" 2>/dev/null  # a writer whose reader never came would wait for ever
wait
cmp -s file.txt fifo.txt || fail "FIFO output differs from the file's"
cat s.log | "$decode" current - >pipe.txt || fail "pipe: status $?"
cmp -s file.txt pipe.txt || fail "pipe output differs from the file's"

# --- Standard output that cannot be written: status 4 and the reason, for every command.
for args in "frames s.log" "current s.log" "timeframes s.log" "beacons s.log" "table s.log" \
            "series s.log 33" "parameters" "--help" "--version"; do
    # shellcheck disable=SC2086
    "$decode" $args >/dev/full 2>err.txt; got=$?
    [ "$got" = 4 ] || fail "$args >/dev/full exited $got"
    grep -qF "orvex-decode: Cannot write standard output: No space left on device" err.txt ||
        fail "$args >/dev/full: $(cat err.txt)"
    # shellcheck disable=SC2086
    "$decode" $args >&- 2>err.txt; got=$?
    [ "$got" = 4 ] || fail "$args with standard output closed exited $got"
    grep -qF "Cannot write standard output: Bad file descriptor" err.txt ||
        fail "$args with standard output closed: $(cat err.txt)"
done

# Closed standard descriptors are never taken by the files the command opens.
"$decode" csv s.log --sets eps2 >expected.txt
cp s_eps_2.csv expected.csv
"$decode" csv s.log --sets eps2 >&- 2>err.txt; got=$?
[ "$got" = 4 ] || fail "csv with standard output closed: status $got"
cmp -s s_eps_2.csv expected.csv || fail "csv with standard output closed: CSV file differs"
"$decode" csv s.log --sets eps2 >out.txt 2>&- <&- || fail "csv with standard error closed: $?"
cmp -s s_eps_2.csv expected.csv || fail "csv with standard error closed: CSV file differs"
cmp -s out.txt expected.txt || fail "csv with standard error closed: output differs"
rm s_eps_2.csv

# A reader that goes away: SIGPIPE ends the program as usual; ignored, it is status 4.
"$decode" frames s.log | head -1 >/dev/null
[ "${PIPESTATUS[0]}" = 141 ] || fail "frames | head -1: status ${PIPESTATUS[0]}, not 141 (SIGPIPE)"
(
    trap '' PIPE
    "$decode" frames s.log 2>err.txt | head -1 >/dev/null
    echo "${PIPESTATUS[0]}" >status.txt
)
[ "$(cat status.txt)" = 4 ] || fail "frames | head -1 with SIGPIPE ignored: $(cat status.txt)"
grep -qF "Cannot write standard output: Broken pipe" err.txt || fail "EPIPE: $(cat err.txt)"

# --- The CSV export on a full disk (a file size limit stands in for it): status 4, the older
# file kept, no temporary file left.
printf 'older' >s_eps_2.csv
(
    trap '' XFSZ
    ulimit -f 8  # 8 KiB: the EPS #2 file of the sample is larger
    "$decode" csv s.log --sets eps2 >/dev/null 2>err.txt
    echo $? >status.txt
)
[ "$(cat status.txt)" = 4 ] || fail "csv on a full disk: status $(cat status.txt)"
grep -qF "Cannot write s_eps_2.csv: File too large" err.txt || fail "csv full: $(cat err.txt)"
[ "$(cat s_eps_2.csv)" = older ] || fail "csv on a full disk replaced the older file"
ls -A | grep -q orvex-tmp && fail "csv on a full disk left a temporary file"

# --- The log itself as a target, under another name: refused, the log kept.
mkdir d
cp s.log d/Q_eps_2.csv
ln -s Q_eps_2.csv d/Q.log
expect 4 "Cannot write d/Q_eps_2.csv: that is the log itself" -- csv d/Q.log --sets eps2
cmp -s s.log d/Q_eps_2.csv || fail "the log was overwritten through a symbolic link"
ln d/Q_eps_2.csv d/Q_adcs_2.csv
expect 4 "Cannot write d/Q_adcs_2.csv: that is the log itself" -- csv d/Q.log --sets adcs2
cmp -s s.log d/Q_adcs_2.csv || fail "the log was overwritten through a hard link"

# --- A re-export keeps a private file private.
"$decode" csv s.log --sets eps3 >/dev/null || fail "csv eps3"
chmod 600 s_eps_3.csv
"$decode" csv s.log --sets eps3 >/dev/null || fail "csv eps3 again"
[ "$(stat -c %a s_eps_3.csv)" = 600 ] || fail "re-export changed 0600 to $(stat -c %a s_eps_3.csv)"

# --- A memory limit: the load ends with a message, not an abort. (Sanitizers need the address
# space a limit takes away.)
if [ "$sanitized" = ON ]; then
    skip "memory limit: sanitizer builds cannot run under an address-space limit"
elif ! command -v prlimit >/dev/null; then
    fail "prlimit (util-linux) is missing"
else
    prlimit --as=45000000 "$decode" current s.log >/dev/null 2>err.txt ||
        fail "45 MB limit: the sample no longer loads: $(cat err.txt)"
    # A million frames (160 MB) straight from the simulator, never stored on disk.
    "$simulate" --frames 1000000 --seed 5 --output /dev/stdout |
        prlimit --as=45000000 "$decode" current - >/dev/null 2>err.txt
    got="${PIPESTATUS[1]}"
    [ "$got" = 2 ] || fail "memory limit: status $got"
    grep -q "^orvex-decode: Not enough memory to load -" err.txt || fail "memory limit: $(cat err.txt)"
fi

# --- A log written as one file per pass loads as the log; a second station's copies are dropped.
"$simulate" --frames 1500 --seed 3 --output whole.log
"$simulate" --frames 1500 --seed 3 --passes-to passes
[ "$(ls passes | wc -l)" -gt 3 ] || fail "--passes-to wrote $(ls passes | wc -l) file(s)"
"$decode" frames whole.log >whole.txt 2>&1
"$decode" frames passes >passes.txt 2>&1 || fail "frames passes: $(head -c 300 passes.txt)"
cmp -s whole.txt passes.txt || fail "the passes of a log load unlike the log"
"$simulate" --frames 1500 --seed 3 --passes-to two --second-station 1
ls two/*-b.log >/dev/null 2>&1 || fail "--second-station 1 wrote no second station's file"
expect 0 "duplicate frame(s) dropped" -- current two
expect 1 "needs --output PREFIX" -- csv two
"$decode" csv two --output two/archive --sets eps3 >/dev/null 2>err.txt || fail "csv two: $(cat err.txt)"
[ -s two/archive_eps_3.csv ] || fail "csv --output wrote no two/archive_eps_3.csv"

# ===== Memory, threads, long lines and following (one block: its cases share the logs below).
# --- Every address-space limit ends a load, export or follow with status 0 or 2 and the
# message, never a signal (an abort on a failed thread start or allocation) or a hang (the
# reading thread waiting for a read never asked for). The bound only catches a hang.
"$simulate" --frames 100000 --seed 9 --output m100k.log
"$decode" current m100k.log >m100k.txt || fail "m100k.log does not load"
bounded() { timeout -s KILL 120 "$@"; }
if [ "$sanitized" = ON ]; then
    skip "memory limits: sanitizer builds cannot run under an address-space limit"
else
    for mb in 8 10 12 14 16 18 20 22 24 26 28 32 40 64; do
        for command in current "series 33" csv follow; do
            case "$command" in
                csv) args=(csv m100k.log --output "lim$mb/m") && mkdir -p "lim$mb" ;;
                follow) args=(frames m100k.log --follow) ;;
                *) read -ra args <<<"$command" && args=("${args[0]}" m100k.log "${args[@]:1}") ;;
            esac
            if [ "$command" = follow ]; then
                # Following ends with status 0 on SIGTERM once the whole log is printed.
                prlimit --as=$((mb * 1000000)) "$decode" "${args[@]}" >out.txt 2>err.txt &
                follower=$!
                for ((k = 0; k < 600; k++)); do
                    [ "$(wc -l <out.txt)" = 100000 ] && break
                    kill -0 "$follower" 2>/dev/null || break
                    sleep 0.1
                done
                kill -TERM "$follower" 2>/dev/null
                wait "$follower"; got=$?
            else
                bounded prlimit --as=$((mb * 1000000)) "$decode" "${args[@]}" >out.txt 2>err.txt
                got=$?
            fi
            case "$got" in
                0) [ "$command" != current ] || cmp -s out.txt m100k.txt ||
                       fail "$mb MB, $command: output differs from the unlimited one" ;;
                2) grep -qE "^orvex-decode: Not enough memory (to load m100k.log \([0-9]+ frames read\)|to start)$" err.txt ||
                       fail "$mb MB, $command: status 2 with: $(head -c 300 err.txt)" ;;
                4) grep -q "memory" err.txt ||
                       fail "$mb MB, $command: status 4 with: $(head -c 300 err.txt)" ;;
                # Below what the system's loader needs to map the libraries (a debug build needs
                # more): the program never started, so there is nothing of ours to check.
                127) grep -q "error while loading shared libraries" err.txt ||
                       fail "$mb MB, $command: status 127: $(head -c 300 err.txt)" ;;
                *) fail "$mb MB, $command: status $got (a signal or a hang): $(head -c 300 err.txt)" ;;
            esac
        done
    done
fi

# --- No second thread to be had (a process limit): the same output from one thread. Root
# ignores the limit, so it runs as nobody then.
if ! command -v prlimit >/dev/null; then
    fail "prlimit (util-linux) is missing"
elif [ "$sanitized" = ON ]; then
    # The leak checker needs a thread of its own at exit.
    skip "process limit: sanitizer builds cannot run without a second thread"
elif [ "$(id -u)" -ne 0 ]; then
    prlimit --nproc=1 "$decode" current m100k.log >out.txt 2>err.txt || fail "--nproc=1: status $?: $(cat err.txt)"
    cmp -s out.txt m100k.txt || fail "--nproc=1: output differs"
elif command -v setpriv >/dev/null && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    chmod 755 "$work"; chmod 644 m100k.log
    setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nproc=1 \
        "$decode" current m100k.log >out.txt 2>err.txt || fail "--nproc=1 as nobody: status $?: $(cat err.txt)"
    cmp -s out.txt m100k.txt || fail "--nproc=1 as nobody: output differs"
    chmod 700 "$work"
else
    skip "process limit: cannot run as nobody"
fi

# --- A line longer than any log line: skipped in one pass, named by its line, and through a
# pipe in bounded memory (a 256 MB line under a 100 MB address space).
{ head -n 3 s.log; head -c 268435456 /dev/zero | tr '\0' A; printf '\r\n'; sed -n '4,6p' s.log; } |
    if [ "$sanitized" = ON ]; then "$decode" frames -; else prlimit --as=100000000 "$decode" frames -; fi \
        >out.txt 2>err.txt
got="${PIPESTATUS[1]}"
[ "$got" = 0 ] || fail "256 MB line between frames: status $got: $(head -c 300 err.txt)"
grep -qF "line 4: longer than 65536 bytes, which no log line is: skipped" err.txt ||
    fail "256 MB line: no warning naming line 4: $(head -c 300 err.txt)"
[ "$(wc -l <out.txt)" = 6 ] || fail "256 MB line: $(wc -l <out.txt) frames, not the 6 around it"

# --- Following a log that is truncated, rotated or replaced prints what a fresh load prints.
# wait_for FILE TEXT-FILE: until FILE holds what TEXT-FILE holds (a generous bound).
wait_for() {
    for ((k = 0; k < 600; k++)); do cmp -s "$1" "$2" && return 0; sleep 0.1; done
    return 1
}
head -n 200 s.log >f.log
"$decode" frames f.log >expected.txt
"$decode" frames f.log --follow >followed.txt 2>follow-err.txt &
follower=$!
wait_for followed.txt expected.txt || fail "follow: the first 200 lines never came"
truncate -s 0 f.log
for ((k = 0; k < 600; k++)); do grep -q "was shortened" follow-err.txt && break; sleep 0.1; done
sed -n '201,250p' s.log >>f.log
"$decode" frames f.log >>expected.txt
wait_for followed.txt expected.txt || fail "follow after truncation: not what a fresh load prints"
mv f.log f.log.1
for ((k = 0; k < 600; k++)); do grep -q "is missing" follow-err.txt && break; sleep 0.1; done
sed -n '251,300p' s.log >f.log
"$decode" frames f.log >>expected.txt
wait_for followed.txt expected.txt || fail "follow after rotation: not what a fresh load prints"
kill -0 "$follower" 2>/dev/null || fail "follow ended at a rotation: $(cat follow-err.txt)"
rm f.log; mkfifo f.log
for ((k = 0; k < 600; k++)); do kill -0 "$follower" 2>/dev/null || break; sleep 0.1; done
wait "$follower"; got=$?
[ "$got" = 2 ] || fail "follow of a log replaced by a FIFO: status $got"
grep -qF "Cannot follow f.log: not a regular file" follow-err.txt ||
    fail "follow of a FIFO: $(cat follow-err.txt)"
# ===== End of the block on memory, threads, long lines and following.
# --- Empty operands are usage errors, never read past the operands.
expect 1 "series takes LOG INDEX, none of them empty" -- series s.log ''
expect 1 "explain takes LOG INDEX ROW, none of them empty" -- explain s.log 33 ''
expect 1 "none of them empty" -- frames ''
expect 1 "none of them empty" -- frames s.log ''
expect 1 "--limits takes a FILE" -- limits s.log --limits ''
# The beacon and time-frame lists have commands of their own.
expect 1 "index 1 is no parameter; beacons LOG prints the beacon texts" -- series s.log 1
expect 1 "index 2 is no parameter; timeframes LOG prints the time frames" -- series s.log 2
# Warnings carry the program's name.
{ head -3 s.log; printf 'not a frame\r\n'; } >warned.log
expect 0 "orvex-decode: warning: " -- current warned.log
# Standard input has no name: its CSV files are stdin_*.csv in the working folder.
"$decode" csv - --sets eps2 <s.log >/dev/null 2>err.txt || fail "csv -: $(cat err.txt)"
[ -s stdin_eps_2.csv ] || fail "csv - wrote no stdin_eps_2.csv: $(ls)"
ls -- -_* >/dev/null 2>&1 && fail "csv - wrote -_*.csv"
rm -f stdin_*.csv

# --- Limits files that are no limits files: the shipped limits apply, the file is named, nothing
# blocks or grows without bound. (The sample has values out of the shipped limits: status 5.)
{ printf '[a'; for ((i = 0; i < 50000; i++)); do printf '.a'; done; printf ']\n'; } >deep.toml
{ printf 'x = '; head -c 100000 /dev/zero | tr '\0' '['; } >deeparray.toml
truncate -s 5M big.toml
mkfifo limits.toml
mkdir limitsdir
for file in deep.toml deeparray.toml big.toml limits.toml limitsdir /dev/zero /dev/null; do
    timeout 20 "$decode" limits s.log --limits "$file" >/dev/null 2>err.txt; got=$?
    [ "$got" = 5 ] || fail "--limits $file: status $got: $(head -c 300 err.txt)"
    grep -qF "orvex-decode: warning: the limits file $file is not used; the shipped limits apply" \
        err.txt || fail "--limits $file: $(head -c 300 err.txt)"
done
for pair in "deep.toml|deep.toml:1:1: nested deeper than 64 levels" \
            "deeparray.toml|deeparray.toml:1:1: nested deeper than 64 levels" \
            "big.toml|big.toml: larger than 4 MB" "limits.toml|limits.toml: not a regular file" \
            "limitsdir|limitsdir: Is a directory" "/dev/zero|/dev/zero: not a regular file"; do
    expect 5 "orvex-decode: warning: ${pair#*|}" -- limits s.log --limits "${pair%%|*}"
done

# --- Folders: entries that cannot be read are named; an unreadable folder is an error.
mkdir -p rec/sub
cp s.log rec/a.log
cp s.log rec/sub/b.log
ln -s gone.log rec/dangling.log
ln -s looping.log rec/looping.log
mkfifo rec/fifo.log
timeout 20 "$decode" frames rec >/dev/null 2>err.txt; got=$?
[ "$got" = 0 ] || fail "folder with odd entries: status $got: $(head -c 300 err.txt)"
for entry in "rec/dangling.log: a dangling symbolic link, skipped" \
             "rec/looping.log: Too many levels of symbolic links, skipped" \
             "rec/fifo.log: not a regular file, skipped"; do
    grep -qF "orvex-decode: warning: $entry" err.txt || fail "folder: no \"$entry\": $(cat err.txt)"
done
# Permissions bind every user but root; the unprivileged cases run as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 &&
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ "${#as_user[@]}" -gt 0 ]; then
    chmod 755 "$work"
    chmod -R a+rX rec
    chmod 000 rec/sub
    "${as_user[@]}" "$decode" --recursive frames rec >/dev/null 2>err.txt; got=$?
    [ "$got" = 2 ] || fail "unreadable sub-folder: status $got"
    grep -qF "orvex-decode: Cannot open rec/sub: Permission denied" err.txt ||
        fail "unreadable sub-folder: $(cat err.txt)"
    "${as_user[@]}" "$decode" frames rec/sub >/dev/null 2>err.txt; got=$?
    [ "$got" = 2 ] || fail "unreadable folder: status $got"
    grep -qF "orvex-decode: Cannot open rec/sub: Permission denied" err.txt ||
        fail "unreadable folder: $(cat err.txt)"
    chmod 755 rec/sub
    chmod 700 "$work"
else
    skip "unreadable folders: no unprivileged user to run as"
fi

# --- orvex-simulate: a usage error says why, status 1.
"$simulate" --frames x >/dev/null 2>err.txt; got=$?
[ "$got" = 1 ] || fail "orvex-simulate --frames x: status $got"
grep -qF "orvex-simulate: --frames takes a whole number" err.txt || fail "simulate: $(cat err.txt)"
"$simulate" --bogus 1 >/dev/null 2>err.txt; got=$?
[ "$got" = 1 ] && grep -qF "orvex-simulate: unknown option --bogus" err.txt ||
    fail "orvex-simulate --bogus: status $got: $(cat err.txt)"
"$simulate" --frames 5 --output nowhere/x.log 2>err.txt; got=$?
[ "$got" = 4 ] && grep -qF "orvex-simulate: cannot write nowhere/x.log: No such file or directory" err.txt ||
    fail "orvex-simulate into a missing folder: status $got: $(cat err.txt)"

"$simulate" --help >/dev/full 2>err.txt; got=$?
[ "$got" = 4 ] && grep -qF "orvex-simulate: Cannot write standard output: No space left on device" err.txt ||
    fail "orvex-simulate --help >/dev/full: status $got: $(cat err.txt)"

# --- orvex-decoder: its options, its standard output, and every file its batch render reads
# and writes.
if [ -z "$decoder" ]; then
    skip "orvex-decoder was not built"
else
    # expect_render STATUS MESSAGE ARGS...: as expect, for orvex-decoder, with a generous bound.
    expect_render() {
        local status="$1" message="$2"; shift 2
        local got
        env -u XDG_RUNTIME_DIR timeout 60 "$decoder" "$@" >/dev/null 2>err.txt; got=$?
        [ "$got" = "$status" ] || fail "orvex-decoder $* exited $got, not $status: $(head -c 300 err.txt)"
        if [ -n "$message" ] && ! grep -qF -- "$message" err.txt; then
            fail "orvex-decoder $*: no \"$message\" in: $(head -c 300 err.txt)"
        fi
    }
    expect_render 1 "orvex-decoder: unknown option --bogus" --bogus
    expect_render 1 "--version takes no other arguments" --version --help
    expect_render 1 "a LOG operand is empty" ''
    for args in "--version" "--help"; do
        "$decoder" $args >/dev/full 2>err.txt; got=$?
        [ "$got" = 4 ] && grep -qF "orvex-decoder: Cannot write standard output: No space left on device" err.txt ||
            fail "orvex-decoder $args >/dev/full: status $got: $(cat err.txt)"
        "$decoder" $args >&- 2>err.txt; got=$?
        [ "$got" = 4 ] && grep -qF "Cannot write standard output: Bad file descriptor" err.txt ||
            fail "orvex-decoder $args >&-: status $got: $(cat err.txt)"
    done

    # A render writes only through a temporary beside its target, and never over a log.
    cp s.log a.log
    expect_render 0 "" --render --parameters 33 --output good.png a.log
    [ -s err.txt ] && fail "a render wrote to standard error: $(head -c 300 err.txt)"
    [ "$(head -c 4 good.png | od -An -c | tr -d ' ')" = "211PNG" ] || fail "good.png is no PNG"
    for ext in png svg; do
        ln -sf a.log "out.$ext"
        expect_render 4 "cannot write out.$ext: that is the log itself" \
            --render --parameters 33 --output "out.$ext" a.log
        cmp -s s.log a.log || fail "a .$ext render through a symbolic link overwrote the log"
        rm "out.$ext"; ln a.log "out.$ext"
        expect_render 4 "cannot write out.$ext: that is the log itself" \
            --render --parameters 33 --output "out.$ext" a.log
        cmp -s s.log a.log || fail "a .$ext render through a hard link overwrote the log"
        rm "out.$ext"
        cp s.log "b.$ext"
        expect_render 4 "cannot write b.$ext: that is the log itself" \
            --render --parameters 33 --output "b.$ext" "b.$ext"
        cmp -s s.log "b.$ext" || fail "a .$ext render named as its log overwrote the log"
        # A full disk (a file-size limit stands in): status 4, the older file kept whole.
        printf 'older' >"t.$ext"
        (
            trap '' XFSZ
            ulimit -f 20
            env -u XDG_RUNTIME_DIR "$decoder" --render --parameters 33 --output "t.$ext" a.log \
                >/dev/null 2>err.txt
            echo $? >status.txt
        )
        [ "$(cat status.txt)" = 4 ] || fail "render .$ext on a full disk: status $(cat status.txt)"
        grep -qF "cannot write t.$ext: File too large" err.txt || fail "render full: $(cat err.txt)"
        [ "$(cat "t.$ext")" = older ] || fail "render .$ext on a full disk lost the older file"
        ls -A | grep -q orvex-tmp && fail "render .$ext on a full disk left a temporary file"
        expect_render 4 "cannot write nowhere/t.$ext: No such file or directory" \
            --render --parameters 33 --output "nowhere/t.$ext" a.log
    done
    # Killed at any moment, a render leaves the older file or the whole new one, and no temporary.
    for ext in png svg; do
        printf 'older' >"k.$ext"
        env -u XDG_RUNTIME_DIR "$decoder" --render --parameters 33,34,101 --size 8000x8000 \
            --output "k.$ext" a.log >/dev/null 2>&1 &
        renderer=$!
        # Killed once it runs the program: before its exec the child is still this shell.
        for ((i = 0; i < 600; i++)); do
            [ "$(readlink "/proc/$renderer/exe")" = "$decoder" ] && break
            sleep 0.05
        done
        kill -TERM "$renderer"
        wait "$renderer"
        if [ "$(cat "k.$ext")" != older ]; then
            case "$ext" in
                png) tail -c 8 k.png | od -An -c | grep -q 'I   E   N   D' ;;
                svg) tail -c 8 k.svg | grep -q '</svg>' ;;
            esac || fail "a killed .$ext render left a cut file"
        fi
        ls -A | grep -q "orvex-tmp" && fail "a killed .$ext render left a temporary file"
    done
    chmod 640 good.png
    expect_render 0 "" --render --parameters 33 --output good.png a.log
    [ "$(stat -c %a good.png)" = 640 ] || fail "a re-render changed 0640 to $(stat -c %a good.png)"

    # Logs that are none: the render's loader is the command line's, with the same reasons.
    for pair in "/dev/zero|a device, not a log file" "loop.log|Too many levels of symbolic links" \
                "empty.log|holds no telemetry frames" "binary.log|is not a telemetry log" \
                "folder.log|holds no .log files" "rec/dangling.log|No such file or directory"; do
        expect_render 2 "${pair#*|}" --render --parameters 33 --output z.png "${pair%%|*}"
    done

    # Workspaces that are none: refused at once, with the file and the reason.
    mkfifo ws-fifo.json
    { printf '{"format": "orvex-plot-workspace", "panels": [{"traces": ['
      for ((i = 0; i < 20000; i++)); do printf '{"index": 33},'; done
      printf '{"index": 33}]}]}'; } >many.json
    head -c 100000 /dev/zero | tr '\0' '[' >deep.json
    for bad in 99999 -1 33.7 '"33"'; do
        printf '{"format": "orvex-plot-workspace", "panels": [{"traces": [{"index": %s}]}]}' \
            "$bad" >"trace$bad.json"
        expect_render 1 "panel 1: trace 1 names no parameter" --render "trace$bad.json" \
            --output z.png s.log
    done
    expect_render 1 "not a regular file" --render /dev/zero --output z.png s.log
    expect_render 1 "not a regular file" --render ws-fifo.json --output z.png s.log
    expect_render 1 "Is a directory" --render rec --output z.png s.log
    expect_render 1 "traces, more than 136" --render many.json --output z.png s.log
    expect_render 1 "nested deeper than 64 levels" --render deep.json --output z.png s.log
    truncate -s 5M bigws.json
    expect_render 1 "larger than 4 MB" --render bigws.json --output z.png s.log
    [ -e z.png ] && fail "a refused workspace still wrote z.png"
    for ws in "$examples"/plots-example*.json; do
        expect_render 0 "" --render "$ws" --output ok.svg s.log
    done
    # Usage errors say what is allowed.
    expect_render 1 "each from 100 to 16000 pixels" --render --parameters 33 --size 5x5 \
        --output z.png s.log
    expect_render 1 "width and height from 100 to 16000 pixels" --render --parameters 33 \
        --size 50x50 --output z.png s.log
    expect_render 1 "--parameters takes the place of WORKSPACE.json" \
        --render "$examples/plots-example.json" --parameters 33 --output z.png s.log
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all robustness cases passed"
