#!/usr/bin/env bash
# Builds the Debian package build-package/norv-desktop_<version>_<arch>.deb, then checks it
# with lintian: an error fails the script, warnings are printed.
#
# The package is built in a folder of its own (build-package/, or NORV_PACKAGE_DIR), never
# from the development build in build/: the product alone, keeping no path of this machine's
# source tree (so it never looks for a development Bridge beside it), with its own web
# interface (exported into web/out-package) whose help feedback goes to the service named here:
#   NORV_FEEDBACK_URL  base address of the hosted feedback service; unset or empty, the help
#                      dialog says that feedback isn't configured. The stand-in's loopback
#                      address of the development build is never used.
#   NORV_FEEDBACK_KEY  its publishable key.
# Usage: scripts/package.sh [--no-setup] [--build-only]
#   --no-setup    skip installing what is missing (the tests use it)
#   --build-only  build the package's folder without packaging it (scripts/test.sh does,
#                 before the tests, so that its web build cannot race the web checks)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD="${NORV_PACKAGE_DIR:-$ROOT/build-package}"

setup=1
package=1
for argument in "$@"; do
  case "$argument" in
    --no-setup) setup=0 ;;
    --build-only) package=0 ;;
    *) echo "package: unknown option $argument" >&2; exit 2 ;;
  esac
done
((setup)) && bash scripts/setup.sh

# Configured every time, so that the feedback service named now is the one built in.
cmake -S native -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNORV_BUILD_TESTS=OFF -DNORV_BRIDGE_SOURCE_SEARCH=OFF -DNORV_WEB_EXPORT_DIR=out-package \
  "-DNORV_FEEDBACK_URL=${NORV_FEEDBACK_URL:-}" "-DNORV_FEEDBACK_KEY=${NORV_FEEDBACK_KEY:-}" >/dev/null
ninja -C "$BUILD"
((package)) || exit 0

# cpack stages the install under _CPack_Packages and writes the package into the build folder.
rm -f "$BUILD"/norv-desktop_*.deb
(cd "$BUILD" && cpack -G DEB >package.log 2>&1) || {
  cat "$BUILD/package.log" >&2
  echo "package: cpack failed" >&2
  exit 1
}
shopt -s nullglob
packages=("$BUILD"/norv-desktop_*.deb)
if ((${#packages[@]} != 1)); then
  echo "package: expected one package in $BUILD, found ${#packages[@]}" >&2
  exit 1
fi
deb="${packages[0]}"

# lintian fails on errors (and on its own failure); its warnings are printed for the reader.
command -v lintian >/dev/null || { echo "package: lintian is missing; run scripts/setup.sh" >&2; exit 1; }
status=0
report="$(lintian --tag-display-limit 0 "$deb" 2>&1)" || status=$?
if [[ -n "$report" ]]; then printf '%s\n' "$report"; fi
if ((status != 0)); then
  echo "package: lintian rejects $deb" >&2
  exit 1
fi
echo "package: $deb"
