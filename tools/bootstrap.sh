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

mapfile -t packages < <(sed -e 's/#.*//' tools/debian-packages.txt | tr -s ' \t' '\n\n' | grep -v '^$')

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
    # Record the Python modules the tests load, then check that every package
    # the build and the tests used is installed by tools/debian-packages.txt.
    trace_dir=$(mktemp -d)
    # A PostgreSQL server of its own for the tests of a shared test
    # database (CORVANE_TEST_PG_URL), stopped and removed at the end.
    pg_dir=$(mktemp -d)
    trap 'bash tools/test-postgres.sh stop "$pg_dir"; rm -rf "$trace_dir"' EXIT
    pg_env=$(bash tools/test-postgres.sh start "$pg_dir")
    eval "$pg_env"
    CORVANE_PY_TRACE_DIR=$trace_dir PYTHONPATH=$PWD/tools/pytrace${PYTHONPATH:+:$PYTHONPATH} \
        ctest --preset release -j "$(($(nproc) * 2))"
    /usr/bin/python3 tools/check_packages.py --build build/release --py-trace "$trace_dir"
    ;;
esac
