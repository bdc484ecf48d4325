#!/usr/bin/env bash
# Installs what is missing, then builds the web interface and the shell into build/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/setup.sh
if [[ ! -f build/build.ninja ]]; then
  cmake -S native -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C build
