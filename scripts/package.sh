#!/usr/bin/env bash
# Builds the Debian package build/norv-desktop_<version>_<arch>.deb from the build in build/
# (built first when missing or stale), then checks it with lintian: an error fails the script,
# warnings are printed. Usage: scripts/package.sh [--no-build]
#   --no-build  package the build folder as it stands (the tests use it, after the build they
#               run on); NORV_BUILD_DIR names another build folder than build/
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
BUILD="${NORV_BUILD_DIR:-$ROOT/build}"

if [[ "${1:-}" == "--no-build" ]]; then
  if [[ ! -x "$BUILD/norv" || ! -f "$BUILD/CPackConfig.cmake" ]]; then
    echo "package: no complete build in $BUILD; run scripts/build.sh first" >&2
    exit 1
  fi
else
  [[ "$BUILD" == "$ROOT/build" ]] || { echo "package: NORV_BUILD_DIR goes with --no-build" >&2; exit 1; }
  bash scripts/build.sh
fi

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
