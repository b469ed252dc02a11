#!/usr/bin/env bash
# Configure and build into build/ (release with debug info). Arguments name the targets to
# build; none builds everything. CLINIC_JOBS limits the parallel jobs (default: all cores).
# CLINIC_SANITIZE=1 builds into build-asan/ instead, under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/builddir.sh"
# ccache keyed on paths relative to the checkout, so a fresh clone (CI) reuses earlier builds
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLINIC_SANITIZE="$sanitize" "${launcher[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "${CLINIC_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build "$build" -j "${CLINIC_JOBS:-$(nproc)}"
fi
