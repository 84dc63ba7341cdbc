# bash completion for tessaro-cli                          -*- shell-script -*-
#
# Completes the commands, the options of the command on the line and those
# every command takes, the values of --lang, --long-text, --round and
# --library (sqlite:PATH, postgresql://...), and file names: where a command
# takes a tender only folders and the files of a tender (.01S ... .99S,
# .VSIA, .01E), where it takes a spreadsheet or a packed file only those.
# Installed as share/bash-completion/completions/tessaro-cli, where
# bash-completion finds it; it needs none of bash-completion's helpers, so
# that `source`-ing it works as well.

# The characters at which bash cuts a word although no blank stands there,
# of those that occur in our arguments ("sqlite:PATH", "--lang=fr",
# "postgresql://user@host/db"), each escaped for a bracket of a pattern
# ("[\:\=]"; unescaped, "[:" and "[=" would begin classes).
_tessaro_cli_breaks() {
    local ch
    _tessaro_cli_break=
    for ch in : = @; do
        [[ ${COMP_WORDBREAKS-} == *"$ch"* ]] && _tessaro_cli_break+=\\$ch
    done
}

# Whether $1 is made of break characters only, as bash cuts them off.
_tessaro_cli_is_break() {
    [[ -n $_tessaro_cli_break && -n $1 && -z ${1//[$_tessaro_cli_break]/} ]]
}

# The words of the line up to the cursor as they were typed: the pieces bash
# cut at a break character are joined again where the line has no blank
# between them. Sets _tessaro_cli_words and _tessaro_cli_cword.
_tessaro_cli_join_words() {
    local line=${COMP_LINE-${COMP_WORDS[*]}} word rest i glue=0 blank
    _tessaro_cli_words=()
    _tessaro_cli_cword=0
    local n=-1
    for ((i = 0; i <= COMP_CWORD && i < ${#COMP_WORDS[@]}; i++)); do
        word=${COMP_WORDS[i]}
        rest=${line#"${line%%[![:space:]]*}"}
        blank=$((${#rest} != ${#line}))
        line=${rest#"$word"}
        if ((n >= 0 && !blank)) && { ((glue)) || _tessaro_cli_is_break "$word"; }; then
            _tessaro_cli_words[n]+=$word
        else
            _tessaro_cli_words[++n]=$word
        fi
        glue=0
        _tessaro_cli_is_break "$word" && glue=1
        ((i == COMP_CWORD)) && _tessaro_cli_cword=$n
    done
    # The cursor after a blank at the end: a new, empty word.
    ((${#_tessaro_cli_words[@]} > _tessaro_cli_cword)) || _tessaro_cli_words[_tessaro_cli_cword]=
}

# Offers the words of $1 that begin with the current word.
_tessaro_cli_offer() {
    local IFS=$'\n' offers
    mapfile -t offers < <(compgen -W "$1" -- "$cur")
    COMPREPLY+=("${offers[@]}")
}

# Offers folders and the files whose lower-case names match the extended
# regular expression $1 (any file when it is empty); a name is taken after
# the prefix $2 (as "sqlite:").
_tessaro_cli_files() {
    local pattern=$1 prefix=${2-} word=${cur#"${2-}"} name
    # A name begun with a quote is looked up without it.
    word=${word#[\"\']}
    compopt -o filenames 2>/dev/null
    local names
    # Read as lines: a name is never split or taken for a pattern.
    mapfile -t names < <(compgen -f -- "$word")
    for name in "${names[@]}"; do
        if [[ -d ${name/#\~/$HOME} ]] || [[ -z $pattern || ${name,,} =~ $pattern ]]; then
            COMPREPLY+=("$prefix$name")
        fi
    done
}

_tessaro_cli_tender_files() {
    _tessaro_cli_files '\.([0-9][0-9]s|vsia|01e)$'
}

# The value of --library: the two kinds of location, then an SQLite file.
_tessaro_cli_library_location() {
    if [[ $cur == sqlite:* ]]; then
        _tessaro_cli_files '\.(sqlite|sqlite3|db)$' sqlite:
    else
        _tessaro_cli_offer $'sqlite:\npostgresql://'
    fi
}

_tessaro_cli() {
    local cur prev
    local _tessaro_cli_break _tessaro_cli_words _tessaro_cli_cword
    _tessaro_cli_breaks
    _tessaro_cli_join_words
    cur=${_tessaro_cli_words[_tessaro_cli_cword]}
    prev=
    ((_tessaro_cli_cword > 0)) && prev=${_tessaro_cli_words[_tessaro_cli_cword - 1]}
    COMPREPLY=()

    # The command, the library's own command and how many arguments precede
    # the cursor, skipping the options and the values they take.
    local command='' subcommand='' i word nargs=0 options_end=0
    for ((i = 1; i < _tessaro_cli_cword; i++)); do
        word=${_tessaro_cli_words[i]}
        if ((!options_end)); then
            case $word in
            --) options_end=1; continue ;;
            --lang | --set | --from | --library | --median | --uplift | --round | --unit)
                ((i++)); continue ;;
            -*) continue ;;
            esac
        fi
        if [[ -z $command ]]; then
            command=$word
        elif [[ $command == library && -z $subcommand ]]; then
            subcommand=$word
        else
            ((nargs++))
        fi
    done

    # The value of an option.
    local value=1
    if ((!options_end)); then
        case $prev in
        --lang) _tessaro_cli_offer $'de\nfr\nit' ;;
        --round) _tessaro_cli_offer $'5\n1' ;;
        --library) _tessaro_cli_library_location ;;
        --from) _tessaro_cli_files '\.(tsv|txt|csv)$' ;;
        --set | --median | --uplift | --unit) ;;
        *) value=0 ;;
        esac
    else
        value=0
    fi
    if ((!value)); then
        if ((!options_end)) && [[ $cur == -* ]]; then
            case $cur in
            --lang=*) _tessaro_cli_offer $'--lang=de\n--lang=fr\n--lang=it' ;;
            *)
                local list
                case $command in
                '') list='--lang --json --keep-uncompressed-hierarchy --help --version' ;;
                library)
                    list='--library --json --lang'
                    case $subcommand in
                    suggest) list+=' --only-unpriced --median --uplift --round --dry-run' ;;
                    show) list+=' --unit' ;;
                    esac
                    ;;
                *)
                    list='--lang --json --keep-uncompressed-hierarchy --help'
                    case $command in
                    list) list+=' --unpriced' ;;
                    conditions) list+=' --set' ;;
                    price) list+=' --set --from' ;;
                    export) list+=' --long-text --long-text=notes' ;;
                    import-prices) list+=' --only-unpriced --clear-emptied --dry-run' ;;
                    esac
                    ;;
                esac
                _tessaro_cli_offer "${list// /$'\n'}"
                ;;
            esac
        else
            case $command in
            '')
                _tessaro_cli_offer $'info\nlist\ntotals\nconditions\nprice\nexport\nimport-prices\npack\nunpack\nlibrary'
                ;;
            info | list | totals | conditions | price)
                ((nargs == 0)) && _tessaro_cli_tender_files
                ;;
            export)
                if ((nargs == 0)); then
                    _tessaro_cli_tender_files
                elif ((nargs == 1)); then
                    _tessaro_cli_files '\.(xlsx|csv)$'
                fi
                ;;
            import-prices)
                if ((nargs == 0)); then
                    _tessaro_cli_tender_files
                elif ((nargs == 1)); then
                    # A spreadsheet, a price list or an earlier tender.
                    _tessaro_cli_files '\.(xlsx|ods|csv|tsv|txt|[0-9][0-9]s|vsia|01e)$'
                fi
                ;;
            pack)
                if ((nargs == 0)); then
                    _tessaro_cli_tender_files
                elif ((nargs == 1)); then
                    _tessaro_cli_files '\.vsia$'
                fi
                ;;
            unpack)
                ((nargs == 0)) && _tessaro_cli_files '\.vsia$'
                ;;
            library)
                case $subcommand in
                '') _tessaro_cli_offer $'add\nsuggest\nshow\nstats' ;;
                add) _tessaro_cli_tender_files ;;
                suggest) ((nargs == 0)) && _tessaro_cli_tender_files ;;
                esac
                ;;
            esac
        fi
    fi

    # Locations and options that end where a value follows get no blank.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *[:=/] ]]; then
        compopt -o nospace 2>/dev/null
    fi
    # bash replaces only the piece after the last break character: the
    # offers lose what stands before it ("sqlite:", "--lang=").
    if [[ -n $_tessaro_cli_break && $cur == *[$_tessaro_cli_break]* ]]; then
        # The break characters are a pattern here, escaped one by one.
        # shellcheck disable=SC2295
        local head=${cur%"${cur##*[$_tessaro_cli_break]}"}
        COMPREPLY=("${COMPREPLY[@]#"$head"}")
    fi
    return 0
}

complete -F _tessaro_cli tessaro-cli
