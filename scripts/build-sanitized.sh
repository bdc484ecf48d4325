#!/usr/bin/env bash
# Builds the sanitizer tree in build-asan/: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, the unit and integration tests and the libFuzzer targets only
# (no web build, no executable). The main build's ctest runs them (NORV_SANITIZER_TREE).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
if [[ ! -f build-asan/build.ninja ]]; then
  cmake -S native -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNORV_SANITIZE=ON -DNORV_FUZZ=ON -DNORV_BUILD_WEB=OFF >/dev/null
fi
targets=(norv_unit_tests norv_integration_tests)
for name in url discovery_record bridge_body window_state relay_answer token_record deep_link form_urlencoded \
  page_message store_file; do
  targets+=("fuzz_${name}")
done
ninja -C build-asan "${targets[@]}"
