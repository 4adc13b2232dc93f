#!/usr/bin/env bash
# Starts a PostgreSQL 15 server for the tests and prints a libpq connect string for the test
# database on its standard output (messages go to standard error). As root on Debian it uses the
# 15/main cluster (created when missing) and lets root connect as the postgres role over the local
# socket through a peer-authentication map, without any password. Exits non-zero when no server can
# be had.
set -euo pipefail
DBNAME=tavo_test
VERSION=15
CLUSTER=main

if [ "$(id -u)" -eq 0 ] && command -v pg_ctlcluster >/dev/null; then
  if ! pg_lsclusters -h 2>/dev/null | awk '{print $1, $2}' | grep -qx "$VERSION $CLUSTER"; then
    echo "Creating the PostgreSQL $VERSION/$CLUSTER cluster" >&2
    pg_createcluster "$VERSION" "$CLUSTER" >&2
  fi
  # pg_ctlcluster checks the new server as the postgres user with its output sent to /dev/null;
  # a /dev/null that only root may write (a tool run as root can change its mode) makes every
  # start look failed.
  if [ -c /dev/null ] && [ "$(stat -c %a /dev/null)" != 666 ]; then
    echo "/dev/null has mode $(stat -c %a /dev/null), not 666: restoring it" >&2
    chmod 666 /dev/null
  fi
  CONF=/etc/postgresql/$VERSION/$CLUSTER
  # root may log in as postgres (and postgres as itself) over the local socket.
  if ! grep -q '^tavo_tests ' "$CONF/pg_ident.conf"; then
    printf 'tavo_tests root postgres\ntavo_tests postgres postgres\n' >>"$CONF/pg_ident.conf"
  fi
  if ! grep -q 'map=tavo_tests' "$CONF/pg_hba.conf"; then
    tmp=$(mktemp)
    { echo "local all postgres peer map=tavo_tests  # added by tavo scripts/pg-start.sh"; cat "$CONF/pg_hba.conf"; } >"$tmp"
    cat "$tmp" >"$CONF/pg_hba.conf"
    rm -f "$tmp"
  fi
  status=$(pg_lsclusters -h | awk -v v="$VERSION" -v c="$CLUSTER" '$1 == v && $2 == c {print $4}')
  if [ "$status" = online ]; then
    pg_ctlcluster "$VERSION" "$CLUSTER" reload >&2
  else
    # A server that was killed leaves its socket lock behind, and a new server refuses to start
    # beside it: remove the lock when the process it names is gone.
    for lock in /var/run/postgresql/.s.PGSQL.*.lock; do
      [ -f "$lock" ] || continue
      pid=$(head -n 1 "$lock" 2>/dev/null || true)
      if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
        echo "Removing the stale socket lock $lock" >&2
        rm -f "$lock"
      fi
    done
  fi
  if [ "$status" != online ] && ! pg_ctlcluster "$VERSION" "$CLUSTER" start >&2; then
    # After a server that was killed, pg_ctlcluster can report a failed start while the server
    # is still recovering or already up: what counts is whether it accepts connections below.
    echo "pg_ctlcluster reported a failed start; waiting for the server to accept connections" >&2
  fi
  PORT=$(pg_lsclusters -h | awk -v v="$VERSION" -v c="$CLUSTER" '$1 == v && $2 == c {print $3}')
  CONN="host=/var/run/postgresql port=$PORT user=postgres"
  ok=""
  for i in $(seq 1 90); do
    if psql -qAtX "$CONN dbname=postgres" -c 'select 1' >/dev/null 2>&1; then ok=1; break; fi
    # A cluster still down after 15 s gets one more start.
    if [ "$i" -eq 15 ] && [ "$(pg_lsclusters -h | awk -v v="$VERSION" -v c="$CLUSTER" '$1 == v && $2 == c {print $4}')" != online ]; then
      echo "Starting PostgreSQL $VERSION/$CLUSTER once more" >&2
      pg_ctlcluster "$VERSION" "$CLUSTER" start >&2 || true
    fi
    sleep 1
  done
  if [ -z "$ok" ]; then
    echo "PostgreSQL $VERSION/$CLUSTER does not accept connections" >&2
    exit 1
  fi
  if [ "$(psql -qAtX "$CONN dbname=postgres" -c "select 1 from pg_database where datname = '$DBNAME'")" != 1 ]; then
    psql -qAtX "$CONN dbname=postgres" -c "create database $DBNAME" >&2
  fi
  echo "$CONN dbname=$DBNAME"
  exit 0
fi
# Not root: a server the current user can already reach.
if command -v psql >/dev/null && psql -qAtX "dbname=$DBNAME" -c 'select 1' >/dev/null 2>&1; then
  echo "dbname=$DBNAME"
  exit 0
fi
exit 1
