# fish completion for velmarro-convert: options; nothing offered for
# --season's years or --jobs's count; folders after -o; game logs (GL*.TXT,
# *SKED.TXT in any case, and folders), every file when none is there.

function __velmarro_convert_game_logs
    set -l token (commandline -ct)
    set -l all (__fish_complete_path $token)
    set -l logs (string match -ri --entire '(?:^|/)(?:gl[^/\t]*\.txt|[^/\t]*sked\.txt|[^\t]*/)(?:\t.*)?$' -- $all)
    if set -q logs[1]
        printf '%s\n' $logs
    else
        printf '%s\n' $all
    end
end

complete -c velmarro-convert -f -a '(__velmarro_convert_game_logs)'
complete -c velmarro-convert -s h -l help -d 'Show the help and exit'
complete -c velmarro-convert -l version -d 'Show the version and exit'
complete -c velmarro-convert -s o -x -a '(__fish_complete_directories (commandline -ct))' -d 'Write each schedule into a folder'
complete -c velmarro-convert -l season -x -d 'Keep only the games of YEARS (1995 or 1903-1910)'
complete -c velmarro-convert -s j -l jobs -x -d 'Convert this many game logs at once'
