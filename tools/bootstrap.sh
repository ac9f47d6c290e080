#!/usr/bin/env bash
# Sets up a Debian 12 machine for Corvane-View, builds it, then either starts
# the desktop program (`run`) or runs every test (`test`).
#   bash tools/bootstrap.sh run [program options...]
#   bash tools/bootstrap.sh test
set -euo pipefail

mode=${1:-}
shift || true
case "$mode" in
run | test) ;;
*) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-serialport-dev libqt6sql6-sqlite qt6-qpa-plugins
    libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev libmodbus-dev python3-pymodbus python3-serial-asyncio sqlite3 libqt6svg6 xdg-utils
    clang libclang-rt-14-dev
    fonts-liberation xvfb xauth
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests check that numbers in files stay in the C locale under a German desktop.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q 'ok installed'; then
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends locales
    fi
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}
# Share cached objects between checkouts in different folders (CI clones anew).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}

cmake --preset release >/dev/null
cmake --build --preset release

case "$mode" in
run)
    exec build/release/src/gui/corvane-view "$@"
    ;;
test)
    ctest --preset release -j "$(($(nproc) * 2))"
    ;;
esac
