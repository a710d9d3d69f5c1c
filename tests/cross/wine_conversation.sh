#!/bin/bash
# Runs one conversation with the Windows build (pocketknight.exe loading
# pocketknight.dll) under Wine and compares what it printed with what the
# engine must print.
#
#   wine_conversation.sh <build-dir> <case>
#
# Cases:
#   prefix                  creates the Wine prefix the other cases share
#   recorded:<name>         tests/transcripts/<name>.in against tests/transcripts/<name>.out, times masked
#   special_moves_crlf      the recorded special_moves game (castling both ways, en passant and an
#                           under-promotion) typed with Windows line ends
#   book_beside_exe         book.txt beside pocketknight.exe gives the first move, whatever the working directory
#   book_in_working_dir     book.txt only in the working directory: the book is missing
#   book_path_fits          the book's path is exactly 255 characters: found
#   book_path_too_long      the book's path is 256 characters: missing
#   exe_path_too_long       the executable's own path does not fit 256 characters: missing
#   book_non_ascii_dir      directory names outside ASCII, within Latin-1 and beyond it, find the book
#   timed_search            a search stopped by its time limit (the time-out jump) still plays its move
#   replies_before_next_line each reply reaches the pipe before the host reads the next line
#
# The host writes in text mode, so every line must end with CR LF; the
# comparison is made on the text with the CRs removed.
set -u
build=$(cd "${1:?usage: wine_conversation.sh <build-dir> <case>}" && pwd)
case_name=${2:?usage: wine_conversation.sh <build-dir> <case>}
here=$(cd "$(dirname "$0")" && pwd)
transcripts=$(cd "$here/../transcripts" && pwd)
. "$transcripts/mask_times.sh"

. "$here/wine_env.sh"
work="$build/wine-cases/${case_name//[:\/]/_}"

