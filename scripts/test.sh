#!/usr/bin/env bash
# Installs what is missing, builds, starts Xvfb and a loopback Firebird server, runs the tests.
# Arguments go to ctest (for example -R tst_dm_stock to run some tests only); CLINIC_JOBS limits
# the parallel jobs of the build and of ctest (default: all cores). CLINIC_SANITIZE=1 builds and
# runs them under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/builddir.sh"
. "$root/scripts/deps.sh"
clinic_install_deps
"$root/scripts/build.sh"

run="$build/testrun"
mkdir -p "$run"
xvfb_pid=""
# a server folder of this run's own: a second run in the same build folder (one test while the
# suite runs) must neither wipe nor stop this run's server
fb_dir=$(mktemp -d "$run/fbserver.XXXXXX")
cleanup() {
  local rc=$?
  "$root/scripts/fbserver.sh" stop "$fb_dir" || true
  [ "$rc" -eq 0 ] && rm -rf "$fb_dir" # kept with its server.log when the run failed
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
xvfb_pid=$!
export CLINIC_TEST_DISPLAY="$display"

port=$((30000 + RANDOM % 20000))
password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
"$root/scripts/fbserver.sh" start "$fb_dir" "$port" "$password" >/dev/null
export CLINIC_TEST_FB_HOST=127.0.0.1 CLINIC_TEST_FB_PORT="$port" CLINIC_TEST_FB_USER=SYSDBA \
       CLINIC_TEST_FB_PASSWORD="$password" CLINIC_TEST_FB_DIR="$fb_dir/data"

cd "$build"
ctest --output-on-failure -j "${CLINIC_JOBS:-$(nproc)}" --timeout 900 "$@"
