#!/usr/bin/env python3
# Writes the under-age and over-age children from 2012-13 (dw_rep_enrundover2012): per district
# ("_dst"), per block of the district TDistCd ("_blk"), per cluster of the block TBlkCd ("_cls")
# or per school of the cluster TCluCd ("_sch"), and their management group's "_g". The pupils of
# classes I-V younger than six or older than ten and of classes VI-VIII younger than eleven or
# older than fourteen, by sex, from the 2012 form's ages (KARVO_EnrAgeByCaste, the all-categories
# rows, CasteId 0) of the open schools of KARVO_Master (a school without a status is left out);
# the totals line the sums of the twelve columns.
#   enr_underover2012.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_enrundover2012"
TITLE = "N u m b e r    o f    U n d e r - a g e    a n d    O v e r - a g e    C h i l d r e n"
# The measures: (column stem, the ages counted, the classes).
MEASURES = [("UnAge_Pr", "a.AgeId < 6", range(1, 6)), ("OvAge_Pr", "a.AgeId > 10", range(1, 6)),
            ("UnAge_UPr", "a.AgeId < 11", range(6, 9)), ("OvAge_UPr", "a.AgeId > 14", range(6, 9))]
TOTALS = {"UnAge_Pr": "uagetot_pr", "OvAge_Pr": "oagetot_pr", "UnAge_UPr": "uagetot_upr", "OvAge_UPr": "oagetot_upr"}
# Per member: the place columns (SQL, name), the column naming a row, the places named on the
# page [(caption, column)], the joins and the condition on the place passed first, the row
# heading and the totals label. The district and block lists keep "Districts" and "All Districts"
# over their rows; the block list names its district as "District:".
LEVELS = {
    "dst": dict(cols=[("d.DistName", "DistName"), ("SUBSTR(k.SchCd, 1, 4)", "DistCd")], unit="DistName",
                places=[], joins=[], where=None, head="Districts", total="All Districts", sort="DistCd A"),
    "blk": dict(cols=[("d.DistName", "DistName"), ("b.BlkName", "BlkName"), ("SUBSTR(k.SchCd, 1, 4)", "DistCd"),
                      ("SUBSTR(k.SchCd, 1, 6)", "BlkCd")], unit="BlkName", places=[("District:", "DistName")],
                joins=[kit.join("blk", "SUBSTR(k.SchCd, 1, 6)")],
                where="SUBSTR(k.SchCd, 1, 4) = :TDistCd", head="Districts", total="All Districts", sort="BlkName A, BlkCd A"),
    "cls": dict(cols=[("d.DistName", "DistName"), ("b.BlkName", "BlkName"), ("k.CluCd", "CluCd"), ("c.CluName", "CluName")],
                unit="CluName", places=[kit.place("dst"), kit.place("blk")],
                joins=[kit.join("blk", "SUBSTR(k.SchCd, 1, 6)"),
                       kit.join("cls", "k.CluCd", outer=True)],
                where="SUBSTR(k.SchCd, 1, 6) = :TBlkCd", head="Clusters", total="All Clusters", sort="CluName A, CluCd A"),
    "sch": dict(cols=[("d.DistName", "DistName"), ("b.BlkName", "BlkName"), ("c.CluName", "CluName"), ("k.SchCd", "SchCd"),
                      ("s.SchName", "SchName")],
                unit="SchName", places=[kit.place("dst"), kit.place("blk"), kit.place("cls")],
                joins=[kit.join("blk", "SUBSTR(k.SchCd, 1, 6)"),
                       kit.join("cls", "k.CluCd", outer=True), kit.join("sch", "k.SchCd", outer=True)],
                where="k.CluCd = :TCluCd", head="Schools", total="All Schools", sort="SchName A, SchCd A"),
}


def layout(member, level, args):
    L = LEVELS[level]
    sel = [("d.StatName", "StatName")] + L["cols"]
    caps = ec.captions(args)
    figures = []
    for stem, ages, classes in MEASURES:
        for S in "BG":
            cells = " + ".join(f"COALESCE(a.C{n}{S}, 0)" for n in classes)
            figures.append((f"SUM(CASE WHEN {ages} THEN {cells} ELSE 0 END)", f"{stem}_{S}"))
    frm = ["FROM KARVO_Master k",
           "JOIN KARVO_EnrAgeByCaste a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year AND a.CasteId = 0",
           kit.join("dst", "SUBSTR(k.SchCd, 1, 4)")] + L["joins"]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    if L["where"]: where.append(L["where"])
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = [(n, "string", "School Code" if n == "SchCd" else None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]
    computed = [(TOTALS[stem], f"{stem.lower()}_b + {stem.lower()}_g", None) for stem, _, _ in MEASURES]

    # per stage: under-age boys, girls, total, then over-age
    cells = []
    for stem, _, _ in MEASURES:
        cells += [(f"c_{stem.lower()}_b", f"{stem}_B"), (f"c_{stem.lower()}_g", f"{stem}_G"),
                  (f"c_{stem.lower()}_t", TOTALS[stem])]
    grid = ["unit"] + [g for g, _ in cells]
    h, row = ec.header(TITLE, args, "StatName", places=L["places"])
    h = kit.under_picture(h)
    row += 1
    h.append(obj(text=L["head"], row=row, rows=3, over="unit"))
    for i, text in enumerate(["Primary Level", "Upper Primary Level"]):
        h.append(obj(text=text, row=row, over=[grid[1 + 6 * i], grid[6 + 6 * i]]))
    for i, text in enumerate(["Under-age", "Over-age"] * 2):
        h.append(obj(text=text, row=row + 1, over=[grid[1 + 3 * i], grid[3 + 3 * i]]))
    h += [obj(text=["Boys", "Girls", "Total"][i % 3], row=row + 2, over=g) for i, (g, _) in enumerate(cells)]
    detail = [obj(column=L["unit"], name="unit")]
    detail += [obj(column=c, name=g, align="right") for g, c in cells]
    summary = [obj(text=L["total"], row=0, over="unit")]
    summary += [obj(expression=f"Sum( {c.lower()} )", align="right", row=0, over=g) for g, c in cells]
    return ec.file_text(member, args, sql, columns, computed, grid,
                        {"header": h, "detail": detail, "summary": summary}, L["sort"])


def all_layouts():
    return [(n, layout(n, core, args)) for n, core, args in ec.members(STEM, list(LEVELS))]


if __name__ == "__main__":
    ec.main(all_layouts())
