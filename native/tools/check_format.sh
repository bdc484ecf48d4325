#!/usr/bin/env bash
# Fails when clang-format would change any native source, as the web side's check does with
# its formatter. With --fix it rewrites them instead.
#
# Usage: check_format.sh <native folder> [--fix]
set -euo pipefail
NATIVE="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$NATIVE"
FORMAT="${CLANG_FORMAT:-clang-format}"
mapfile -t sources < <(find src config tests/unit tests/integration tests/fixtures fuzz bench tools \
  -name '*.cpp' -o -name '*.hpp' | sort)
if [[ "${2:-}" == "--fix" ]]; then
  "$FORMAT" -i --style=file "${sources[@]}"
  exit 0
fi
if ! "$FORMAT" --dry-run --Werror --style=file "${sources[@]}"; then
  echo "clang-format: the sources above differ from native/.clang-format; run native/tools/check_format.sh native --fix"
  exit 1
fi
echo "clang-format: ${#sources[@]} sources follow native/.clang-format"
