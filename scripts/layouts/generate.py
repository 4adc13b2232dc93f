#!/usr/bin/env python3
# Writes every generated layout into the build folder (the build runs it: scripts/layouts/
# CMakeLists.txt): each generator of GENERATORS in turn, into a fresh folder that then replaces
# the last one, so a layout no generator writes any more is gone.
#   generate.py SOURCE_ROOT LEAVES_DIR OUT_DIR
# SOURCE_ROOT is the checkout, LEAVES_DIR the dispatchers' leaf tables (tavo_leaves), OUT_DIR the
# generated layouts' root: OUT_DIR/<library>/<name>.yaml and the families tables, which the
# program registers beside the hand-written layouts/<library>/. A hand-written file of a
# generated name is kept and the generated one left out.
import os, shutil, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARIES = ["viewdesk", "collator", "blockcard", "viewmaker", "host", "host_lists"]

# (script, its arguments): every generator takes the output root, ".", as its argument (the
# folder it runs in) and writes each file through the kit's writer (tabular.write) into
# <root>/<library>/. A generator that reads another's output comes after it (school_layouts.py
# leaves out the names blockcard's files hold).
GENERATORS = [
    ("block_tables.py", ["."]),
    ("block_shapes.py", ["."]),
    ("block_card.py", ["."]),
    ("block_card.py", ["--district", "."]),
    ("repeaters.py", ["."]),
    ("host_layouts.py", ["."]),
    ("enr_stage_totals.py", ["."]),
    ("enr_summary_stage.py", ["."]),
    ("enr_summary_class.py", ["."]),
    ("enr_flow_rates.py", ["."]),
    ("enr_underover.py", ["."]),
    ("enr_underover2012.py", ["."]),
    ("enr_transition_worep.py", ["."]),
    ("enr_repeaters_reason.py", ["."]),
    ("enr_repeaters_class.py", ["."]),
    ("enr_caste_shares.py", ["."]),
    ("enr_exam_older.py", ["."]),
    ("enr_exam2010.py", ["."]),
    ("scst_govtpvt.py", ["."]),
    ("retention.py", ["."]),
    ("survival.py", ["."]),
    ("avg_in_school.py", ["."]),
    ("repeaters_caste.py", ["."]),
    ("enr_by_class.py", ["."]),
    ("enr_caste_class.py", ["."]),
    ("enr_disability.py", ["."]),
    ("enr_age_class.py", ["."]),
    ("enr_exam_higher.py", ["."]),
    ("enr_medium_older.py", ["."]),
    ("enr_area_counts.py", ["."]),
    ("attendance.py", ["."]),
    ("incentives_older.py", ["."]),
    ("host_lists.py", ["."]),
    ("school_layouts.py", ["."]),
    ("compare.py", ["."]),
    ("enrolment_items.py", ["."]),
    ("ratio_layouts.py", ["."]),
    ("legacy_layouts.py", ["."]),
    ("predesigned_layouts.py", ["."]),
]


def main():
    source, leaves_dir, out = (os.path.abspath(a) for a in sys.argv[1:4])
    tmp = out + ".new"
    shutil.rmtree(tmp, ignore_errors=True)
    for lib in LIBRARIES:
        os.makedirs(os.path.join(tmp, lib))
    env = dict(os.environ, TAVO_LEAVES=leaves_dir, TAVO_LAYOUT_SOURCE=os.path.join(source, "layouts"),
               PYTHONDONTWRITEBYTECODE="1")
    for script, args in GENERATORS:
        cmd = [sys.executable, os.path.join(HERE, script)] + args
        r = subprocess.run(cmd, cwd=tmp, env=env, stdout=subprocess.DEVNULL)
        if r.returncode != 0:
            sys.exit(f"generate.py: {script} {' '.join(args)} failed (exit {r.returncode})")
    # The hand-written files come first: a generated file of the same name is left out.
    held = {}
    for lib in LIBRARIES:
        d = os.path.join(source, "layouts", lib)
        if os.path.isdir(d):
            for f in os.listdir(d):
                if f.endswith(".yaml"):
                    held[f[:-5].lower()] = os.path.join("layouts", lib, f)
    for lib in LIBRARIES:
        d = os.path.join(tmp, lib)
        for f in sorted(os.listdir(d)):
            if f.endswith(".yaml") and f[:-5].lower() in held:
                print(f"generate.py: {held[f[:-5].lower()]} is kept; the generated {lib}/{f} is left out")
                os.remove(os.path.join(d, f))
    shutil.rmtree(out, ignore_errors=True)
    os.rename(tmp, out)
    open(os.path.join(out, "generated.stamp"), "w").close()


if __name__ == "__main__":
    main()
