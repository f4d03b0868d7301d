#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only those that are missing, with apt-get
# (through sudo when not run as root). Quiet unless something fails.
#   scripts/deps.sh             what ./scripts/run and ./scripts/test need
#   scripts/deps.sh --recipes   also what the README's recipes use (virtual display, capture, input)
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang clang-format lld
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev libpng-dev libfontconfig-dev fonts-dejavu-core
    nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
    libsqlite3-dev libboost-dev libssl-dev ca-certificates curl
    libpq-dev postgresql
    libbackward-cpp-dev libdw-dev
    xdg-utils
)
recipes=(xvfb xauth imagemagick xdotool desktop-file-utils)
case "${1:-}" in
    "") ;;
    --recipes) packages+=("${recipes[@]}") ;;
    *)
        echo "usage: scripts/deps.sh [--recipes]" >&2
        exit 1
        ;;
esac

missing() {
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# apt-get's progress goes to a log that is shown only when it fails.
install() {
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "scripts/deps.sh: missing packages ($*), and not root without sudo to install them" >&2
            exit 1
        fi
        sudo="sudo"
    fi
    echo "Installing Debian packages${sudo:+ through sudo}: $*"
    local log
    log=$(mktemp)
    if ! { $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"; } \
        >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "scripts/deps.sh: apt-get failed (its output is above)" >&2
        exit 1
    fi
    rm -f "$log"
}

mapfile -t todo < <(missing "${packages[@]}")
[ ${#todo[@]} -eq 0 ] || install "${todo[@]}"

# The sanitizers' and libFuzzer's runtime belong to the installed clang's major version.
major=$(clang --version | sed -n 's/.*clang version \([0-9]\+\).*/\1/p' | head -n 1)
if [ -z "$major" ]; then
    echo "scripts/deps.sh: cannot tell the version of $(command -v clang)" >&2
    exit 1
fi
# Releases before clang 15 may ship it inside libclang-common-N-dev instead (a dependency of clang).
if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
    mapfile -t todo < <(missing "libclang-rt-$major-dev")
    [ ${#todo[@]} -eq 0 ] || install "${todo[@]}"
fi
