#!/bin/bash
# Talks to pocketknight-uci as a Windows GUI does: the Windows build's pocketknight-uci.exe under
# Wine, or (case conversation only) the native program, which must say the same.
#
#   uci_program.sh <build-dir> <case>
#
# Cases:
#   conversation  tests/cross/uci/conversation.in, each line sent with CR LF and each uci, isready
#                 and go waited for (uciok, readyok, bestmove); what the program prints, with times,
#                 speeds and the book's folder masked, must be tests/cross/uci/conversation.out
#                 (the native program's output) in "\n" lines, and quit must end it with status 0
#   record        the same conversation with the native program, written to that file (after a change
#                 of what the program prints on purpose)
#   stop          go infinite, isready answered during it, stop answered by bestmove within 100 ms,
#                 three times (measured from the stop line, so Wine's start-up does not count)
#   clock         go wtime/btime: the side to move's clock sets the time, and the move comes in it
#   zip           the release zip unpacked into a folder with spaces and letters beyond ASCII, its files
#                 those README.md names; both programs, started from elsewhere, find the book there
#   xboard_game   two clocked games (0:10) in xboard (under Xvfb) through polyglot against Fairy-Max, from
#                 the initial position (the book's moves first) and from a capture-promotion for each side
set -u
export LC_ALL=C.UTF-8
build=$(cd "${1:?usage: uci_program.sh <build-dir> <case>}" && pwd)
case_name=${2:?usage: uci_program.sh <build-dir> <case>}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work="$build/uci-cases/$case_name"
rm -rf "$work"
mkdir -p "$work"

if [ -f "$build/pocketknight-uci.exe" ]; then
    # shellcheck source=wine_env.sh
    . "$here/wine_env.sh"
    program=(wine "$build/pocketknight-uci.exe")
else
    program=("$build/pocketknight-uci")
fi

# The longest wait for one line: only a broken program takes this long.
give_up=60

# Starts "$@" in working directory $work, its input on descriptor $to, its output on $from (copies
# of the coprocess's own, which bash closes once the program has ended).
start() {
    coproc PROGRAM { cd "$work" && exec "$@" 2>"$work/stderr"; }
    pid=$PROGRAM_PID
    local output=${PROGRAM[0]} input=${PROGRAM[1]}
    exec {to}>&"$input" {from}<&"$output"
    eval "exec $output<&- $input>&-"
}

# Sends line $1 with a Windows line end.
send() { printf '%s\r\n' "$1" >&"$to"; }

# Reads lines, each appended to $work/got, until one matches the pattern $1; fails on a CR in a
# line, at the end of the output or after $give_up seconds. Leaves the matching line in $line.
expect() {
    while IFS= read -r -t "$give_up" line <&"$from"; do
        printf '%s\n' "$line" >>"$work/got"
        if [[ $line == *$'\r'* ]]; then
            echo "FAIL: a line ends with CR: $line"
            return 1
        fi
        # shellcheck disable=SC2053  # $1 is a pattern
        [[ $line == $1 ]] && return 0
    done
    echo "FAIL: no line \"$1\" came"
    return 1
}

# Closes the program's input and checks that it ended with status 0.
finish() {
    exec {to}>&-
    cat <&"$from" >>"$work/got"
    exec {from}<&-
    local status=0
    wait "$pid" || status=$?
    if [ "$status" != 0 ]; then
        echo "FAIL: the program ended with status $status"
        cat "$work/stderr"
        return 1
    fi
}

# Prints the microseconds since the epoch.
now() { echo "${EPOCHREALTIME/./}"; }

# Masks what differs from run to run and system to system: time, speed, the book's folder, and
# the progress lines of a search that runs past a second (an iteration's lines carry a score).
mask() {
    sed -E -e '/^info depth [0-9]+ (currmove [a-h1-8nbrq]+ currmovenumber [0-9]+ )?nodes /d' \
        -e 's/ nps [0-9]+ time [0-9]+ / nps N time N /' \
        -e 's/^(option name BookFile type string default ).*(book\.txt)$/\1FOLDER\2/'
}

case "$case_name" in
conversation | record)
    start "${program[@]}"
    ok=0
    while IFS= read -r command; do
        send "$command"
        case "$command" in
        uci) expect uciok ;;
        isready) expect readyok ;;
        go*) expect 'bestmove *' ;;
        *) true ;;
        esac || { ok=1; break; }
    done <"$here/uci/conversation.in"
    finish || ok=1
    if [ "$ok" = 0 ] && [ "$case_name" = record ]; then
        mask <"$work/got" >"$here/uci/conversation.out"
        echo "recorded $(wc -l <"$work/got") lines in $here/uci/conversation.out"
        exit 0
    fi
    if [ "$ok" = 0 ] && ! mask <"$work/got" | cmp -s "$here/uci/conversation.out" -; then
        echo "FAIL: the output differs from $here/uci/conversation.out"
        mask <"$work/got" | diff "$here/uci/conversation.out" - | head -40
        ok=1
    fi
    [ "$ok" = 0 ] && echo "ok: $(wc -l <"$work/got") lines as recorded"
    exit "$ok"
    ;;
