#!/usr/bin/env bash
# Runs every test of a GoogleTest binary in a process of its own, the way ctest runs the
# regular build's integration tests (some need a fresh process), and fails if any fails.
set -u
bin="$1"
passed=0
failed=0
suite=""
while IFS= read -r line; do
  if [[ "$line" != " "* ]]; then
    suite="${line%%#*}"
    suite="${suite// /}"
    continue
  fi
  name="${line%%#*}"
  name="${name// /}"
  if "$bin" --gtest_filter="${suite}${name}" --gtest_brief=1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: ${suite}${name}"
  fi
done < <("$bin" --gtest_list_tests)
echo "$passed passed, $failed failed"
[[ $failed -eq 0 && $passed -gt 0 ]]
