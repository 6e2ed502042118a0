# bash completion for gifdesk and gifdesk-render

# Each program's options; those followed by a colon take a value.
_gifdesk_options_gifdesk='--adapter: --screen: --drive: --no-trash --keys: --shots: --list-adapters -h --help --version'
_gifdesk_options_gifdesk_render='--adapter: --svga: --aspect --frame: -h --help'

# The words of the SVGA variable (and of gifdesk-render --svga).
_gifdesk_svga_words='TSENG3000 TSENG4000 TRIDENT8800 TRIDENT8900 PARADISE VIDEO7 CIRRUS EVEREX ACUMOS
VGAWONDER AHEADA AHEADB OAK C&T GENOA NCR COMPAQ S3 EGA'

# Adds the words of $2 that begin with $1 to COMPREPLY.
_gifdesk_words() {
    local word
    for word in $2; do
        [[ $word == "$1"* ]] && COMPREPLY+=("$word")
    done
}

# Adds the folders beginning with $1, and the files too when $2 is "all",
# the GIF files when it is "gif".
_gifdesk_paths() {
    local path kind=${2-}
    compopt -o filenames 2>/dev/null
    while IFS= read -r path; do
        if [[ -d $path || $kind == all || ($kind == gif && ${path,,} == *.gif) ]]; then
            COMPREPLY+=("$path")
        fi
    done < <(if [[ -n $kind ]]; then compgen -f -- "$1"; else compgen -d -- "$1"; fi)
}

# The adapter names that gifdesk lists (gifdesk-render's command $1 with
# -render taken off), and NAME+vbe, NAME+vbe4k once a + is typed.
_gifdesk_adapters() {
    local cur=$2
    if [[ $cur == *+* ]]; then
        _gifdesk_words "$cur" "${cur%%+*}+vbe ${cur%%+*}+vbe4k"
        return
    fi
    _gifdesk_words "$cur" "$(command "${1%-render}" --list-adapters 2>/dev/null | cut -d' ' -f1)"
}

# The values of option $2 that begin with $3; $1 is the command as typed.
_gifdesk_values() {
    case $2 in
        --adapter) _gifdesk_adapters "$1" "$3" ;;
        --screen) _gifdesk_words "$3" 'terminal window headless' ;;
        --svga) _gifdesk_words "$3" "$_gifdesk_svga_words" ;;
        --shots) _gifdesk_paths "$3" ;;
        --drive)
            if [[ $3 == ?=* ]]; then
                local folder
                while IFS= read -r folder; do COMPREPLY+=("${3:0:2}$folder"); done < <(compgen -d -- "${3:2}")
                compopt -o filenames 2>/dev/null
            elif [[ $3 == [A-Za-z] ]]; then
                COMPREPLY=("$3=")
                compopt -o nospace 2>/dev/null
            fi
            ;;
    esac
}

# The words of the command line with the pieces that bash splits off at "="
# and ":" joined again where no blank parts them, so that --adapter=ega and
# --drive D=DIR are single words; sets words and cword.
_gifdesk_join_words() {
    local line=$COMP_LINE i blanks
    words=()
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        blanks=${line%%[![:blank:]]*}
        line=${line#"$blanks"}
        if ((i > 0)) && [[ -z $blanks ]]; then
            words[-1]+=${COMP_WORDS[i]}
        else
            words+=("${COMP_WORDS[i]}")
        fi
        line=${line#"${COMP_WORDS[i]}"}
        ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
    done
    if ((COMP_CWORD >= ${#COMP_WORDS[@]})); then
        words+=('')
        cword=$((${#words[@]} - 1))
    fi
}

_gifdesk() {
    local program=${COMP_WORDS[0]##*/}
    local options_var=_gifdesk_options_${program//-/_}
    local options=${!options_var}
    local -a words
    local cword
    _gifdesk_join_words
    local cur=${words[cword]} prev=''
    ((cword > 1)) && prev=${words[cword - 1]}
    COMPREPLY=()

    # The positional arguments before the cursor.
    local i word positional=0 first=''
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $word == -* ]]; then
            [[ $word != *=* && " $options " == *" $word: "* ]] && ((i++))
        else
            ((positional++ == 0)) && first=$word
        fi
    done

    if [[ $cur == --*=* ]]; then
        _gifdesk_values "${COMP_WORDS[0]}" "${cur%%=*}" "${cur#*=}"
        COMPREPLY=("${COMPREPLY[@]/#/${cur%%=*}=}")
    elif [[ " $options " == *" $prev: "* ]]; then
        _gifdesk_values "${COMP_WORDS[0]}" "$prev" "$cur"
    elif [[ $cur == -* ]]; then
        _gifdesk_words "$cur" "${options//:/}"
    elif [[ $program == gifdesk-render ]]; then
        ((positional == 0)) && _gifdesk_paths "$cur" gif
        ((positional == 1)) && _gifdesk_paths "$cur" all
    else
        # A folder, or pictures: more pictures may follow a picture, nothing
        # follows a folder.
        if ((positional == 0)) || [[ ${first,,} == *.gif ]]; then _gifdesk_paths "$cur" gif; fi
    fi

    # bash replaces only the part of the word after its last break character.
    local broken=${cur%"${cur##*[=:]}"}
    [[ -n $broken ]] && COMPREPLY=("${COMPREPLY[@]#"$broken"}")
    return 0
}

complete -F _gifdesk gifdesk gifdesk-render
