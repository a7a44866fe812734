#!/bin/sh
# start-files.sh DRAFTON DXF: the program started as a user starts it, on a
# virtual X server, with the keys a user presses (xdotool): a DXF file in a
# folder whose name holds Japanese characters and spaces is converted
# beside itself (Return in the destination dialog, Return in the progress
# window that reports the import) and shown; the drawing opens again on its
# own; no file gives the empty window; ファイル(&F) → 閉じる(&C) ends the
# program with status 0; the drawing named under a C or an EUC-JP locale
# opens too; a cancelled destination dialog ends it with status
# 1 and the cancel on standard error. A missing, an unknown and a damaged file each give
# a message box naming the file (closed with Return), the message on
# standard error and status 1; so do an empty DWG and an empty DXF file,
# whose warning says that the file is empty; a point cloud without points
# gives an error box with the reason, never the ending of a cancel. No
# process is left.
set -u
prog=$1
fixture=$2
dir=$(mktemp -d)/"図面 テスト"
mkdir -p "$dir"
cp "$fixture" "$dir/平面 図.dxf"
fail=0
pid=

# The first visible window of the started program with its name, waited for.
window_of() {
    for _ in $(seq 1 300); do
        w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
window_named() {
    for _ in $(seq 1 300); do
        w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
# A window whose title holds the text (a plain compare: a window's name
# under a C locale does not reach xdotool's --name search whole).
window_titled() {
    for _ in $(seq 1 300); do
        for w in $(xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null); do
            case "$(xdotool getwindowname "$w" 2>/dev/null)" in
            *"$1"*)
                echo "$w"
                return 0
                ;;
            esac
        done
        sleep 0.1
    done
    return 1
}
# The window of that name shown last (a message box over its window), once
# there are two of them.
window_last() {
    for _ in $(seq 1 300); do
        n=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | wc -l)
        [ "$n" -ge 2 ] && { xdotool search --all --onlyvisible --pid "$pid" --name "$1" | tail -1; return 0; }
        sleep 0.1
    done
    return 1
}
keys() {
    xdotool windowfocus --sync "$1"
    sleep 0.3
    shift
    for k in "$@"; do
        xdotool key "$k"
        sleep 0.3
    done
}
# The program's end within a minute; its status.
finish() {
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $1: the program is still running"
        kill "$pid"
        fail=1
    fi
    wait "$pid"
}
start() {
    "$prog" "$@" >"$dir/../out.txt" 2>"$dir/../err.txt" &
    pid=$!
}

# A file the program cannot open: a message box (the first window, or the
# window of that title), standard error, status 1.
refused() {
    what=$1 file=$2 text=$3 title=${4:-}
    start "$file"
    if [ -n "$title" ]; then
        w=$(window_last "$title") || { echo "FAIL: $what: no message box '$title'"; fail=1; }
    else
        w=$(window_of) || { echo "FAIL: $what: no message box"; fail=1; }
    fi
    [ -n "${w:-}" ] && keys "$w" Return
    finish "$what"
    st=$?
    [ $st -eq 1 ] || { echo "FAIL: $what: status $st"; fail=1; }
    grep -qF -- "$text" "$dir/../err.txt" || { echo "FAIL: $what: standard error lacks '$text'"; cat "$dir/../err.txt"; fail=1; }
}

# A window the user closes through the file menu: status 0.
closed() {
    what=$1 name=$2
    w=$(window_titled "$name") || { echo "FAIL: $what: no window named '$name'"; fail=1; }
    [ -n "${w:-}" ] && keys "$w" alt+f c
    finish "$what"
    st=$?
    [ $st -eq 0 ] || { echo "FAIL: $what: status $st"; fail=1; }
}

start "$dir/平面 図.dxf"
w=$(window_named "図面ファイル保存先") || { echo "FAIL: no destination dialog"; fail=1; }
[ -n "${w:-}" ] && keys "$w" Return
w=$(window_named "進行状況") || { echo "FAIL: no progress window"; fail=1; }
# Return closes the progress window once the import has ended; pressed
# while it still works (a loaded machine), it is pressed again.
if [ -n "${w:-}" ]; then
    for _ in $(seq 1 60); do
        xdotool search --onlyvisible --pid "$pid" --name "進行状況" >/dev/null 2>&1 || break
        keys "$w" Return
        sleep 1
    done
fi
closed "conversion" "平面 図.dov"
[ -f "$dir/平面 図.dov" ] || { echo "FAIL: no drawing beside the DXF file"; fail=1; }

