#!/usr/bin/env python3
# Writes the average enrolment per school layouts (code 19): dw_rep_enravginsch_dst, _blk and
# their management-group twins _g. The build runs it (scripts/layouts/generate.py) with the
# generated root as its argument; the names and the arguments each declares, in the order passed,
# are the enrolment dispatcher's leaves.
#
# One line a place from the school summary rows of the year (KARVO_R_AnaRepByMCR, every school
# whatever its status or category): for each school category the pupils of classes 1 to 8 per
# school, then every school's, the boys, girls and pupils, and the schools. The totals line is
# the averages of the sums.
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import BR, footer, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

STEM = "dw_rep_enravginsch"
CATEGORIES = [(1, f"Primary{BR}Only"), (2, f"Primary with{BR}Upper Primary"),
              (3, f"Primary with{BR}Upper Primary{BR}&& Sec./H.Sec"), (4, f"Upper Primary{BR}Only"),
              (5, f"Upper Primary{BR}with Sec./H.Sec"), (9, "No Response")]
TITLE = "A v e r a g e   E n r o l m e n t   i n   S c h o o l s"
LEVELS = {
    "dst": dict(place=[("d.DistCd", "DistCd"), ("d.DistName", "DistName")], head="Districts", total="All Districts"),
    "blk": dict(place=[("d.DistName", "DistName"), ("b.BlkCd", "BlkCd"), ("b.BlkName", "BlkName")], head="Blocks",
                total="All Blocks"),
}


def average(enr, sch, summed=False):
    f = (lambda c: f"Sum( {c} )") if summed else (lambda c: c)
    e = f"{f(enr)} / {f(sch)}"
    return f"If( IsNull( {e} ), 0, {e} )"


def layout(name, args, lv, grp):
    L_ = LEVELS[lv]
    sel = ["d.StatName StatName"] + [f"{e} {n}" for e, n in L_["place"]]
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} SchMgt_Desc")
    pupils = "COALESCE(a.Enr_B, 0) + COALESCE(a.Enr_G, 0)"
    for c, _ in CATEGORIES:
        sel.append(f"SUM(CASE WHEN a.SchCat = {c} THEN {pupils} ELSE 0 END) ETotC{c}")
        sel.append(f"SUM(CASE WHEN a.SchCat = {c} THEN 1 ELSE 0 END) SchC{c}")
    sel += [f"SUM({pupils}) EnrTot", "SUM(COALESCE(a.Enr_B, 0)) EnrTotB", "SUM(COALESCE(a.Enr_G, 0)) EnrTotG",
            "COUNT(*) SchTot"]
    where = ["a.Ac_Year = :TYear"] + kit.selection_filters("a", ("TMgt", "TRur"), grp)
    if lv == "blk":
        where.append("SUBSTR(a.SchCd, 1, 4) = :TDistCd")
    out = ec.head(name, args)
    sources = ["FROM KARVO_R_AnaRepByMCR a", kit.join("dst", "SUBSTR(a.SchCd, 1, 4)")]
    if lv == "blk":
        sources.append(kit.join("blk", "SUBSTR(a.SchCd, 1, 6)"))
    out += ec.sql_lines(sel, sources, where, ["d.StatName"] + [e for e, _ in L_["place"]])
    out.append("columns:")
    labels = {"StatName": "State", "DistCd": "District Code", "DistName": "District", "BlkCd": "Block Code",
              "BlkName": "Block", "SchMgt_Desc": "Management"}
    for c, _ in CATEGORIES:
        labels[f"ETotC{c}"] = f"Enrolment School Category {c}"
        labels[f"SchC{c}"] = f"Schools School Category {c}"
    unit = L_["place"][-1][1]
    for item in sel:
        col = item.rsplit(" ", 1)[1]
        typ = "number" if col.startswith(("ETot", "SchC", "Enr", "SchTot")) else "string"
        # the row's place is headed as the table heads it
        label = f", label: {q(labels[col])}" if col in labels and col != unit else ""
        out.append(f"  - {{name: {col}, type: {typ}{label}}}")
    avgs = [f"avg_c{c}" for c, _ in CATEGORIES] + ["avg_all"]
    counts = ["c_enr_b", "c_enr_g", "c_enr_t", "c_sch"]
    out.append("grid: [" + ", ".join(["sl_no", "unit"] + avgs + counts) + "]")
    out.append("bands:")
    out.append("  header:")
    out.append(kit.table_no())
    out.append(obj(text=TITLE, name="title_t", align="center", row=1))
    out += kit.state(2, "StatName")
    if lv == "blk":
        out.append(obj(text=kit.caption("dst"), row=2))
        out.append(obj(column="DistName", row=2))
    out += kit.year(3, format="[general]")
    out += kit.management(4, None if grp else "SchMgt_Desc", mark=grp)
    out += kit.area(4, "[general]")
    h = 5
    out.append(obj(text="Sl. No.", row=h, rows=2, over="sl_no"))
    out.append(obj(text=L_["head"], name="stat_t", row=h, rows=2, over="unit"))
    out.append(obj(text="School Category", row=h, over=[avgs[0], avgs[-1]]))
    for (c, text), cell in zip(CATEGORIES, avgs):
        out.append(obj(text=text, row=h + 1, over=cell))
    out.append(obj(text="All Schools", row=h + 1, over="avg_all"))
    out.append(obj(text="Enrolment (Class 1 - 8)", row=h, over=["c_enr_b", "c_enr_t"]))
    for text, cell in (("Boys", "c_enr_b"), ("Girls", "c_enr_g"), ("Total", "c_enr_t")):
        out.append(obj(text=text, row=h + 1, over=cell))
    out.append(obj(text=f"Total{BR}Schools", row=h, rows=2, over="c_sch"))
    out.append("  detail:")
    out.append(obj(expression="GetRow()", name="sl_no", align="right"))
    out.append(obj(column=unit, name="unit"))
    for (c, _), cell in zip(CATEGORIES, avgs):
        out.append(obj(expression=average(f"ETotC{c}", f"SchC{c}"), name=cell, format="0", align="right"))
    out.append(obj(expression=average("EnrTot", "SchTot"), name="avg_all", format="0", align="right"))
    for col, cell in (("EnrTotB", "c_enr_b"), ("EnrTotG", "c_enr_g"), ("EnrTot", "c_enr_t"), ("SchTot", "c_sch")):
        out.append(obj(expression=col, name=cell, format="#,##0", align="right"))
    out.append("  summary:")
    out.append(obj(text=L_["total"], over=["sl_no", "unit"]))
    for (c, _), cell in zip(CATEGORIES, avgs):
        out.append(obj(expression=average(f"ETotC{c}", f"SchC{c}", True), format="0", align="right", over=cell))
    out.append(obj(expression=average("EnrTot", "SchTot", True), format="0", align="right", over="avg_all"))
    for col, cell in (("EnrTotB", "c_enr_b"), ("EnrTotG", "c_enr_g"), ("EnrTot", "c_enr_t"), ("SchTot", "c_sch")):
        out.append(obj(expression=f"Sum( {col} )", format="#,##0", align="right", over=cell))
    out += footer()
    out.append("sort: " + q(", ".join(f"{n} A" for _, n in L_["place"] if not n.endswith("Cd"))))
    return "\n".join(out) + "\n"


def main():
    # the district-wise layouts are the viewmaker's; the block-wise ones the host's
    for name, lv, grp, args in ec.leaves_of(STEM):
        kit.write("viewmaker" if lv == "dst" else "host", name, layout(name, args, lv, grp))


if __name__ == "__main__":
    main()
