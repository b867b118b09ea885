# bash completion for palette-flags-cli

_palette_flags_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command="" word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        show | set | batch)
            command=${COMP_WORDS[i]}
            break
            ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "show set batch --help --version" -- "$cur"))
        return
    fi

    case $prev in
    --flags | --add | --remove)
        # The names of the action given, after what is already in the list.
        local names="specular replacement flag3 flag4"
        for word in "${COMP_WORDS[@]}"; do
            [[ $word == --effect ]] && names="additive bloom uncorrected flag4"
        done
        local done_part="" item=$cur
        if [[ $cur == *,* ]]; then
            done_part=${cur%,*},
            item=${cur##*,}
        fi
        COMPREPLY=($(compgen -P "$done_part" -W "$names" -- "$item"))
        compopt -o nospace 2>/dev/null
        return
        ;;
    --ext)
        COMPREPLY=($(compgen -W "pal iff" -- "$cur"))
        return
        ;;
    --value | --jobs | -j)
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        case $command in
        show) options="--json --recursive --quiet --ext --jobs --help" ;;
        set) options="--texture --effect --hires --flags --add --remove --value --dry-run --json --verbose --quiet --no-journal --jobs --help" ;;
        batch) options="--texture --effect --hires --dry-run --keep-going --jobs --json --verbose --quiet --no-journal --help" ;;
        undo) options="--last --list --dry-run --json --help" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Names with blanks stay one word each, as ls completes them.
    if declare -F _filedir >/dev/null; then
        _filedir
    else
        local IFS=$'\n'
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

complete -F _palette_flags_cli palette-flags-cli
