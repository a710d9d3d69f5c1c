# shellcheck shell=bash disable=SC2154  # $build is the caller's
# Sourced by the Wine checks, with $build set to the Windows build directory: the Wine prefix
# they share in it, and a Windows of the DLL's width.
export WINEPREFIX="$build/wineprefix"
# A 32-bit DLL gets a 32-bit Windows (wine32), a 64-bit one a 64-bit Windows (wine64).
pe_offset=$(od -An -tu4 -j60 -N4 "$build/pocketknight.dll" | tr -d ' ')
if [ "$(od -An -tx2 -j$((pe_offset + 4)) -N2 "$build/pocketknight.dll" | tr -d ' ')" = 014c ]; then  # IMAGE_FILE_MACHINE_I386
    export WINEARCH=win32
else
    export WINEARCH=win64
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
# Wine turns Unix file names into Windows ones by the locale's character set: a UTF-8 one, so
# that folders named beyond ASCII open (Wine.book_non_ascii_dir) however the caller's is set.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
*UTF-8* | *utf8* | *UTF8* | *utf-8*) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
