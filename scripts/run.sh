#!/usr/bin/env bash
# Sets up, creates the demo census database if it is missing and starts the desktop program on it.
# On a machine without a display it shows the work headless instead: it compiles the demo census,
# writes a district table and a block report card as PDF under demo/ and says where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
DB="${TAVO_DEMO_DB:-demo/tavo-demo.db}"
OUT="$(dirname "$DB")"
mkdir -p "$OUT"
if [ ! -f "$DB" ]; then
  echo "Creating the demo census in $DB"
  build/app/tavo demo-db "sqlite:$DB"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || { [ -n "${QT_QPA_PLATFORM:-}" ] && [ "$QT_QPA_PLATFORM" != offscreen ]; }; then
  exec build/app/tavo --db "$DB" "$@"
fi
YEAR=2012-13
echo "No display: the desktop program cannot start here. Compiling the demo census for $YEAR instead."
build/app/tavo compile --db "$DB" --year "$YEAR" --all --yes --quiet
build/app/tavo compile --db "$DB" --year "$YEAR" --family brc --yes --quiet
build/app/tavo report dw_rep_enrbyclass_dst --db "$DB" --arg "$YEAR" --arg null --arg null --arg null \
  --save "$OUT/enrolment-by-class.pdf"
# The cards of the demo census's first district's blocks.
build/app/tavo report dw_rep_brc_july2011 --db "$DB" --arg "$YEAR" --arg 2301% \
  --save "$OUT/block-report-cards.pdf"
echo "The reports: $OUT/enrolment-by-class.pdf (a district table) and $OUT/block-report-cards.pdf (report cards)."
echo "With a display, scripts/run.sh starts the desktop program on $DB."
