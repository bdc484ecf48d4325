#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit and integration tests, end-to-end tests
# of the real window under Xvfb, the stand-ins' tests and the web interface's checks and
# browser tests. Ends with ctest's summary.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
# The browser tests' export (the product's pages plus the test galleries), built before ctest
# so that it cannot race the web checks for web/.next.
(cd web && node scripts/ensure-build.mjs)
# The package's own build (build-package/, with its own web export), for the same reason.
NORV_FEEDBACK_URL= NORV_FEEDBACK_KEY= bash scripts/package.sh --no-setup --build-only
# The sanitizer tree and the fuzz targets, run by the same ctest below.
bash scripts/build-sanitized.sh
cmake -S native -B build -DNORV_SANITIZER_TREE="$ROOT/build-asan" >/dev/null
exec scripts/with-desktop.sh ctest --test-dir build --output-on-failure -j "${NORV_TEST_JOBS:-4}"
