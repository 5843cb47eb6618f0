#!/usr/bin/env bash
# A game dropped on morvik.exe, end to end under Wine: Explorer would start the program in a
# console window of its own with the game's full path, in quotes, as its whole command line.
# A Windows program that Wine starts on a terminal gets a console that no other Windows process
# shares, as such a window is, and its keys come from that terminal. So the program runs on a
# terminal of its own (util-linux's script), its path is given as Wine quotes a word with
# blanks, and the test presses a key once the window asks for one.
#
# Usage: dropped_game_wine_test.sh MORVIK_EXE SAMPLE_EXE WINE_COMMAND...
set -euo pipefail
morvik=$1
sample=$2
shift 2
work=$(mktemp -d)
run=
trap '[ -z "$run" ] || kill "$run" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir "$work/My Games"
cp "$sample" "$work/My Games/My Long Game Name.exe"
game='Z:'$(printf '%s' "$work/My Games/My Long Game Name.exe" | tr / '\\')
command=$(printf '%q ' "$@" "$morvik" "$game")

# What the window shows, as text: Wine draws it with escapes that move the cursor.
shown() {
  perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g; s/\r//g' "$work/screen"
}

mkfifo "$work/keys"
script -qefc "$command" /dev/null <"$work/keys" >"$work/screen" 2>&1 &
run=$!
exec 3>"$work/keys"
for _ in $(seq 1200); do
  shown | grep -qx 'Press any key to close this window.' && break
  kill -0 "$run" 2>/dev/null || break
  sleep 0.1
done
fail() {
  echo "$1; the window showed:"
  shown
  exit 1
}
shown | grep -qx 'Press any key to close this window.' || fail "no key was asked for"
sleep 1
kill -0 "$run" 2>/dev/null || fail "the program ended without waiting for a key"
printf x >&3
status=0
wait "$run" || status=$?
run=
exec 3>&-
[ "$status" -eq 0 ] || fail "status $status"

expected='       70 media\title.bmp
       52 media\sounds\click.wav
        0 saves\scores.dat
       38 scripts\level one.dba
       39 readme.txt'
# Wine may say something of its own before the program starts.
[ "$(shown | sed -n '/^ *70 media/,$p' | head -n 5)" = "$expected" ] ||
  fail "not the report of the game"
dir="$work/My Games/My Long Game Name.dir"
sizes=$(cd "$dir" && find . -type f -printf '%s %p\n' | LC_ALL=C sort -k2)
[ "$sizes" = '52 ./media/sounds/click.wav
70 ./media/title.bmp
39 ./readme.txt
0 ./saves/scores.dat
38 ./scripts/level one.dba' ] || fail "not the game's files beside it: $sizes"
echo "extracted beside the game, and the window waited for a key"
