#!/usr/bin/env bash
# Writes the pictures in docs/screenshots/ again from the program as it is built: the windows that
# open by name through `tavo --screenshot` on a demo census, the windows during and after a run
# through the tests that drive them (they save their pictures where TAVO_SCREENSHOTS says), and the
# report control through its test. Run it after a build (scripts/setup.sh builds).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/docs/screenshots"
tavo="$root/build/app/tavo"
[ -x "$tavo" ] || { echo "build first: scripts/setup.sh" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TAVO_LAYOUTS="$root/layouts"

"$tavo" demo-db "$work/demo.db" --schools 300 >/dev/null
"$tavo" setup --db "$work/demo.db" >/dev/null
for w in w_splash w_show w_main_rep w_about w_freemem w_devteam w_devteam_old w_cycle w_report_opt_preview; do
  "$tavo" --screenshot "$w" "$out/$w.png" --db "$work/demo.db" 2>/dev/null
done
for n in 1 2; do "$tavo" --screenshot w_howto "$out/w_howto_$n.png" --number "$n" 2>/dev/null; done
# The report output windows (the preview over the viewer's report 12 of a compiled year).
"$tavo" compile --db "$work/demo.db" --year 2012-13 --family brc --yes --quiet >/dev/null 2>&1 || true
for w in w_report_print w_village_repopt w_report_save w_anarep_arglist w_printpage; do
  "$tavo" --screenshot "$w" "$out/$w.png" --db "$work/demo.db" 2>/dev/null
done
"$tavo" --screenshot w_printall_report "$out/w_printall_report.png" --db "$work/demo.db" --text S 2>/dev/null
# The print preview over the viewer's report, the pre-designed options dialog, the SQL viewer on
# a file of SQL, and the saved-report viewer on a report file saved by the command line.
"$tavo" compile --db "$work/demo.db" --year 2012-13 --family school --yes --quiet >/dev/null 2>&1 || true
for w in w_preview w_report_opt_preview_karvo; do
  "$tavo" --screenshot "$w" "$out/$w.png" --db "$work/demo.db" 2>/dev/null
done
# The pre-designed viewer over its report 12 (schools by management and category) of the state.
"$tavo" --screenshot w_report "$out/w_report.png" --db "$work/demo.db" --number 12 2>/dev/null
printf '/* Schools by management */\nSELECT SchMgt, COUNT(*)\n  FROM KARVO_KeyVar\n WHERE Ac_Year = '"'"'2012-13'"'"'\n GROUP BY SchMgt;\n' \
  >"$work/Schools_2012.Sql"
"$tavo" --screenshot w_viewlog "$out/w_viewlog.png" --db "$work/demo.db" --text "$work/Schools_2012.Sql" 2>/dev/null
"$tavo" report Dw_Rep_Opt --db "$work/demo.db" --arg 1 --arg 49 --save "$work/reports.psr" >/dev/null
"$tavo" --screenshot w_psr_viewer "$out/w_psr_viewer.png" --text "$work/reports.psr" 2>/dev/null
# The legacy report window over its block summary (code 7) of the pre-designed tables of the year.
"$tavo" --screenshot w_popup "$out/w_popup.png" --db "$work/demo.db" --number 7 2>/dev/null
"$tavo" --screenshot w_popup_choose "$out/w_popup_choose.png" --db "$work/demo.db" 2>/dev/null

# The compilation window after a run, the progress windows, the re-compilation window and its popup.
TAVO_SCREENSHOTS="$out" "$root/build/tests/test_compile_windows" \
  --gtest_filter='*WindowRuns*/SQLite:*RecompWindow*/SQLite:TransferWindow.*' >/dev/null
# The analytical options dialog after a school report, the block level and a district were chosen;
# the report window over a report of a year with a district marked to compile.
TAVO_SCREENSHOTS="$out" "$root/build/tests/test_analytical_windows" \
  --gtest_filter='*OptWindow*/SQLite:*NamesTheDistrictsOfItsYearMarkedToCompile/SQLite' >/dev/null
# The report control's data view and preview (its test writes them into the current folder).
(cd "$work" && "$root/build/tests/test_ui" --gtest_filter='*RendererPages*' >/dev/null &&
  cp report_control_data.png report_control_preview.png "$out/")
ls "$out"
