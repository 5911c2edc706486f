#!/usr/bin/env bash
# man_pages.sh VERSION PROGRAM... -- MANPAGE...: each program's --version names it and VERSION,
# and its man page (same order) documents exactly the options its --help lists (for orvex-decode
# also the commands), and formats without a groff warning.
set -uo pipefail
version="$1"; shift
programs=()
while [ "$1" != "--" ]; do programs+=("$1"); shift; done
shift
pages=("$@")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The long options a text names: "--name" in help text, "\-\-name" in troff.
options_of() { sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u; }

for k in "${!programs[@]}"; do
    program="${programs[$k]}" page="${pages[$k]}"
    name="$(basename "$program")"
    got="$("$program" --version)"
    [ "$got" = "$name $version" ] || fail "$name --version gave '$got', not '$name $version'"
    help="$("$program" --help)" || fail "$name --help exited with $?"
    [ -n "$help" ] || fail "$name --help printed nothing"
    [[ $(sed -n 1p "$page") == *"orvex-decoder $version"* ]] || fail "$page does not name version $version"
    in_help="$(options_of <<<"$help")"
    in_page="$(options_of <"$page" | grep -vx -- '--')"
    [ "$in_help" = "$in_page" ] ||
        fail "$name: options of --help and of $page differ:"$'\n'"$(diff <(echo "$in_help") <(echo "$in_page"))"
    if [ "$name" = orvex-decode ]; then
        commands="$(sed -n '/^Commands:/,/^$/p' <<<"$help" | grep -o '^  [a-z]\+' | tr -d ' ' | sort)"
        documented="$(sed -n '/^\.SH COMMANDS/,/^\.SH OPTIONS/p' "$page" | grep -o '^\.BI\? [a-z]\+' |
                      awk '{print $2}' | sort)"
        [ "$(wc -l <<<"$commands")" -ge 10 ] || fail "only $(wc -l <<<"$commands") commands in --help"
        [ "$commands" = "$documented" ] ||
            fail "commands of --help and of $page differ:"$'\n'"$(diff <(echo "$commands") <(echo "$documented"))"
    fi
    warnings="$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)"
    [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
done
[ "${#programs[@]}" -eq "${#pages[@]}" ] || fail "${#programs[@]} programs but ${#pages[@]} man pages"
echo "${#programs[@]} programs checked, $failures failure(s)"
[ "$failures" -eq 0 ]
