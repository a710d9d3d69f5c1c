#!/usr/bin/env bash
# The Debian package: `make deb`, its contents checked file by file, lintian with no error,
# its manual pages rendered by man without a warning; then, as root, installed with dpkg,
# played from /usr/games (its book found), used by a C host through pkg-config, and purged.
# First only what docs/installing.md names for make deb (dpkg-dev and file), so that the command is tried
# as a user has it; then lintian, man-db, groff-base and pkg-config for the checks.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

# Step 1. What make deb needs beyond the build tools, as docs/installing.md names it (CPack's scan of the
# programs' library dependencies calls file).
source "$root/.ci/packages.sh"
install_missing dpkg-dev file

scratch=$(mktemp -d)
cleanup() {
    rm -rf "$scratch"
    if [[ ${purge:-} == yes ]]; then dpkg --purge pocketknight >/dev/null || true; fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Step 2. The package, built afresh.
rm -f build-deb/pocketknight_*.deb
make deb JOBS="${JOBS:-2}"
version=$(sed -n 's/^set(POCKETKNIGHT_VERSION \([0-9.]*\)).*/\1/p' cmake/version.cmake)
deb=build-deb/pocketknight_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $deb"
echo "built $deb ($(stat -c %s "$deb") bytes)"

# The tools of the checks below, from Debian's packages.
install_missing lintian man-db groff-base pkg-config gzip

# Step 3. What it holds: these files and links, and nothing else besides their directories.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 ($7 == "->" ? " -> " $8 : "") }' |
    sort >"$scratch/contents"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
sort >"$scratch/expected" <<EOF
usr/games/pocketknight -> ../lib/games/pocketknight/pocketknight
usr/games/pocketknight-book
usr/games/pocketknight-perft
usr/include/pocketknight/engine_host.h
usr/lib/games/pocketknight/book.txt -> ../../../share/games/pocketknight/book.txt
usr/lib/games/pocketknight/libpocketknight.so
usr/lib/games/pocketknight/pocketknight
usr/lib/$multiarch/pkgconfig/pocketknight.pc
usr/share/doc/pocketknight/changelog.gz
usr/share/doc/pocketknight/copyright
usr/share/games/plugins/xboard/pocketknight.eng
usr/share/games/pocketknight/book.txt
usr/share/man/man6/pocketknight-book.6.gz
usr/share/man/man6/pocketknight-perft.6.gz
usr/share/man/man6/pocketknight.6.gz
EOF
# The engine for the Universal Chess Interface comes with its own command and page when it is built.
# (read from the listing already made: grep -q ending a pipe early would break dpkg-deb's pipe)
if grep -q '^usr/games/pocketknight-uci ' "$scratch/contents"; then
    printf '%s\n' 'usr/games/pocketknight-uci -> ../lib/games/pocketknight/pocketknight-uci' \
        'usr/lib/games/pocketknight/pocketknight-uci' \
        'usr/share/man/man6/pocketknight-uci.6.gz -> pocketknight.6.gz' >>"$scratch/expected"
    sort -o "$scratch/expected" "$scratch/expected"
fi
diff -u "$scratch/expected" "$scratch/contents" || fail "the package's contents differ (expected, then actual)"
dpkg-deb -f "$deb" Section | grep -qx games || fail "the package is not in section games"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/games/plugins/xboard/pocketknight.eng >"$scratch/eng"
cmp -s packaging/pocketknight.eng "$scratch/eng" || fail "pocketknight.eng: $(cat "$scratch/eng")"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pocketknight/copyright >"$scratch/copyright"
for licence in 'License: Expat' 'License: CC0-1.0' 'CC0 1.0 Universal' 'Permission is hereby granted' 'License: GPL-2+'; do
    grep -q "$licence" "$scratch/copyright" || fail "the copyright file lacks \"$licence\""
done

# Step 4. lintian: no error and no warning (informational tags are shown, not counted).
lintian --fail-on error,warning --info "$deb" || fail "lintian"

# Step 5. The manual pages as man shows them, warnings on.
dpkg-deb -x "$deb" "$scratch/tree"
for page in "$scratch"/tree/usr/share/man/man6/*.6.gz; do
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$scratch/man.err"
    [[ ! -s $scratch/man.err ]] || fail "$(basename "$page"): $(cat "$scratch/man.err")"
done
echo "manual pages render without warnings"

# Step 6. Installed for real (root only: CI machines are), then used as a user would.
if ((EUID != 0)); then
    echo "not root: the package is not installed"
    exit 0
fi
if is_installed pocketknight; then
    fail "a pocketknight package is installed already; remove it first (this step purges its own)"
fi
purge=yes
dpkg -i "$deb"
cd "$scratch"
printf 'on\nbye\n' | /usr/games/pocketknight >out
grep -q 'Opening book missing.' out && fail "the installed engine misses its book: $(cat out)"
grep -qE "^Computer's move: (e2e4|d2d4|c2c4|g1f3)$" out || fail "no book move: $(cat out)"
ln -s /usr/games/pocketknight pk
printf 'on\nbye\n' | ./pk | grep -qE "^Computer's move: (e2e4|d2d4|c2c4|g1f3)$" || fail "no book move through a link"
/usr/games/pocketknight-perft "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" 3 2>/dev/null |
    grep -qx 8902 || fail "pocketknight-perft"
# shellcheck disable=SC2046 # the flags are words
cc -std=c99 -pedantic -Wall -Werror "$root/tests/host/readme_host.c" $(pkg-config --cflags --libs pocketknight) -o host
printf 'help\nbye\n' | ./host | tail -n 1 | grep -qx 'Share and enjoy!' || fail "the C host"
man -w pocketknight | grep -q '^/usr/share/man/man6/pocketknight.6.gz$' || fail "man does not find pocketknight(6)"
echo "installed with dpkg: played from the book, through a link, and hosted through pkg-config"
