#!/usr/bin/env bash
# Builds the program and starts it on its embedded database RIVU_DATA.FDB beside the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
clinic_install_deps
"$root/scripts/build.sh" clinic clinicdb
bin="$root/build/app"
if [ ! -f "$bin/RIVU_DATA.FDB" ]; then
  "$root/build/db/clinicdb" create "$bin/RIVU_DATA.FDB"
fi
exec "$bin/clinic"
