#!/usr/bin/env python3
# Writes the layouts of the attendance of the year before the census year (code 39):
# dw_rep_attendance_state, _dst, _dst_g (the attendance days and the enrolment, classes I to
# VIII), _state_g, _blk, _blk_g (the average attendance, classes I to XII) and the host's _cls,
# _cls_g (the average attendance of the clusters of a block). The build runs it
# (scripts/layouts/generate.py) with the generated root as its argument; the names and the
# arguments each declares, in the order passed, are the enrolment dispatcher's leaves.
#
# The schools are the year's key-variable rows of status 0 that pass the category, management
# and area, joined to their rows of KARVO_Attendance09. Attendance data: item group 0, items 1
# (the attendance days summed over the pupils) and 2 (the enrolment), a row per place and item
# with the sums. Average attendance: item group 2, item 6 (a school's average attendance of a
# class and sex, a percentage) weighted by item 7 (its enrolment), so that a place's figure is the
# mean over its pupils rather than a sum of percentages; the enrolment on a line of its own.
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

STEM = "dw_rep_attendance"
DATA_TITLE = "A t t e n d a n c e    D a t a"
AVERAGE_TITLE = "A v e r a g e   A t t e n d a n c e"
ITEMS = [(1, "Annual Attendance"), (2, "Total Enrolment"), (6, "Avg Attendance"), (7, "Total Enrolment")]
DEFINITION = [["Average Attendance =", "Total No. of days Children School Attendance Cumulative attendance of the children"],
              ["Total Enrolment       X       Total no. of schools working days", "X  100"]]
# The rows' places of a level: (SQL, result column, heading of the column); the place argument.
LEVELS = {
    "state": dict(places=[], head=None, where=None),
    "dst": dict(places=[("d.DistName", "DistName", "District Name")], head="District Name", where=None),
    "blk": dict(places=[("d.DistName", "DistName", None), ("b.BlkName", "BlkName", "Block Name")], head="Block Name",
                where="k.DistCd = :TDistCd", join=kit.join("blk", "k.BlkCd")),
    "cls": dict(places=[("d.DistName", "DistName", None), ("b.BlkName", "BlkName", None),
                        ("c.CluName", "CluName", "Cluster Name")], head="Cluster Name",
                where="k.BlkCd = :TBlkCd",
                join=f"{kit.join('blk', 'k.BlkCd')}\n  {kit.join('cls', 'k.CluCd', outer=True)}"),
}


def average(lv, grp):
    """The members that show the average attendance (item group 2) rather than the data."""
    return lv in ("blk", "cls") or (lv == "state" and grp)


def header(L, title, lv, grp):
    L.append(kit.table_no())
    L.append(obj(text="KARVO 2010", name="version_t"))
    L.append(obj(text=title, name="title_t", align="center", row=1))
    L.append(obj(text="( Previous Year )", name="level_t", align="center", row=2))
    L += kit.year(3, format="[general]")
    L.append(obj(text="State Name :", row=3))
    L.append(obj(column="StatName", row=3))
    if lv in ("blk", "cls"):
        L.append(obj(text=kit.caption("dst"), row=4))
        L.append(obj(column="DistName", row=4))
    if lv == "cls":
        L.append(obj(text="Block Name :", row=4))
        L.append(obj(column="BlkName", row=4))
    L += kit.category(5, "SchCat_Desc")
    L += kit.management(5, None if grp else "SchMgt_Desc", mark=grp)
    L += kit.area(5, "[general]")


