#!/usr/bin/env bash
# Starts a PostgreSQL 15 server for the tests (the Debian cluster when we are root) and prints a
# libpq connect string for a test database. Exits non-zero when no server can be had.
set -euo pipefail
DBNAME=tavo_test
if [ "$(id -u)" -eq 0 ] && command -v pg_ctlcluster >/dev/null; then
  if ! pg_lsclusters -h 2>/dev/null | grep -q '^15 *main'; then
    pg_createcluster 15 main >/dev/null 2>&1 || true
  fi
  pg_ctlcluster 15 main start >/dev/null 2>&1 || true
  for _ in $(seq 1 30); do
    su postgres -c "psql -qAtc 'select 1'" >/dev/null 2>&1 && break
    sleep 1
  done
  su postgres -c "psql -qAtc \"select 1 from pg_database where datname='$DBNAME'\"" | grep -q 1 ||
    su postgres -c "createdb $DBNAME" >&2
  echo "host=/var/run/postgresql dbname=$DBNAME user=postgres"
  exit 0
fi
if command -v psql >/dev/null && psql -qAtc 'select 1' "dbname=$DBNAME" >/dev/null 2>&1; then
  echo "dbname=$DBNAME"
  exit 0
fi
exit 1
