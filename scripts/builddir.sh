# The build folder of scripts/build.sh and scripts/test.sh: build/, or build-asan/ for the
# sanitizer build (CLINIC_SANITIZE=1), which has a folder of its own so that neither build
# recompiles the other's objects.
case "${CLINIC_SANITIZE:-0}" in
  1|ON|on|yes) build="$root/build-asan" sanitize=ON ;;
  *) build="$root/build" sanitize=OFF ;;
esac
