# Sourced by .ci/run and the steps: installs the Debian packages a step calls that the machine lacks
# (apt-get, as root; Debian's archive must be reachable), and the one Release build the steps that
# run the programs share. A fresh Debian 12 machine has only what the README's set-up command
# installs, so each caller names everything it uses beyond that.

# Returns success when package $1 (name or name:architecture) is installed.
is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Installs those of the named packages that are not installed; prints what it does.
install_missing() {
    local p missing=()
    for p in "$@"; do
        is_installed "$p" || missing+=("$p")
    done
    if ((${#missing[@]} == 0)); then
        echo "packages present: $*"
        return 0
    fi
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Installs Node.js and npm unless both commands are there: Debian's nodejs has no npm, so both are
# named; a Node.js from elsewhere (NodeSource's carries its own npm and conflicts with Debian's) is
# used as it is. Also the certificates npm needs to reach the registry over https.
install_node() {
    local wanted=(ca-certificates)
    command -v node >/dev/null || wanted+=(nodejs)
    command -v npm >/dev/null || wanted+=(npm)
    install_missing "${wanted[@]}"
}

# Builds the named targets in the Release build the steps share: PK_BUILD_DIR, which .ci/run points
# at the build its first step (make test) made, or build/ of the tree when a step runs alone;
# configured as make test configures it under CI, so that nothing is built twice. Arguments before
# the targets that start with -D are further cache settings. Sets $build.
release_build() {
    local root options=()
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    build="${PK_BUILD_DIR:-$root/build}"
    while [[ ${1:-} == -D* ]]; do
        options+=("$1")
        shift
    done
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=ON "${options[@]}"
    cmake --build "$build" --target "$@"
}
