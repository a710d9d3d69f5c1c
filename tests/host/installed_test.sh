#!/bin/sh
# The engine as a user installs it: `cmake --install` into a fresh prefix, then played from
# there, through a symbolic link elsewhere and after the whole prefix has moved, each time with
# its book; a C host built against the installed header and library through pkg-config; and the
# installed manual pages rendered without a warning (when groff is there).
# Usage: installed_test.sh BUILD_DIR SOURCE_DIR C_COMPILER
set -eu
build=$1
source=$2
cc=$3

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pocketknight-installed-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" || {
    cat "$scratch/install.log"
    fail "cmake --install"
}

# Plays `on` at the start through the command $1: the answer must come from the book (one of the
# book's first moves, without a search), and the book must not be missing.
plays_from_book() {
    printf 'on\nbye\n' | (cd "$scratch" && "$1") >"$scratch/out" 2>&1 || fail "$1 exited $?"
    if grep -q 'Opening book missing.' "$scratch/out"; then
        cat "$scratch/out"
        fail "$1: the book was not found"
    fi
    if grep -q '^ply ' "$scratch/out" || ! grep -qE "^Computer's move: (e2e4|d2d4|c2c4|g1f3)$" "$scratch/out"; then
        cat "$scratch/out"
        fail "$1: the first move is not a book move"
    fi
    tail -n 1 "$scratch/out" | grep -qx 'Share and enjoy!' || fail "$1: no farewell"
}

command=$(find "$scratch/prefix" -name pocketknight -type l | head -n 1)
[ -n "$command" ] || fail "no command link pocketknight installed"
plays_from_book "$command"

mkdir "$scratch/elsewhere"
ln -s "$command" "$scratch/elsewhere/pk"
plays_from_book "$scratch/elsewhere/pk"

mv "$scratch/prefix" "$scratch/moved"
plays_from_book "$scratch/moved${command#"$scratch/prefix"}"
mv "$scratch/moved" "$scratch/prefix"

# A host of one's own, built as docs/installing.md tells, against the installed files only.
pc=$(find "$scratch/prefix" -name pocketknight.pc)
[ -n "$pc" ] || fail "no pocketknight.pc installed"
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs pocketknight) || fail "pkg-config"
case "$flags" in *"$source"* | *"$build"*) fail "pkg-config names the source or build tree: $flags" ;; esac
# shellcheck disable=SC2086 # the flags are words
"$cc" -std=c99 -pedantic -Wall -Werror "$source/tests/host/readme_host.c" $flags -o "$scratch/host" ||
    fail "the C host does not build: $flags"
printf 'help\nbye\n' | "$scratch/host" >"$scratch/host.out" || fail "the C host exited $?"
grep -qx 'xboard - switch to XBoard mode' "$scratch/host.out" || fail "the C host got no help"
tail -n 1 "$scratch/host.out" | grep -qx 'Share and enjoy!' || fail "the C host got no farewell"

pages=$(find "$scratch/prefix" -name '*.6')
[ "$(echo "$pages" | wc -l)" -ge 3 ] || fail "manual pages missing: $pages"
if command -v groff >/dev/null 2>&1; then
    for page in $pages; do
        if ! groff -ww -man -z "$page" 2>"$scratch/groff" || [ -s "$scratch/groff" ]; then
            cat "$scratch/groff"
            fail "$page does not render cleanly"
        fi
    done
fi
echo "installed, played from the book three ways, hosted through pkg-config"
