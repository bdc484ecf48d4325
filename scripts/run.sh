#!/usr/bin/env bash
# Sets up, builds and runs Norv with the stand-in Bridge as its sidecar and the stand-in
# account service for sign-in, unless CORVANE_BRIDGE_BIN or CORVANE_ACCOUNT_URL say otherwise.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
export CORVANE_BRIDGE_BIN="${CORVANE_BRIDGE_BIN:-$ROOT/standins/bridge/bridge.mjs}"

if [[ -z "${CORVANE_ACCOUNT_URL:-}" ]]; then
  account_log="$(mktemp)"
  node "$ROOT/standins/account/account.mjs" >"$account_log" 2>&1 &
  account_pid=$!
  trap 'kill "$account_pid" 2>/dev/null || true; rm -f "$account_log"' EXIT
  for _ in $(seq 1 50); do
    [[ -s "$account_log" ]] && break
    sleep 0.1
  done
  CORVANE_ACCOUNT_URL="$(head -n1 "$account_log")"
  export CORVANE_ACCOUNT_URL
  echo "run: stand-in account service at $CORVANE_ACCOUNT_URL"
fi

"$ROOT/build/norv" "$@"
