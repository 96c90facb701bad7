# bash completion for velmarro-convert                     -*- shell-script -*-
# Options; nothing offered for --season's years or --jobs's count; folders
# after -o; game logs (GL*.TXT, *SKED.TXT in any case, and folders) where a
# game log goes, every file when no name there looks like one; every file
# for the schedule.

# Puts into COMPREPLY the files and folders that start with $1 and look
# like game logs, or all of them when none does.
_velmarro_convert_game_logs() {
  local word=$1 name nocase
  local -a all=() logs=()
  mapfile -t all < <(compgen -f -- "$word")
  nocase=$(shopt -p nocasematch)
  shopt -s nocasematch
  for name in "${all[@]}"; do
    if [[ -d $name || ${name##*/} == gl*.txt || ${name##*/} == *sked.txt ]]; then
      logs+=("$name")
    fi
  done
  eval "$nocase"
  if ((${#logs[@]})); then COMPREPLY=("${logs[@]}"); else COMPREPLY=("${all[@]}"); fi
}

_velmarro_convert() {
  local word=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $previous in
    -o)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$word")
      return ;;
    --season | -j | --jobs) return ;;
  esac
  if [[ $word == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-o --season -j --jobs -h --help --version' -- "$word")
    return
  fi
  # Without -o the second name is the schedule, which may be any file.
  local i names=0 folder=no
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -o) folder=yes; ((i++)) ;;
      --season | -j | --jobs) ((i++)) ;;
      -?*) ;;
      *) ((names++)) ;;
    esac
  done
  compopt -o filenames 2>/dev/null
  if [[ $folder == no && $names -eq 1 ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$word")
  else
    _velmarro_convert_game_logs "$word"
  fi
}
complete -F _velmarro_convert velmarro-convert
