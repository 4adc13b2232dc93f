#!/usr/bin/env bash
# Sets up, then runs every test on SQLite and, when a PostgreSQL server can be started or reached,
# on PostgreSQL too. TAVO_TEST_PG may name a server of your own (a libpq connect string); with
# TAVO_REQUIRE_PG=1 (as CI sets it) a missing PostgreSQL server is a failure, not a skip.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -z "${TAVO_TEST_PG:-}" ]; then
  if conn=$(scripts/pg-start.sh); then
    export TAVO_TEST_PG="$conn"
  elif [ "${TAVO_REQUIRE_PG:-0}" = 1 ]; then
    echo "PostgreSQL could not be started: the tests must run on it too" >&2
    exit 1
  else
    echo "PostgreSQL is not available: running the tests on SQLite only" >&2
  fi
fi
echo "PostgreSQL tests: ${TAVO_TEST_PG:-off}"
export QT_QPA_PLATFORM=offscreen
# The test lists are read from the test programs when ctest runs; drop the old lists so that the
# backends of this run (TAVO_TEST_PG) decide which tests exist.
find build/tests -maxdepth 1 -name '*_tests.cmake' -delete
ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)" "$@"