if [ "$case_name" = prefix ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 && wineserver -w && test -f "$WINEPREFIX/system.reg"
    exit
fi

rm -rf "$work"
mkdir -p "$work"

# Copies the host and the library into directory $1, the host under name $2.
install_host() {
    mkdir -p "$1"
    cp "$build/pocketknight.exe" "$1/$2"
    cp "$build/pocketknight.dll" "$1/"
}

# Runs host $1 in working directory $2 with input file $3; leaves the raw output in $work/raw.
run_host() {
    (cd "$2" && wine "$1" <"$3" >"$work/raw" 2>"$work/stderr")
    echo $? >"$work/status"
}

# Checks the line ends of $work/raw and that the host exited 0; writes the text without CRs to $work/got.
check_output() {
    local status
    status=$(cat "$work/status")
    if [ "$status" != 0 ]; then
        echo "FAIL: the host exited with $status"
        cat "$work/stderr"
        return 1
    fi
    # Every LF must be preceded by a CR, and no other CR may appear.
    local lf cr crlf
    lf=$(tr -cd '\n' <"$work/raw" | wc -c)
    cr=$(tr -cd '\r' <"$work/raw" | wc -c)
    crlf=$(grep -c $'\r$' "$work/raw")
    if [ "$cr" != "$lf" ] || [ "$crlf" != "$lf" ]; then
        echo "FAIL: the output's line ends are not all CR LF ($lf LF, $cr CR, $crlf CR LF)"
        od -c "$work/raw" | head -20
        return 1
    fi
    tr -d '\r' <"$work/raw" >"$work/got"
}

# Compares $work/got (masked when $2 is "mask") with the expected file $1.
compare_with() {
    local got="$work/got"
    if [ "${2:-}" = mask ]; then
        mask_times <"$work/got" >"$work/got.masked"
        got="$work/got.masked"
    fi
    if ! cmp -s "$1" "$got"; then
        echo "FAIL: the output differs from $1"
        diff "$1" "$got" | head -40
        return 1
    fi
    echo "ok: $(wc -l <"$got") lines as expected"
}

# Writes the console start-up text, with or without the missing-book line, to stdout.
startup_text() {
    printf '\npocketknight\nVersion 1.0.0\nA compact chess engine for the console and XBoard interfaces\n'
    printf 'Free software under the MIT License\n\n"help" displays a list of commands.\n\n'
    [ "$1" = missing ] && printf 'Opening book missing.\n'
    return 0
}

# Makes directory $1 (absolute, created) whose Windows form Z:\...\ has exactly $2 characters.
make_dir_of_windows_length() {
    local dir="$1" want=$2
    mkdir -p "$dir"
    # Z: + the Unix path with / as \, plus the trailing backslash.
    local have=$((${#dir} + 3))
    while [ "$have" -lt "$want" ]; do
        local room=$((want - have - 1))  # one character for the separator
        [ "$room" -gt 200 ] && room=200
        [ $((want - have - 1 - room)) -eq 1 ] && room=$((room - 1))  # a gap of one could not be filled
        [ "$room" -lt 1 ] && { echo "cannot reach length $want" >&2; return 1; }
        dir="$dir/$(printf '%*s' "$room" '' | tr ' ' d)"
        have=$((${#dir} + 3))
    done
    [ "$have" -eq "$want" ] || { echo "cannot reach length $want" >&2; return 1; }
    mkdir -p "$dir"
    echo "$dir"
}

# A book whose only line opens with a move no search would choose.
book_line='b1a3 e7e5 '
printf 'on\nbye\n' >"$work/on.in"
found_text() { startup_text found; printf "Computer's move: b1a3\nShare and enjoy!\n"; }

# Runs the one-move book conversation with host $1 from directory $2 and expects the book found ($3 = found) or missing.
book_case() {
    run_host "$1" "$2" "$work/on.in"
    check_output || return 1
    if [ "$3" = found ]; then
        found_text >"$work/expected"
        compare_with "$work/expected"
    else
        # Without the book the engine searches; only the start-up text is fixed.
        startup_text missing >"$work/expected"
        if [ "$(head -c "$(wc -c <"$work/expected")" "$work/got")" != "$(cat "$work/expected")" ] ||
            grep -qx "Computer's move: b1a3" "$work/got"; then
            echo "FAIL: expected the missing-book start-up and a searched move"
            head -20 "$work/got"
            return 1
        fi
        echo "ok: the book is missing"
    fi
}

case "$case_name" in
recorded:*)
    name=${case_name#recorded:}
    install_host "$work/host" pocketknight.exe
    run_host "$work/host/pocketknight.exe" "$work" "$transcripts/$name.in"
    check_output && compare_with "$transcripts/$name.out" mask
    ;;
special_moves_crlf)
    install_host "$work/host" pocketknight.exe
    sed 's/$/\r/' "$transcripts/special_moves.in" >"$work/crlf.in"
    run_host "$work/host/pocketknight.exe" "$work" "$work/crlf.in"
    check_output && compare_with "$transcripts/special_moves.out" mask
    ;;
book_beside_exe)
    install_host "$work/host" pocketknight.exe
    echo "$book_line" >"$work/host/book.txt"
    mkdir -p "$work/elsewhere"
    book_case "$work/host/pocketknight.exe" "$work/elsewhere" found
    ;;
book_in_working_dir)
    install_host "$work/host" pocketknight.exe
    echo "$book_line" >"$work/book.txt"
    book_case "$work/host/pocketknight.exe" "$work" missing
    ;;
book_path_fits | book_path_too_long)
    # Z:\...\book.txt in 255 characters fits the 256-character buffers with its NUL; 256 does not.
    length=$([ "$case_name" = book_path_fits ] && echo 247 || echo 248)
    dir=$(make_dir_of_windows_length "$work/d" "$length") || exit 1
    install_host "$dir" p.exe
    echo "$book_line" >"$dir/book.txt"
    book_case "$dir/p.exe" "$work" "$([ "$case_name" = book_path_fits ] && echo found || echo missing)"
    ;;
exe_path_too_long)
    # The directory and book.txt would fit, but the executable's path is cut short: not trusted.
    dir=$(make_dir_of_windows_length "$work/d" 242) || exit 1
    install_host "$dir" pocketknight.exe
    echo "$book_line" >"$dir/book.txt"
    book_case "$dir/pocketknight.exe" "$work" missing
    ;;
book_non_ascii_dir)
    for dir in "$work/échecs" "$work/шахматы ♞"; do
        install_host "$dir" pocketknight.exe
        echo "$book_line" >"$dir/book.txt"
        book_case "$dir/pocketknight.exe" "$work" found || exit 1
    done
    ;;
timed_search)
    # A search far too deep for one second leaves by the time-out jump and still plays its move.
    install_host "$work/host" pocketknight.exe
    printf 'sd 30\nst 1\non\nd\nbye\n' >"$work/timed.in"
    run_host "$work/host/pocketknight.exe" "$work" "$work/timed.in"
    check_output || exit 1
    if ! grep -q "^Computer's move: [a-h][1-8][a-h][1-8]\$" "$work/got" ||
        [ "$(tail -n 13 "$work/got" | head -n 2)" != "$(printf '\n8  r n b q k b n r')" ] ||
        [ "$(tail -n 1 "$work/got")" != 'Share and enjoy!' ]; then
        echo "FAIL: no move, board and farewell after the timed search"
        cat "$work/got"
        exit 1
    fi
    echo "ok: the timed search ended and its move was played"
    ;;
replies_before_next_line)
    # As an XBoard interface drives it: each line is sent only once the reply to the one before
    # has arrived through the pipe, so a reply left in the host's buffer stops the conversation.
    install_host "$work/host" pocketknight.exe
    coproc HOST { cd "$work" && exec wine "$work/host/pocketknight.exe" 2>/dev/null; }
    send() { printf '%s\n' "$1" >&"${HOST[1]}"; }
    # Reads until a line matching the pattern $1 arrives (30 s at most).
    expect_line() {
        local line
        while IFS= read -r -t 30 line <&"${HOST[0]}"; do
            # shellcheck disable=SC2053  # $1 is a pattern
            [[ ${line%$'\r'} == $1 ]] && return 0
        done
        echo "FAIL: no line \"$1\" arrived"
        return 1
    }
    ok=0
    expect_line 'Opening book missing.' &&
        send xboard && expect_line '' &&
        send new && send e2e5 && expect_line 'Error (unknown command): e2e5' &&
        send force && send e2e4 && send e2e4 && expect_line 'Error (unknown command): e2e4' &&
        send 'sd 1' && send go && expect_line 'move *' &&
        send e2e4 && expect_line 'Error (unknown command): e2e4' || ok=1
    if [ "$ok" = 0 ]; then
        printf 'quit\n' >&"${HOST[1]}"
        wait "$HOST_PID" || ok=1
        echo "ok: every reply arrived before the next line was sent"
    else
        kill "$HOST_PID" 2>/dev/null
    fi
    exit "$ok"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
