# Sourced by .ci/run and the steps: installs the Debian packages a step calls that the machine lacks
# (apt-get, as root; Debian's archive must be reachable). A fresh Debian 12 machine has only what
# the README's set-up command installs, so each caller names everything it uses beyond that.

# Installs those of the named packages that are not installed; prints what it does.
install_missing() {
    local p missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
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
