#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit and integration tests, end-to-end tests
# of the real window under Xvfb, the stand-ins' tests and the web interface's checks and
# browser tests. Ends with ctest's summary.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
# The sanitizer tree and the fuzz targets, run by the same ctest below.
bash scripts/build-sanitized.sh
cmake -S native -B build -DNORV_SANITIZER_TREE="$ROOT/build-asan" >/dev/null
exec scripts/with-desktop.sh ctest --test-dir build --output-on-failure -j "${NORV_TEST_JOBS:-4}"
