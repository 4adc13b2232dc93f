#!/usr/bin/env bash
# Installs what is missing (Debian packages, as root or through sudo) and builds tavo into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev libxcb1-dev
  libsqlite3-dev libpq-dev libxlsxwriter-dev libyaml-cpp-dev libsodium-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev qpdf fonts-dejavu-core fonts-noto-core
  postgresql poppler-utils fonts-liberation xvfb xauth clang-format clang-tidy
  python3)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# Both builds together take some 4 GB: say so at once when the disk cannot hold them, rather than
# fail half-way with "No space left on device".
need_kb=$((6 * 1024 * 1024))
free_kb=$(df -Pk . | awk 'NR == 2 {print $4}')
if [ -n "$free_kb" ] && [ "$free_kb" -lt "$need_kb" ]; then
  echo "warning: only $((free_kb / 1024)) MB free on $(df -P . | awk 'NR == 2 {print $6}'); the build needs about 6 GB" >&2
fi

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, and the build folder is left out of the hash:
# a checkout in another folder (CI clones afresh) finds what an earlier build compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# With TAVO_WERROR=1 (CI sets it) a compiler warning in the project's code fails the production
# build. The sanitizer build below keeps warnings as warnings: at -O1 GCC's flow analysis warns
# where the optimised build does not, and those findings are the production build's to judge.
werror="-DTAVO_WERROR=$([ "${TAVO_WERROR:-0}" = 1 ] && echo ON || echo OFF)"
# Line tables only (-g1): backtraces and sanitizer-free profiling keep file and line, and the build
# folder takes a fraction of the disk that full debug information takes (every test program links
# the static layers; with -g they took 4.8 GB, and a CI machine once ran out of disk).
# A build for the debugger: cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  "$werror" >/dev/null
cmake --build build -j "$(nproc)"
# With TAVO_SANITIZE=1: the same build under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (docs/build.md), without the benchmarks; with asserts, lightly optimised (-O1, the
# least the sanitizers' reports stay readable with) and line tables only, which compiles fastest.
if [ "${TAVO_SANITIZE:-0}" = 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DTAVO_SANITIZE=ON -DTAVO_BUILD_BENCH=OFF -DTAVO_WERROR=OFF >/dev/null
  cmake --build build-asan -j "$(nproc)"
fi
