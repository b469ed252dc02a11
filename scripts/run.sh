#!/usr/bin/env bash
# Builds the program and starts it on its embedded database RIVU_DATA.FDB beside the program; on
# the first start the program offers to create it and asks for the clinic's name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/deps.sh"
clinic_install_deps
"$root/scripts/build.sh" clinic clinicdb
exec "$root/build/app/clinic"
