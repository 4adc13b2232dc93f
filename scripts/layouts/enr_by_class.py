#!/usr/bin/env python3
# Writes the enrolment by class layouts (code 22, dw_rep_enrbyclass): "_state" (the state, one
# row), "_dst" (every district), "_blk" (every block of the district TDistCd), "_cls" (every
# cluster of the block TBlkCd), each with its management group's "_g".
#
# A row per place, every place of the level listed (zeros where no school of the selection is):
# the year's open schools (KARVO_KeyVar) with their class totals, classes I to VIII by sex under
# the names Class1_Boys ... Class8_Girls, classes IX to XII as C9_Boys ... C12_Girls. Classes IX to
# XII are read from KARVO_TotEnrolment (C9_TotB ...), which holds them in every year, where the
# older KARVO_Enrolment912 holds no rows from 2012-13 on. Each place prints three lines, "B",
# "G" and "All", with the totals of classes I-VIII and IX-XII; "State Total" ("District Total",
# "Block Total") sums the "All" figures.
#   enr_by_class.py ROOT    writes ROOT/viewmaker/<name>.yaml (the block and cluster lists, which
#   the host holds, ROOT/host/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec
import enr_grids as eg

STEM = "dw_rep_enrbyclass"
TITLE = "E n r o l m e n t      b y      C l a s s"
NAMES = {"StatName": "Statname", "DistCd": "District_Code", "DistName": "District_Name"}
CLASSES = range(1, 13)


def name(n, x):
    """The result column of class n's boys (x "B") or girls ("G")."""
    word = {"B": "Boys", "G": "Girls"}[x]
    return f"Class{n}_{word}" if n <= 8 else f"C{n}_{word}"


def layout(member, core, args):
    L = eg.LEVELS[core]
    sel, frm, where, (outer_key, inner_key) = eg.every_place(core, NAMES)
    inner = [f"{inner_key} PlaceCd"] + [f"SUM(COALESCE(e.C{n}_Tot{x}, 0)) {name(n, x)}" for n in CLASSES for x in "BG"]
    inner_where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    frm = frm + ["LEFT JOIN (SELECT " + ", ".join(inner),
                 "    FROM KARVO_KeyVar k JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year",
                 "    WHERE " + " AND ".join(inner_where),
                 f"    GROUP BY {inner_key}) a ON a.PlaceCd = {outer_key}"]
    caps = ec.captions(args)
    figures = [(f"COALESCE(SUM(a.{name(n, x)}), 0)", name(n, x)) for n in CLASSES for x in "BG"]
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    if where:
        sql.append("WHERE " + "\n  AND ".join(where))
    sql.append("GROUP BY " + ", ".join(e for e, _ in sel))
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    computed = [(f"c{n}_tot", f"{name(n, 'B')} + {name(n, 'G')}", None) for n in CLASSES]
    for stage, ns in (("1to8", range(1, 9)), ("9to12", range(9, 13))):
        for x in "BG":
            computed.append((f"tot{x.lower()}_{stage}", " + ".join(name(n, x) for n in ns), None))
        computed.append((f"tot_{stage}", f"totb_{stage} + totg_{stage}", None))
    computed = [(n, e.lower(), f) for n, e, f in computed]

    cells = [f"c{n}" for n in range(1, 9)] + ["t1to8"] + [f"c{n}" for n in range(9, 13)] + ["t9to12"]
    state = core == "state"
    unit = "Statname" if state else {"DistName": "District_Name"}.get(L["unit"], L["unit"])
    grid = ([] if state else ["sl_no", "unit"]) + ["sex"] + cells

    def figure(cell, x):
        if cell.startswith("t"):
            stage = cell[1:]
            return f"tot{x}_{stage}" if x != "" else f"tot_{stage}"
        n = int(cell[1:])
        return name(n, x.upper()).lower() if x else f"c{n}_tot"
    sexes = [("b", "Boys" if state else "B"), ("g", "Girls" if state else "G"), ("", "All")]
    detail = []
    for i, (x, text) in enumerate(sexes):
        if i == 0:
            if not state:
                detail += [obj(expression="GetRow()", name="sl_no", align="right"), obj(column=unit, name="unit")]
            detail.append(obj(text=text, name="sex"))
        else:
            detail.append(obj(text=text, row=i, over="sex"))
        for cell in cells:
            kw = dict(column=figure(cell, x), format="#,##0", align="right")
            detail.append(obj(name=cell, **kw) if i == 0 else obj(row=i, over=cell, **kw))

    h, row = ec.header(TITLE, args, "Statname", level_text=L["level"] if state or core != "dst" else None,
                       places=[(c, NAMES.get(col, col)) for c, col in L["places"]])
    if not state:
        h += [obj(text="Sl. #", row=row, over="sl_no"), obj(text=L["head"], name="stat_t", row=row, over="unit")]
    h.append(obj(text="Sex", row=row, over="sex"))
    for cell in cells:
        text = {"t1to8": "Total (1 - 8)", "t9to12": "(9 - 12)"}.get(cell) or f"Class {kit.roman(int(cell[1:]))}"
        h.append(obj(text=text, row=row, over=cell))
    bands = {"header": h, "detail": detail}
    if not state:
        # the totals stand on the line of the "All" figures they add (the boys' and girls' lines
        # have none)
        bands["summary"] = [obj(text=L["total"], row=2, over=["sl_no", "unit"]), obj(text="All", row=2, over="sex")] + [
            obj(expression=f"Sum( {figure(cell, '')} )", format="#,##0", align="right", row=2, over=cell)
            for cell in cells]
    return ec.file_text(member, args, sql, columns, computed, grid, bands, f"{unit} A")


if __name__ == "__main__":
    eg.write_family(STEM, layout, ["state", "dst", "blk", "cls"])
