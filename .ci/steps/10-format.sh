#!/usr/bin/env bash
# Formatting: every C and C++ source of the repository is laid out as .clang-format says
# (board-shaped tables sit between "clang-format off" and "on" comments).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update && apt-get install -y --no-install-recommends clang-format
fi
clang-format --version
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.c' '*.cpp' '*.h' | wc -l) files as .clang-format lays them out"