stop)
    start "${program[@]}"
    send uci && expect uciok && send 'setoption name OwnBook value false' || exit 1
    worst=0
    for moves in e2e4 d2d4 "g1f3 d7d5"; do
        send "position startpos moves $moves" && send 'go infinite' && expect 'info depth 4 *' &&
            send isready && expect readyok || exit 1
        sent=$(now)
        send stop && expect 'bestmove ????*' || exit 1
        ms=$((($(now) - sent) / 1000))
        echo "stop answered in $ms ms"
        ((ms > worst)) && worst=$ms
    done
    send quit && finish || exit 1
    if ((worst > 100)); then
        echo "FAIL: a stop took $worst ms to be answered (at most 100)"
        exit 1
    fi
    echo "ok: every stop answered within 100 ms (the slowest in $worst ms)"
    ;;
clock)
    # Black to move with 3 s left, White with 5 min: about 70 ms for the move, taken from Black's clock.
    start "${program[@]}"
    send uci && expect uciok && send 'setoption name OwnBook value false' &&
        send 'position startpos moves e2e4' || exit 1
    sent=$(now)
    send 'go wtime 300000 btime 3000 winc 0 binc 0' && expect 'bestmove ????*' || exit 1
    ms=$((($(now) - sent) / 1000))
    send quit && finish || exit 1
    if ((ms > 1000)) || ! grep -q '^info depth 1 ' "$work/got"; then
        echo "FAIL: the move took $ms ms of a budget of about 70 ms, or came without a search"
        cat "$work/got"
        exit 1
    fi
    echo "ok: the move came after $ms ms, from Black's 3 s"
    ;;
zip)
    zip_file=$(ls "$build"/pocketknight-*-win??.zip) || exit 1
    name=$(basename "$zip_file" .zip)
    version=${name#pocketknight-}
    version=${version%-win??}
    parent="$work/Program Files/Šachy ♞ échecs"
    mkdir -p "$parent" "$work/elsewhere"
    (cd "$parent" && cmake -E tar xf "$zip_file") || exit 1
    folder="$parent/$name"
    ok=0
    listed=$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
    want='LICENSE.txt OPENINGS-LICENSE.txt README.txt RUNTIME-LICENSE.txt book.txt include/pocketknight/engine_host.h pocketknight-uci.exe pocketknight.dll pocketknight.exe '
    if [ "$listed" != "$want" ]; then
        echo "FAIL: the zip holds: $listed"
        ok=1
    fi
    for file in $want; do
        grep -qF "\`$file\`" "$source_dir/README.md" || { echo "FAIL: README.md does not name $file"; ok=1; }
        grep -qF "  $file" "$folder/README.txt" || { echo "FAIL: README.txt does not list $file"; ok=1; }
    done
    for zip in win64 win32; do
        grep -qF "pocketknight-$version-$zip.zip" "$folder/README.txt" || { echo "FAIL: README.txt names no $zip zip"; ok=1; }
    done
    # The UCI program names the book beside it, in the Windows form of that path, and plays from it.
    work="$work/elsewhere"
    start wine "$folder/pocketknight-uci.exe"
    send uci && expect 'option name BookFile *' || exit 1
    windows_path="Z:$(printf '%s' "$folder/book.txt" | tr / '\\')"
    [ "$line" = "option name BookFile type string default $windows_path" ] ||
        { echo "FAIL: not the book beside the exe: $line"; ok=1; }
    send 'position startpos' && send 'go wtime 60000 btime 60000' && expect 'bestmove *' || exit 1
    # A book move: its one info line names it, with no search lines, and the reply it expects.
    if ! [[ $line =~ ^bestmove\ (e2e4|d2d4|c2c4|g1f3)(\ ponder\ [a-h][1-8][a-h][1-8])?$ ]] ||
        grep -q '^info depth ' "$work/got" || ! grep -q '^info .*string book move$' "$work/got"; then
        echo "FAIL: no book move:"
        cat "$work/got"
        ok=1
    fi
    send quit && finish || ok=1
    # The console program loads the DLL beside it and finds the book too.
    printf 'on\nbye\n' | (cd "$work" && wine "$folder/pocketknight.exe") >"$work/console" 2>&1 || ok=1
    if grep -q 'Opening book missing' "$work/console" || ! grep -q "^Computer's move: " "$work/console"; then
        echo "FAIL: the console program did not play from the book:"
        cat "$work/console"
        ok=1
    fi
    [ "$ok" = 0 ] && echo "ok: unpacked into \"$parent\", both programs play from the book"
    exit "$ok"
    ;;
xboard_game)
    # polyglot starts the engine by a command without arguments: a script that runs it under Wine.
    mkdir -p "$work/engine"
    cat >"$work/engine/pocketknight-uci" <<EOF
#!/bin/sh
export WINEPREFIX='$WINEPREFIX' WINEARCH=$WINEARCH WINEDEBUG=-all WINEDLLOVERRIDES='$WINEDLLOVERRIDES'
exec wine '$build/pocketknight-uci.exe'
EOF
    chmod +x "$work/engine/pocketknight-uci"
    python3 "$source_dir/tests/gui/xboard_match.py" --uci --engine "$work/engine/pocketknight-uci" --games 2 --openings openings.pgn \
        --time-control 0:10 --increment 0 --out "$work/match"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
