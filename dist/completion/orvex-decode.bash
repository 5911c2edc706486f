# bash completion for orvex-decode: commands, options, the values of --decimal-separator and
# --sets, log, limits and output files, and parameter indices (asked of orvex-decode parameters
# itself, so they always match the program being completed). Every command but parameters takes
# several logs: each operand is a file until the index (series, explain) or row (explain).

# Files, or with an argument folders and files of that extension (bash-completion's _filedir
# where it is loaded).
_orvex_decode_files() {
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
        return
    fi
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    if [[ -n ${1:-} ]]; then
        COMPREPLY=($(compgen -d -- "$cur") $(compgen -f -X "!*.$1" -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_orvex_decode() {
    local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
    local commands="frames timeframes series current beacons table csv parameters limits explain"
    local command="" operand=0 endOfOptions=0 i word
    COMPREPLY=()

    # The command and how many operands come before the word being completed.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word="${COMP_WORDS[i]}"
        if ((endOfOptions)) || [[ $word != -* || $word == - ]]; then
            if [[ -z $command ]]; then command="$word"; else ((operand++)); fi
            continue
        fi
        case "$word" in
            --) endOfOptions=1 ;;
            --decimal-separator | --sets | --limits | --derived | --output) ((i++)) ;;
        esac
    done

    if ((!endOfOptions)); then
        case "$prev" in
            --decimal-separator)
                COMPREPLY=($(compgen -W '. ,' -- "$cur"))
                return ;;
            --sets)
                # A comma-separated list: complete its last item with the sets not yet named.
                local head="" set sets=()
                [[ $cur == *,* ]] && head="${cur%,*},"
                for set in adcs2 eps2 eps3; do
                    [[ ",$head" == *",$set,"* ]] || sets+=("$head$set")
                done
                COMPREPLY=($(compgen -W "${sets[*]}" -- "$cur"))
                compopt -o nospace 2>/dev/null
                return ;;
            --limits | --derived)
                _orvex_decode_files toml
                return ;;
            --output)
                _orvex_decode_files
                return ;;
        esac
        if [[ $cur == -* ]]; then
            local options="--decimal-separator --recursive --keep-duplicates --derived --help --version --"
            case "$command" in
                "" | frames | timeframes | series | beacons) options+=" --follow" ;;
            esac
            case "$command" in
                table) options+=" --semicolon" ;;
                csv) options+=" --semicolon --sets --output" ;;
                limits) options+=" --limits" ;;
            esac
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            return
        fi
    fi

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    # After the first log of series or explain: an index while the word is a number (or
    # nothing yet), else another log; explain's row follows an index.
    local numeric=0
    [[ $cur =~ ^[0-9]*$ ]] && numeric=1
    case "$command:$operand" in
        parameters:*) ;;
        series:0 | explain:0) _orvex_decode_files ;;
        series:* | explain:*)
            local before="${COMP_WORDS[COMP_CWORD - 2]}"
            if [[ $prev =~ ^[0-9]+$ && $operand -ge 2 ]] || [[ $prev == last ]]; then
                # After the index series is complete; explain's row follows it.
                if [[ $command == explain && $prev != last && ! $before =~ ^[0-9]+$ ]]; then
                    COMPREPLY=($(compgen -W 'last' -- "$cur"))
                fi
            elif ((numeric)); then
                local indices
                indices="$("${COMP_WORDS[0]}" parameters 2>/dev/null | cut -f1 | grep -x '[0-9]\+')"
                COMPREPLY=($(compgen -W "$indices" -- "$cur"))
            else
                _orvex_decode_files
            fi ;;
        *) _orvex_decode_files ;;
    esac
}

complete -F _orvex_decode orvex-decode
