#!/usr/bin/env bash
# The bash completion: sources the script and asks it for a few words, as bash would.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir media
touch GAME.EXE other.exe notes.txt
# shellcheck source=/dev/null
source "$script"
compopt() { :; }  # outside completion there is nothing to set

complete_words() {  # the words typed so far, the last being completed
  COMP_WORDS=(morvik "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _morvik
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

failed=0
expect() {  # expected words, then the words typed
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [[ $got != "$want" ]]; then
    echo "completing '$*': got '$got', want '$want'"
    failed=1
  fi
}

expect "--list " --li
expect "--skip-existing --stdout " --s
expect "windows-1250 windows-1251 windows-1252 windows-1253 windows-1254 windows-1255 windows-1256 windows-1257 windows-1258 " --charset win
expect "big5 " --charset b
expect "media " --output-dir m
expect "media " --repack m
expect "--no-new " --no
expect "notes.txt " --repack media --output n
expect "GAME.EXE media other.exe " --list ""
expect "GAME.EXE " --test G
expect "" --include x
exit $failed
