# The version of every build: the native programs and packages, the page and the npm package.
set(POCKETKNIGHT_VERSION 1.0.0)