start "$dir/平面 図.dov"
closed "drawing" "平面 図.dov"

# The drawing named on the command line under locales that are not UTF-8,
# relative to its folder: under the C locale in the UTF-8 bytes the disk
# holds, under an EUC-JP locale (installed or not) in EUC-JP bytes; each
# finds the file the disk names in UTF-8.
(cd "$dir" && exec env LANG=C LC_ALL=C "$prog" "平面 図.dov" >"$dir/../out.txt" 2>"$dir/../err.txt") &
pid=$!
closed "C locale" "平面 図.dov"
(cd "$dir" && exec env -u LC_ALL -u LC_CTYPE LANG=ja_JP.eucJP "$prog" "$(printf '平面 図.dov' | iconv -f UTF-8 -t EUC-JP)" \
    >"$dir/../out.txt" 2>"$dir/../err.txt") &
pid=$!
closed "EUC-JP locale" "平面 図.dov"

# The destination dialog cancelled (Escape): nothing opened, no box, status
# 1 and the cancel on standard error.
start "$dir/平面 図.dxf"
w=$(window_named "図面ファイル保存先") || { echo "FAIL: cancel: no destination dialog"; fail=1; }
[ -n "${w:-}" ] && keys "$w" Escape
finish "cancel"
st=$?
[ $st -eq 1 ] || { echo "FAIL: cancel: status $st"; fail=1; }
grep -qF "[$dir/平面 図.dxf] の変換を取り消しました" "$dir/../err.txt" || { echo "FAIL: cancel: standard error"; cat "$dir/../err.txt"; fail=1; }

start
closed "no file" "図面出力"

refused "missing file" "$dir/無い 図面.dov" "$dir/無い 図面.dov は開けませんでした"
echo "not a drawing" >"$dir/メモ.abc"
refused "unknown kind" "$dir/メモ.abc" "[$dir/メモ.abc]はサポートされていない形式です"
echo "Kel_Dov_FILE but no drawing" >"$dir/壊れた 図面.dov"
refused "damaged drawing" "$dir/壊れた 図面.dov" "図面ファイルの読み込みに失敗しました"
: >"$dir/空 図面.dwg"
refused "empty DWG" "$dir/空 図面.dwg" "[$dir/空 図面.dwg] の読み込みに失敗しました" 図面
grep -qF "ファイルが空です(0バイト)" "$dir/../err.txt" || { echo "FAIL: empty DWG: no reason on standard error"; fail=1; }
: >"$dir/空 図面.dxf"
refused "empty DXF" "$dir/空 図面.dxf" "[$dir/空 図面.dxf] の読み込みに失敗しました" 図面
grep -qF "ファイルが空です(0バイト)" "$dir/../err.txt" || { echo "FAIL: empty DXF: no reason on standard error"; fail=1; }

# A point cloud whose header counts no points (a LAS 1.2 header of point
# format 0 with millimetre scales, nothing after it): told in a box with
# the reason, never ended as if the user had cancelled.
las="$dir/点なし 点群.las"
head -c 227 /dev/zero >"$las"
put() { printf "$2" | dd of="$las" bs=1 seek="$1" conv=notrunc 2>/dev/null; }
put 0 'LASF'
put 24 '\001\002'
put 94 '\343\000'
put 96 '\343\000\000\000'
put 105 '\024\000'
for at in 131 139 147; do put $at '\374\251\361\322\115\142\120\077'; done
start "$las"
w=$(window_named "エラー") || { echo "FAIL: empty point cloud: no error box"; fail=1; }
[ -n "${w:-}" ] && keys "$w" Return
finish "empty point cloud"
st=$?
[ $st -eq 1 ] || { echo "FAIL: empty point cloud: status $st"; fail=1; }
grep -qF "点群ファイルに点がありません(点数 0)" "$dir/../err.txt" || { echo "FAIL: empty point cloud: no reason on standard error"; cat "$dir/../err.txt"; fail=1; }
grep -qF "[$las] の読み込みに失敗しました" "$dir/../err.txt" || { echo "FAIL: empty point cloud: no file on standard error"; cat "$dir/../err.txt"; fail=1; }
if grep -qF "取り消しました" "$dir/../err.txt"; then echo "FAIL: empty point cloud: told as a cancel"; fail=1; fi

rm -rf "$(dirname "$dir")"
[ $fail -eq 0 ] && echo "start-files: every start answered"
exit $fail