def layout(name, args, lv, grp):
    L_ = LEVELS[lv]
    avg = average(lv, grp)
    classes = range(1, 13) if avg else range(1, 9)
    sel = ["d.StatName StatName"] + [f"{e} {n}" for e, n, _ in L_["places"]]
    group = ["d.StatName"] + [e for e, _, _ in L_["places"]]
    if not avg:
        sel += ["x.ItemIdGroup ItemIdGroup", "x.CasteId CasteId"]
        group += ["x.ItemIdGroup", "x.CasteId"]
    sel.append(f"{kit.CATEGORY_TEXT} SchCat_Desc")
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} SchMgt_Desc")
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "k.DistCd")]
    if avg:
        # a school's average of a class and sex times its enrolment, and the enrolment
        for n in classes:
            for S in "BG":
                sel.append(f"SUM(COALESCE(e.C{n}_{S}, 0)) E{n}_{S}")
                sel.append(f"SUM(COALESCE(a.C{n}_{S}, 0) * COALESCE(e.C{n}_{S}, 0)) W{n}_{S}")
        frm += ["JOIN KARVO_Attendance09 a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year AND a.ItemIdGroup = 2"
                " AND a.CasteId = 6",
                "LEFT JOIN KARVO_Attendance09 e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year AND e.ItemIdGroup = 2"
                " AND e.CasteId = 7"]
    else:
        # every class summed, whichever the page shows
        for n in range(1, 13):
            for S in "BG":
                sel.append(f"SUM(COALESCE(x.C{n}_{S}, 0)) C{n}_{S}")
        frm.append("JOIN KARVO_Attendance09 x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year AND x.ItemIdGroup = 0"
                   " AND x.CasteId IN (1, 2)")
    if "join" in L_:
        frm.append(L_["join"])
    where = (["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + kit.selection_filters("k", group=grp)
             + ([L_["where"]] if L_["where"] else []))
    L = ec.head(name, args)
    L += ec.sql_lines(sel, frm, where, group)
    labels = {"StatName": "State", "DistName": "District Name", "BlkName": "Block Name", "CluName": "Cluster Name",
              "ItemIdGroup": "Item Group", "CasteId": "Item", "SchCat_Desc": "Category", "SchMgt_Desc": "Management"}

    def label_of(col):
        n, S = col[1:].split("_")
        what = {"C": "", "E": "Enrolment ", "W": "Attendance x Enrolment "}[col[0]]
        return f"{what}Class {kit.roman(int(n))} " + {"B": "Boys", "G": "Girls"}[S]
    L += ec.columns_of(sel, labels, label_of, numbers=("ItemIdGroup", "CasteId"))
    if not avg:
        L.append("codetables:")
        L.append("  CasteId:\n    values:")
        L += [f"      - [{v}, {q(t)}]" for v, t in ITEMS]
    cells = [f"c{n}_{x}" for n in classes for x in "bg"]
    unit = L_["places"][-1][1] if L_["places"] else "StatName"
    L.append("grid: [" + ", ".join((["unit"] if L_["places"] or avg else []) + ["item"] + cells) + "]")
    L.append("bands:")
    L.append("  header:")
    header(L, AVERAGE_TITLE if avg else DATA_TITLE, lv, grp)
    h = 6
    if L_["places"] or avg:
        L.append(obj(text=L_["head"] or "State", row=h, rows=2, over="unit"))
    L.append(obj(text="Item", row=h, rows=2, over="item"))
    for n in classes:
        L.append(obj(text="Class " + kit.roman(n), row=h, over=[f"c{n}_b", f"c{n}_g"]))
    for n in classes:
        L.append(obj(text="Boys", row=h + 1, over=f"c{n}_b"))
        L.append(obj(text="Girls", row=h + 1, over=f"c{n}_g"))
    # the banner of the 2012-form reports over every member's header
    top = L.index("  header:") + 1
    L[top:] = kit.under_picture(L[top:])
    L.append("  detail:")
    if L_["places"] or avg:
        L.append(obj(column=unit, name="unit"))
    if avg:
        L.append(obj(text="Avg Attendance", name="item"))
        for n in classes:
            for x in "bg":
                e = f"W{n}_{x.upper()} / E{n}_{x.upper()}"
                L.append(obj(expression=f"If( IsNull( {e} ), 0, {e} )", name=f"c{n}_{x}", format="0.00", align="right"))
        L.append(obj(text="Total Enrolment", row=1, over="item"))
        for n in classes:
            for x in "bg":
                L.append(obj(column=f"E{n}_{x.upper()}", format="#,##0", align="right", row=1, over=f"c{n}_{x}"))
        L.append("  summary:")
        for r, texts in enumerate(DEFINITION):
            L += [obj(text=t, row=r) for t in texts]
        L.append(obj(text="A place's average is the schools' averages weighted by their enrolment of the class.",
                     row=len(DEFINITION)))
    else:
        L.append(obj(column="CasteId", name="item"))
        for n in classes:
            for x in "bg":
                L.append(obj(column=f"C{n}_{x.upper()}", name=f"c{n}_{x}", format="#,##0", align="right"))
    L += kit.footer()
    order = [f"{n} A" for _, n, _ in L_["places"]] + ([] if avg else ["CasteId A"])
    L.append("sort: " + q(", ".join(order or ["StatName A"])))
    return "\n".join(L) + "\n"


def main():
    for name, lv, grp, args in ec.leaves_of(STEM):
        # the clusters' members are the host's
        kit.write("host" if lv == "cls" else "viewmaker", name, layout(name, args, lv, grp))


if __name__ == "__main__":
    main()
