#!/usr/bin/env bash
# Runs one fuzz target over a scratch corpus seeded from the repository, then prints one
# line with what it reached: the instrumented points, the coverage and features at the end,
# and the corpus it kept against the seeds it was given.
# Usage: run_fuzz_target.sh <target> <work folder> <seed folder> [libFuzzer options...]
set -uo pipefail
target="$1" work="$2" seeds="$3"
shift 3
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$target" "$@" -artifact_prefix="$work/" "$work" "$seeds" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
points="$(sed -nE 's/.*Loaded [0-9]+ modules +\(([0-9]+) inline 8-bit counters.*/\1/p' "$log" | head -1)"
seed_count="$(find "$seeds" -type f | wc -l)"
done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE ' "$log" | tail -1)"
coverage="$(grep -oE 'cov: [0-9]+' <<<"$done_line" | grep -oE '[0-9]+')"
features="$(grep -oE 'ft: [0-9]+' <<<"$done_line" | grep -oE '[0-9]+')"
corpus="$(grep -oE 'corp: [0-9]+' <<<"$done_line" | grep -oE '[0-9]+')"
echo "fuzz summary $(basename "$target"): ${points:-?} instrumented points, coverage ${coverage:-?}" \
  "(${features:-?} features), corpus ${corpus:-?} inputs from ${seed_count} seeds"
exit "$status"
