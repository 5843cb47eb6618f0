#!/usr/bin/env bash
# Names beyond ASCII on a Windows console, end to end under Wine: each run is on a terminal of
# its own (a tmux pane, in a UTF-8 locale), where Wine gives the program a console that shows
# characters, and what the pane shows is compared with the names. Games of names in
# windows-1252, windows-1251 and cp932 are listed with and without --charset, in plain mode,
# with a line on standard error, and dropped on the program.
#
# Usage: console_names_wine_test.sh MORVIK_EXE MAKE_SAMPLE_EXE WINE_COMMAND...
# Status 77 (a skip) where tmux is not installed.
set -euo pipefail
if ! command -v tmux >/dev/null; then
  echo "skipped: tmux is not installed, and it gives each run its terminal"
  exit 77
fi
morvik=$(realpath "$1")
make_sample=$(realpath "$2")
shift 2
wine=("$@")
work=$(mktemp -d)
tmux=(tmux -u -f /dev/null -S "$work/tmux.socket")
trap '"${tmux[@]}" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
# In this locale Wine's ANSI code page is windows-1252, and it writes UTF-8 to the terminal.
export LC_ALL=C.UTF-8 WINEDEBUG=-all

# The names as stored, \xNN for the byte NN: café, Müller, voix_où in windows-1252,
# Загрузка in windows-1251, タイトル in cp932.
"$@" "$make_sample" W1252.EXE 'caf\xE9.bmp' 'M\xFCller.bmp' 'voix_o\xF9.wav'
"$@" "$make_sample" W1251.EXE '\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0.bmp'
"$@" "$make_sample" W932.EXE '\x83\x5E\x83\x43\x83\x67\x83\x8B.bmp'
# The windows-1251 game with its entry's data length 6 made 66: cut short.
cp W1251.EXE CUT1251.EXE
name=$(printf '\xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0.bmp')
at=$(LC_ALL=C grep -obUaF "$name" CUT1251.EXE | cut -d: -f1)
printf B | dd of=CUT1251.EXE bs=1 seek=$((at + 13)) conv=notrunc status=none

failed=0
runs=0
screen=
# Runs the program with the arguments in a pane of its own, as wide as no line needs to wrap,
# and keeps what the pane shows once it has ended in $screen. First `keys`: a key is pressed
# once the pane asks for one; `stderr`: standard output goes to /dev/null.
run() {
  local keys=0 redirect=
  case $1 in
    keys) keys=1 && shift ;;
    stderr) redirect='>/dev/null' && shift ;;
  esac
  runs=$((runs + 1))
  local command
  command="$(printf '%q ' env LC_ALL=C.UTF-8 WINEDEBUG=-all "WINEPREFIX=${WINEPREFIX:-}" \
    "${wine[@]}" "$morvik" "$@") $redirect; echo \"[ended \$?]\"; exec sleep 600"
  "${tmux[@]}" new-session -d -s "run$runs" -x 200 -y 50 "$command"
  local _
  for _ in $(seq 600); do
    screen=$("${tmux[@]}" capture-pane -p -J -S - -t "run$runs")
    if ((keys)) && grep -qx 'Press any key to close this window.' <<<"$screen"; then
      sleep 1
      "${tmux[@]}" send-keys -t "run$runs" x
      keys=0
    fi
    grep -q '^\[ended [0-9]*\]$' <<<"$screen" && return
    sleep 0.1
  done
}
# The pane shows each of the lines.
expect() {
  local what=$1 line
  shift
  for line in "$@"; do
    if ! grep -qF -- "$line" <<<"$screen"; then
      printf '%s: the console did not show "%s"; it showed:\n%s\n' "$what" "$line" "$screen"
      failed=1
      return
    fi
  done
}

run --list W1252.EXE
expect "the ANSI code page's names" " 6 café.bmp" " 6 Müller.bmp" " 6 voix_où.wav"
run --charset 1251 --list W1251.EXE
expect "names decoded from windows-1251" " 6 Загрузка.bmp"
run --charset cp932 --list W932.EXE
expect "names decoded from cp932" " 6 タイトル.bmp"
run -L W1252.EXE
expect "plain mode" "MORVIK" " 6 café.bmp" " 6 Müller.bmp"
# Standard output elsewhere: the line is standard error's.
run stderr --charset 1251 --quiet --list CUT1251.EXE
expect "a line on standard error" "morvik: Загрузка.bmp: cut short: 52 bytes missing"
run keys "Z:$(pwd | tr / '\\')\\W1252.EXE"
expect "a game dropped on the program" " 6 voix_où.wav" "Press any key to close this window." \
  "[ended 0]"

if ((failed)); then exit 1; fi
echo "the console showed every name as it is"
