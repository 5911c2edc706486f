#!/usr/bin/env bash
# completion.sh COMPLETION ORVEX_DECODE: the bash completion of orvex-decode offers the commands
# and options the program's --help names and the indices of its parameters command, in the
# places where each belongs.
set -uo pipefail
export LC_ALL=C
completion="$1" decode="$2"
# Once on its own, and once more over bash-completion's helpers when they are there.
if [ "${3:-}" != with-helpers ] && [ -f /usr/share/bash-completion/bash_completion ]; then
    bash "$0" "$completion" "$decode" with-helpers || exit 1
fi
if [ "${3:-}" = with-helpers ]; then
    # Without the user's own completion file, which could redefine what is tested here.
    export BASH_COMPLETION_USER_FILE=/dev/null
    # shellcheck disable=SC1091
    source /usr/share/bash-completion/bash_completion
    echo "with bash-completion's helpers:"
fi
# shellcheck disable=SC1090
source "$completion"
failures=0
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cd "$work" && touch pass.log other.log my.toml && mkdir logs

# The sorted completions of a command line whose last word is being completed ("" = a new word).
complete_line() {
    COMP_WORDS=("$decode" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _orvex_decode
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {  # expect WANTED WORDS...
    local wanted="$1"; shift
    local got; got="$(complete_line "$@" | tr '\n' ' ' | sed 's/ $//')"
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: orvex-decode $* <TAB>"; echo "  wanted: $wanted"; echo "  got:    $got"
        failures=$((failures + 1))
    fi
}

help="$("$decode" --help)"
commands="$(sed -n '/^Commands:/,/^$/p' <<<"$help" | grep -o '^  [a-z]\+' | tr -d ' ' | sort | tr '\n' ' ' | sed 's/ $//')"
indices="$("$decode" parameters | cut -f1 | grep -x '[0-9]\+' | sort | tr '\n' ' ' | sed 's/ $//')"
indices3="$("$decode" parameters | cut -f1 | grep -x '3[0-9]*' | sort | tr '\n' ' ' | sed 's/ $//')"
[ "$(wc -w <<<"$indices")" -eq 136 ] || { echo "FAIL: parameters gave $(wc -w <<<"$indices") indices"; failures=$((failures + 1)); }

expect "$commands" ""
expect "$commands" --decimal-separator , ""
expect "series" se
expect "-- --decimal-separator --derived --follow --help --keep-duplicates --recursive --version" --
expect "-- --decimal-separator --derived --follow --help --keep-duplicates --recursive --version" series pass.log --
expect "-- --decimal-separator --derived --help --keep-duplicates --output --recursive --semicolon --sets --version" csv pass.log --
expect "--limits" limits pass.log --l
expect ", ." --decimal-separator ""
expect "adcs2 eps2 eps3" csv pass.log --sets ""
expect "eps2,adcs2 eps2,eps3" csv pass.log --sets eps2,
expect "logs my.toml other.log pass.log" series ""
expect "$indices" series pass.log ""
expect "$indices3" --decimal-separator , series pass.log 3
expect "$indices" explain -- pass.log ""
expect "last" explain pass.log 33 ""
expect "" parameters ""
expect "" series pass.log 33 ""
expect "logs my.toml" limits pass.log --limits ""
expect "logs my.toml other.log pass.log" limits pass.log ""
# Several logs: a second one, and a prefix after --output.
expect "logs my.toml other.log pass.log" frames pass.log ""
expect "other.log" csv pass.log o
expect "logs my.toml other.log pass.log" csv pass.log --output ""
expect "other.log" series pass.log o
expect "$indices3" series pass.log other.log 3
expect "last" explain pass.log other.log 33 ""
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
