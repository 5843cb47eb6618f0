#!/usr/bin/env bash
# The bash completion: sources the script and asks it to complete a table of command lines, as
# bash would, with the built morvik on the PATH to list the sample game's stored names.
# completion_test.sh SCRIPT MORVIK MAKE_SAMPLE
set -euo pipefail
script=$(realpath "$1")
morvik=$(realpath "$2")
make_sample=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home"
ln -s "$morvik" "$work/bin/morvik"
PATH=$work/bin:$PATH
HOME=$work/home
cd "$HOME"
mkdir media games
"$make_sample" GAME.EXE
cp GAME.EXE "games/my game.exe"
# The sample with its last record's name length zeroed: morvik lists the names before that
# record, then says that it cannot be read, with status 1.
cp GAME.EXE games/cut.exe
at=$(grep -obUa readme.txt games/cut.exe | tail -1 | cut -d: -f1)
printf '\0\0\0\0' | dd of=games/cut.exe bs=1 seek=$((at - 4)) conv=notrunc status=none
touch other.exe notes.txt
# shellcheck source=/dev/null
source "$script"

# shellcheck disable=SC2317  # called by the script
compopt() {  # records what the script asks of readline
  [[ $* != *filenames* ]] || filenames=1
}

# Each offer, one a line, as readline puts it on the line: quoted as a file name is when the
# script asks for file-name handling. The line is what is typed after "morvik ", the cursor at
# its end or at its "^".
complete_line() {
  local typed="morvik $1"
  COMP_LINE=${typed/^/}
  local before=${typed%%^*}
  COMP_POINT=${#before}
  COMPREPLY=()
  filenames=0
  _morvik morvik "" ""
  ((${#COMPREPLY[@]} == 0)) && return
  if ((filenames)); then printf '%q\n' "${COMPREPLY[@]}"; else printf '%s\n' "${COMPREPLY[@]}"; fi
}

failed=0
sorted() { ((${#@} == 0)) || printf '%s\n' "$@" | LC_ALL=C sort; }
expect() {  # the line typed, then the offers expected
  local line=$1 got want
  shift
  got=$(complete_line "$line" | LC_ALL=C sort)
  want=$(sorted "$@")
  if [[ $got != "$want" ]]; then
    printf "completing '%s':\n  got:  %s\n  want: %s\n" "$line" "${got//$'\n'/ | }" \
      "${want//$'\n'/ | }"
    failed=1
  fi
}

# Options, plain mode's -L, and what follows a plain-mode name.
expect "--li" --list
expect "--s" --skip-existing --stdout
expect "--re" --remove --repack
expect "--pr" --prune
expect "--dr" --dry-run
expect "--f" --force
expect "--list GAME.EXE --n" --no-new
expect "-L" -L
expect "-L G" GAME.EXE
expect "GAME.EXE --li"
expect "--list -- --li"

# Values: after the option or its "=", the part after "=" being what readline replaces.
windows=(windows-1250 windows-1251 windows-1252 windows-1253 windows-1254 windows-1255
  windows-1256 windows-1257 windows-1258)
expect "--charset win" "${windows[@]}"
expect "--charset b" big5
expect "--charset=cp9" cp932 cp936 cp949 cp950
expect "--charset=cp9^ --list GAME.EXE" cp932 cp936 cp949 cp950
COMP_WORDBREAKS=${COMP_WORDBREAKS//=/} expect "--charset=cp9" --charset=cp932 --charset=cp936 \
  --charset=cp949 --charset=cp950  # where "=" breaks no word, readline replaces all of it
expect "--charset --li" --list  # a word beginning with "--" is no value
expect "--output-dir m" media
expect "--output-dir=m" media
expect "--repack m" media
expect "--repack media --output n" notes.txt

# Inputs: directories and .exe files, either case, also after "--" and in quotes.
expect "--list " GAME.EXE games media other.exe
expect "--test G" GAME.EXE
expect "--list -- G" GAME.EXE
expect "--list games/my\\ g" "games/my\\ game.exe"
expect "--list 'games/my g" "games/my\\ game.exe"
expect "--list GAME.EXE > n" notes.txt

# Stored names, from the games on the line, quoted as one word each.
all=(media\\\\title.bmp media\\\\sounds\\\\click.wav saves\\\\scores.dat
  "scripts\\\\level\\ one.dba" readme.txt)
expect "--list GAME.EXE --include " "${all[@]}"
expect "--list GAME.EXE --include s" saves\\\\scores.dat "scripts\\\\level\\ one.dba"
expect "--list GAME.EXE --exclude scripts\\\\level\\ " "scripts\\\\level\\ one.dba"
expect "--list GAME.EXE --include 'scripts\\level o" "scripts\\\\level\\ one.dba"
expect "--list GAME.EXE --include=\"media\\s" media\\\\sounds\\\\click.wav
expect "--list GAME.EXE --include scripts\\\\'level o" "level\\ one.dba"
expect "--list GAME.EXE --remove=m" media\\\\title.bmp media\\\\sounds\\\\click.wav
expect "--remove r^ --list GAME.EXE" readme.txt
expect "--include r^ -- GAME.EXE" readme.txt
expect "--list other.exe GAME.EXE --include r" readme.txt
expect "--list GAME.EXE games/my\\ game.exe --include r" readme.txt
expect "--list games/cut.exe --include s" saves\\\\scores.dat "scripts\\\\level\\ one.dba"
expect "--list games/cut.exe --include r"
expect "--list \"games/my game.exe\" --include r" readme.txt
expect "--list ~/GAME.EXE --include r" readme.txt
expect "--list > GAME.EXE 2>/dev/null games/my\\ game.exe --include r" readme.txt
expect "--list GAME.EXE --charset=windows-1251 --include r" readme.txt
expect "--include x"
expect "--list other.exe --include r"
expect "--list missing.exe --include r"
expect "--list > GAME.EXE --include r"
expect "--output-dir GAME.EXE --include r"
expect "--list GAME.EXE --charset nope --include r"
expect "--list GAME.EXE --charset=nope --include r"

# Nothing the program knows is missing: its options, as --help gives them, and its charsets,
# as it names them when given one it does not know.
mapfile -t options < <(morvik --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
missing=$(comm -23 <(sorted "${options[@]}") <(complete_line "--" | LC_ALL=C sort))
[[ -z $missing ]] || { echo "options not offered: $missing"; failed=1; }
known=$(morvik --charset nope --list GAME.EXE 2>&1 || :)
known=${known#*; known: }
known=${known%%$'\n'*}
mapfile -t charsets < <(printf '%s\n' "${known//, /$'\n'}")
((${#charsets[@]} > 1)) || { echo "no charset names in morvik's message"; failed=1; }
expect "--charset " "${charsets[@]}"
exit $failed
