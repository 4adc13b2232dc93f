#!/usr/bin/env bash
# Sets up, creates the demo census database if it is missing and starts the desktop program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
DB="${TAVO_DEMO_DB:-demo/tavo-demo.db}"
mkdir -p "$(dirname "$DB")"
if [ ! -f "$DB" ]; then
  echo "Creating the demo census in $DB"
  build/app/tavo demo-db "sqlite:$DB"
fi
exec build/app/tavo --db "$DB" "$@"
