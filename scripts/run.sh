#!/usr/bin/env bash
# Sets up, builds and runs Norv with the stand-in Bridge as its sidecar and the stand-in
# account service for sign-in, unless CORVANE_BRIDGE_BIN or CORVANE_ACCOUNT_URL say otherwise.
# The stand-in listens on the loopback port the default build sends help feedback to
# (NORV_FEEDBACK_URL in native/CMakeLists.txt), so the help dialog works end to end too.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
export CORVANE_BRIDGE_BIN="${CORVANE_BRIDGE_BIN:-$ROOT/standins/bridge/bridge.mjs}"

if [[ -z "${CORVANE_ACCOUNT_URL:-}" ]]; then
  account_log="$(mktemp)"
  node "$ROOT/standins/account/account.mjs" --port 54321 >"$account_log" 2>&1 &
  account_pid=$!
  trap 'kill "$account_pid" 2>/dev/null || true; rm -f "$account_log"' EXIT
  for _ in $(seq 1 50); do
    [[ -s "$account_log" ]] && break
    sleep 0.1
  done
  CORVANE_ACCOUNT_URL="$(head -n1 "$account_log")"
  if [[ "$CORVANE_ACCOUNT_URL" != http://* ]]; then
    echo "run: the stand-in account service did not start:" >&2
    cat "$account_log" >&2
    exit 1
  fi
  export CORVANE_ACCOUNT_URL
  echo "run: stand-in account service at $CORVANE_ACCOUNT_URL"
fi

"$ROOT/build/norv" "$@"
