#!/usr/bin/env bash
# Formatting: every C and C++ source of the repository is laid out as .clang-format says
# (board-shaped tables sit between "clang-format off" and "on" comments).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
# The formatter, and git for the list of sources (Debian; needs root).
source "$root/.ci/packages.sh"
install_missing clang-format git
clang-format --version
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.c' '*.cpp' '*.h' | wc -l) files as .clang-format lays them out"
