# bash completion for orvex-decode: commands, options, the values of --decimal-separator and
# --sets, log and limits files, and parameter indices (asked of orvex-decode parameters itself,
# so they always match the program being completed).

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
        esac
        if [[ $cur == -* ]]; then
            local options="--decimal-separator --recursive --keep-duplicates --derived --help --version --"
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
    case "$command:$operand" in
        parameters:*) ;;
        series:1 | explain:1)
            local indices
            indices="$("${COMP_WORDS[0]}" parameters 2>/dev/null | cut -f1 | grep -x '[0-9]\+')"
            COMPREPLY=($(compgen -W "$indices" -- "$cur")) ;;
        explain:2) COMPREPLY=($(compgen -W 'last' -- "$cur")) ;;
        limits:* | *:0) _orvex_decode_files ;;
    esac
}

complete -F _orvex_decode orvex-decode
