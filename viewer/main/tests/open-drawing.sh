#!/bin/sh
# open-drawing.sh VISTREL DRAWING: the viewer started on a drawing as a user
# starts it, on a virtual X server: its model viewer window comes up named
# after the drawing, with no warning box, and the program still runs; a
# drawing that cannot be read gives "ファイルの読み込みに失敗しました" instead.
# The drawing's name on the command line finds it also under locales that
# are not UTF-8.
set -u
prog=$(realpath "$1")
drawing=$2
dir=$(mktemp -d)/"図面 テスト"
mkdir -p "$dir"
cp "$drawing" "$dir/平面 図.dov"
echo "not a drawing" >"$dir/壊れた 図面.dov"
fail=0

window_named() {
    for _ in $(seq 1 300); do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

"$prog" --no-splash "$dir/平面 図.dov" 2>"$dir/../err.txt" &
pid=$!
window_named "\[$dir/平面 図.dov\]" >/dev/null || { echo "FAIL: no window named after the drawing"; fail=1; }
sleep 1
if xdotool search --all --onlyvisible --pid "$pid" --name "警告" >/dev/null 2>&1; then
    echo "FAIL: a warning box came up"
    fail=1
fi
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended"; cat "$dir/../err.txt"; fail=1; }
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# The same drawing named on the command line under locales that are not
# UTF-8: under the plain C locale as the UTF-8 bytes the disk holds and, for
# a file named in Latin letters with accents, as one byte a character; under
# an EUC-JP locale (installed or not) in EUC-JP bytes. Each finds the file
# the disk names in UTF-8 (the names relative to the folder, which the
# program makes whole).
cp "$drawing" "$dir/平面図.dov"
cp "$drawing" "$dir/café.dov"
# A window of the program whose title holds the text (a plain compare: the
# program's window name under a C locale does not reach xdotool's --name
# search whole).
window_titled() {
    for _ in $(seq 1 300); do
        xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | while read -r w; do
            xdotool getwindowname "$w"
        done | grep -qF -- "$1" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
opens_under() {
    what=$1 name=$2 given=$3
    shift 3
    (cd "$dir" && exec env "$@" "$prog" --no-splash "$given" 2>"$dir/../err.txt") &
    pid=$!
    window_titled "[$dir/$name]" || {
        echo "FAIL: $what: no window named after the drawing"
        cat "$dir/../err.txt"
        xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done
        fail=1
    }
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
opens_under "C locale, UTF-8 name" 平面図.dov "$dir/平面図.dov" LANG=C LC_ALL=C
opens_under "POSIX locale, UTF-8 name" 平面図.dov 平面図.dov -u LC_ALL -u LC_CTYPE LANG=POSIX
opens_under "C locale, 8-bit name" café.dov "$(printf 'caf\351').dov" LANG=C LC_ALL=C
opens_under "EUC-JP locale" 平面図.dov "$(printf '平面図.dov' | iconv -f UTF-8 -t EUC-JP)" -u LC_ALL -u LC_CTYPE \
    LANG=ja_JP.eucJP

# A damaged drawing: the model viewer says the file could not be read.
"$prog" --no-splash "$dir/壊れた 図面.dov" 2>"$dir/../err.txt" &
pid=$!
window_named "エラー|警告|ファイルの読み込み" >/dev/null || {
    echo "FAIL: no message for a damaged drawing"
    xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done
    fail=1
}
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

rm -rf "$(dirname "$dir")"
[ $fail -eq 0 ] && echo "open-drawing: the drawing is shown"
exit $fail
