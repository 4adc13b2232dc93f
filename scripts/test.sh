#!/usr/bin/env bash
# Sets up, then runs every test on SQLite and, when a PostgreSQL server can be started or reached,
# on PostgreSQL too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ -z "${TAVO_TEST_PG:-}" ]; then
  if conn=$(scripts/pg-start.sh); then
    export TAVO_TEST_PG="$conn"
  else
    echo "PostgreSQL is not available: running the tests on SQLite only" >&2
  fi
fi
echo "PostgreSQL tests: ${TAVO_TEST_PG:-off}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
