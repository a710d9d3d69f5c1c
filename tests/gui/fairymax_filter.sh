#!/bin/sh
# Starts Fairy-Max (its path is $1) with the "computer" command taken out of what xboard sends it:
# Debian's Fairy-Max 5.0b crashes on that command about every other time, which would stop the
# match for a reason that has nothing to do with the engine under test.
trap '' INT
grep --line-buffered -v '^computer$' | "$1"
