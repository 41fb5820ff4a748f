# bash completion for quillbrook-import
_quillbrook_import() {
    local current previous
    current=${COMP_WORDS[COMP_CWORD]}
    previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
        -o|--output)
            COMPREPLY=($(compgen -f -X '!*.@(xlsx|XLSX|ods|ODS|csv|CSV)' -- "$current") $(compgen -d -- "$current"))
            [[ -z $current || $current == - ]] && COMPREPLY+=(-)
            return
            ;;
        --ext)
            COMPREPLY=($(compgen -W 'csv txt tsv "*"' -- "$current"))
            return
            ;;
        --delimiter)
            COMPREPLY=($(compgen -W 'auto tab , ";" "|"' -- "$current"))
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'windows-1250 windows-1251 windows-1252 windows-1253 windows-1254
                windows-1257 iso-8859-1 iso-8859-2 iso-8859-5 iso-8859-15 koi8-r koi8-u cp866 shift_jis
                euc-jp euc-kr big5 gbk gb18030' -- "$current"))
            return
            ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W '--one-sheet --separate-sheets -o --output --ext --encoding --delimiter --header-once
            --source-column --list -v --verbose -h --help' -- "$current"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$current"))
}
complete -o filenames -F _quillbrook_import quillbrook-import
