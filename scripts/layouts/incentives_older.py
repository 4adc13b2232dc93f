#!/usr/bin/env python3
# Writes the host's layouts of the students getting incentives before 2012-13 (codes 33 and 34):
# dw_rep_pincentives_state, _dst (primary, KARVO_TotPIncentives) and dw_rep_uincentives_state,
# _dst (upper primary, KARVO_TotUIncentives), with their management-group twins _g. The build
# runs it (scripts/layouts/generate.py) with the generated root as its argument; the names and
# the arguments each declares, in the order passed, are the enrolment dispatchers' leaves.
#
# A row is the state, or a district: the year's open schools of KARVO_KeyVar that pass the
# category, management and area, and for each incentive the boys and girls of the stage who got
# it. A pupil may get several incentives, so the kinds are not added together; "All Districts"
# sums each kind over the districts.
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import BR, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

# stem, the table of the stage's incentives, the stage in the title
STAGES = [("dw_rep_pincentives", "KARVO_TotPIncentives", "P r i m a r y"),
          ("dw_rep_uincentives", "KARVO_TotUIncentives", "U p p e r    P r i m a r y")]
# the result column stem, the table's column stem, the heading
KINDS = [("text", "Text", "Free Text Books"), ("station", "Station", "Stationery"), ("uniform", "Uniform", "Uniform"),
         ("attend", "Attend", f"Attendance{BR}Scholarship"), ("oth", "Oth", "Others")]
SEXES = [("b", "B", "Boys"), ("g", "G", "Girls")]


def layout(name, args, table, stage, lv, grp):
    by_district = lv == "dst"
    sel = ["d.StatName statname"] + (["d.DistCd unitcd", "d.DistName unitname"] if by_district else [])
    sel.append(f"{kit.CATEGORY_TEXT} catdesc")
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} mgtdesc")
    for k, c, _ in KINDS:
        for x, S, _ in SEXES:
            sel.append(f"SUM(COALESCE(x.{c}_{S}, 0)) {k}_{x}")
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"),
           f"JOIN {table} x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year"]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + kit.selection_filters("k", group=grp)
    group = ["d.StatName"] + (["d.DistCd", "d.DistName"] if by_district else [])
    L = ec.head(name, args)
    L += ec.sql_lines(sel, frm, where, group)
    labels = {"statname": "State", "unitcd": "District Code", "unitname": "Districts", "catdesc": "Category",
              "mgtdesc": "Management"}

    def label_of(col):
        k, x = col.rsplit("_", 1)
        return dict((a, t) for a, _, t in KINDS)[k].replace(BR, " ") + " " + dict((a, w) for a, _, w in SEXES)[x]
    L += ec.columns_of(sel, labels, label_of)
    cells = [f"c_{k}_{x}" for k, _, _ in KINDS for x, _, _ in SEXES]
    L.append("grid: [" + ", ".join(["unit"] + cells) + "]")
    L.append("bands:")
    L.append("  header:")
    L.append(kit.table_no())
    L.append(obj(text=f"S t u d e n t s    g e t t i n g    I n c e n t i v e s    ( {stage} )", name="title_t",
                 align="center", row=1))
    L += kit.state(2, "statname")
    L.append(obj(text="State Level", name="level_t", row=2))
    L += kit.year(3, format="[general]")
    L += kit.category(4)
    L += kit.management(4, None if grp else "mgtdesc", mark=True)
    L += kit.area(4, "[general]")
    L.append(obj(text="Districts" if by_district else "State", row=5, rows=2, over="unit"))
    for k, _, text in KINDS:
        L.append(obj(text=text, row=5, over=[f"c_{k}_b", f"c_{k}_g"]))
        for x, _, word in SEXES:
            L.append(obj(text=word, row=6, over=f"c_{k}_{x}"))
    L.append("  detail:")
    L.append(obj(column="unitname" if by_district else "statname", name="unit"))
    for k, _, _ in KINDS:
        for x, _, _ in SEXES:
            L.append(obj(column=f"{k}_{x}", name=f"c_{k}_{x}", format="#,##0", align="right"))
    if by_district:
        L.append("  summary:")
        L.append(obj(text="All Districts", over="unit"))
        for k, _, _ in KINDS:
            for x, _, _ in SEXES:
                L.append(obj(expression=f"Sum( {k}_{x} )", format="#,##0", align="right", over=f"c_{k}_{x}"))
    L += kit.footer()
    L.append("sort: " + q("unitname A" if by_district else "statname A"))
    return "\n".join(L) + "\n"


def main():
    for stem, table, stage in STAGES:
        for name, lv, grp, args in ec.leaves_of(stem):
            kit.write("host", name, layout(name, args, table, stage, lv, grp))


if __name__ == "__main__":
    main()
