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
# The timeout only catches a test that hangs: the sweeps over every layout take two to three
# minutes on a quiet machine and over ten on a loaded one.
ctest --test-dir build --output-on-failure --timeout 1500 -j "$(nproc)" "$@"

# With TAVO_SANITIZE=1 (as CI sets it) the tests run once more in the AddressSanitizer and
# UndefinedBehaviorSanitizer build (build-asan/, made by setup.sh): every test program on SQLite,
# and the database layer's tests on PostgreSQL as well. Left out, to keep CI within its time (the
# sanitizers make the programs three to ten times slower): the programs that run the built tavo
# program or render every shipped layout (test_app, test_golden, the report inventory of
# test_analytical_windows) and the tests that sweep every shipped layout or a generated census;
# they run the same code as the tests kept, on more data. docs/build.md says more.
if [ "${TAVO_SANITIZE:-0}" = 1 ]; then
  echo "The tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  # A finding ends the test program with an error, so its test fails. Leaks in the libraries the
  # program uses (not ours) are listed, with the reason for each, in scripts/lsan.supp.
  # intercept_tls_get_addr=0: this compiler's sanitizer runtime misreads the dynamic TLS vector of
  # the C library (glibc 2.34 and later) once a plugin with thread-local data is loaded (Qt's image
  # format plugins), and its leak checker then crashes at exit ("Tracer caught signal 11") in every
  # program that loaded one. Without the interception the checker does not scan those plugins'
  # thread-local blocks: it can only report more, never hide a leak.
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=1:intercept_tls_get_addr=0"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  slow='EveryShippedTableDeclaresItsGrid|DemoCensus\.|CardRuns\.|HostLayouts\.EveryLayout|CompileKill\.|CompileAll\.'
  pg="${TAVO_TEST_PG:-}"
  unset TAVO_TEST_PG
  find build-asan/tests -maxdepth 1 -name '*_tests.cmake' -delete
  ctest --test-dir build-asan --output-on-failure --timeout 1500 -j "$(nproc)" \
    -LE '^test_(app|golden|analytical_windows)$' -E "$slow" "$@"
  if [ -n "$pg" ]; then
    export TAVO_TEST_PG="$pg"
    find build-asan/tests -maxdepth 1 -name '*_tests.cmake' -delete
    ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$(nproc)" -L '^test_db$' -R PostgreSQL "$@"
  fi
fi
