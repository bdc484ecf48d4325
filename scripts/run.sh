#!/usr/bin/env bash
# Sets up, builds and runs Norv with the stand-in Bridge as its sidecar.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
export CORVANE_BRIDGE_BIN="${CORVANE_BRIDGE_BIN:-$ROOT/standins/bridge/bridge.mjs}"
exec "$ROOT/build/norv" "$@"
