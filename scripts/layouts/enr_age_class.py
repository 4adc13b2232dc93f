#!/usr/bin/env python3
# Writes the layouts of the enrolment by age and class before 2012-13 (code 24,
# dw_rep_enrbyage1to8): "_state" (the state), "_dst" (the districts), "_allblk" (the blocks of
# every district), "_blk" (the blocks of the district TDistCd), "_cls" (the clusters of the block
# TBlkCd), each with its management group's "_g".
#
# A row per place from the year's open schools (KARVO_KeyVar) and their pupils by age
# (KARVO_EnrolAge): for each class I to VIII and sex the ages the class holds (class I under 5
# and 5 to 12, class II 5 to 13, classes III to VIII from 7, 8 ... 12 to 16 and over 16), named
# c1bl5, c1b5 ... (age 15 as c3bm14, over 16 as c3bm16). Each place prints its grid: a line per
# age ("< 5", "5" to "16", "> 16") with its total, the class totals, and, where the place is a
# district or the state, the ages 6 to 10 and 11 to 14 of each class.
#   enr_age_class.py ROOT    writes ROOT/viewmaker/<name>.yaml (the cluster lists, which the
#   host holds, ROOT/host/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import BR, obj
import enr_common as ec
import enr_grids as eg

STEM = "dw_rep_enrbyage1to8"
TITLE = "D i s t r i b u t i o n   o f   e n r o l m e n t   b y     a g e   a n d   c l a s s  "
TITLE_ALLBLK = "E n r o l m e n t   b y     a g e   a n d   c l a s s  "
CLASSES = range(1, 9)
# The ages of a class as the census columns spell them; age 15 is "m14" in the result names
FIRST = {1: 5, 2: 5, 3: 7, 4: 8, 5: 9, 6: 10, 7: 11, 8: 12}
LAST = {1: 12, 2: 13}
AGES = ["l5"] + [str(a) for a in range(5, 15)] + ["m14", "16", "m16"]
LABELS = {"l5": "< 5", "m14": "15", "m16": "> 16"}
BAND_610, BAND_1114 = [str(a) for a in range(6, 11)], [str(a) for a in range(11, 15)]


def ages(n):
    """The ages class n holds, by their result names (l5, 5 ... 14, m14, 16, m16)."""
    held = (["l5"] if n == 1 else []) + [str(a) for a in range(FIRST[n], min(LAST.get(n, 14), 14) + 1)]
    if n >= 3:
        held += ["m14", "16", "m16"]
    return held


def census_age(a):
    return {"l5": "L5", "m14": "15", "m16": "M16"}.get(a, a)


def layout(member, core, args):
    L_ = eg.LEVELS[core]
    sel, frm, where = eg.school_places(core)
    frm.append("JOIN KARVO_EnrolAge g ON g.SchCd = k.SchCd AND g.Ac_Year = k.Ac_Year")
    caps = ec.captions(args)
    figures = [(f"SUM(COALESCE(g.C{n}_{census_age(a)}{S}, 0))", f"c{n}{S.lower()}{a}")
               for n in CLASSES for S in "BG" for a in ages(n)]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args) + where
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    bands = core in ("state", "dst")   # the ages 6 to 10 and 11 to 14: on the state's and the districts' grids
    computed = []
    for s in "bg":
        for a in AGES:
            computed.append((f"{s}{a}", " + ".join(f"c{n}{s}{a}" for n in CLASSES if a in ages(n)), None))
        computed.append((f"tot{s}", " + ".join(f"{s}{a}" for a in AGES), None))
    for a in AGES:
        computed.append((f"tot{a}", f"b{a} + g{a}", None))
    computed.append(("tot", "totb + totg", None))
    for n in CLASSES:
        for s in "bg":
            computed.append((f"c_c{n}{s}", " + ".join(f"c{n}{s}{a}" for a in ages(n)), None))
    if bands:
        for s in "bg":
            for n in range(1, 7):
                computed.append((f"c{n}_{s}", " + ".join(f"c{n}{s}{a}" for a in BAND_610 if a in ages(n)), None))
            computed.append((f"tot610_{s}", " + ".join(f"c{n}_{s}" for n in range(1, 7)), None))
            for n in CLASSES:
                computed.append((f"a{n}_{s}", " + ".join(f"c{n}{s}{a}" for a in BAND_1114 if a in ages(n)), None))
            computed.append((f"t_{s}", " + ".join(f"a{n}_{s}" for n in CLASSES), None))
        computed += [("tot610", "tot610_b + tot610_g", None), ("t_bg", "t_b + t_g", None)]

    grid = ["age"] + [f"e{n}{s}" for n in CLASSES for s in "bg"] + ["et_b", "et_g", "et_t"]
    rows = []
    for a in AGES:
        cells = {f"e{n}{s}": (f"c{n}{s}{a}", None) for n in CLASSES for s in "bg" if a in ages(n)}
        cells.update({"et_b": (f"b{a}", None), "et_g": (f"g{a}", None), "et_t": (f"tot{a}", None)})
        rows.append((LABELS.get(a, a), cells))
    # the first line defines every column: under-five pupils are in class I alone, so the other
    # classes' columns are defined by empty cells of that line
    first = rows[0][1]
    rows[0] = (rows[0][0], {c: first.get(c, ("0", None)) for c in grid[1:]})
    cells = {f"e{n}{s}": (f"c_c{n}{s}", None) for n in CLASSES for s in "bg"}
    cells.update({"et_b": ("totb", None), "et_g": ("totg", None), "et_t": ("tot", None)})
    rows.append(("Total", cells))
    if bands:
        cells = {f"e{n}{s}": (f"c{n}_{s}", None) for n in range(1, 7) for s in "bg"}
        cells.update({"et_b": ("tot610_b", None), "et_g": ("tot610_g", None), "et_t": ("tot610", None)})
        rows.append(("Total (6 - 10)", cells))
        cells = {f"e{n}{s}": (f"a{n}_{s}", None) for n in CLASSES for s in "bg"}
        cells.update({"et_b": ("t_b", None), "et_g": ("t_g", None), "et_t": ("t_bg", None)})
        rows.append(("Total (11-14)", cells))
    detail = eg.lines(rows, grid)
    # the classes that do not hold the ages under five show no figure on that line
    detail = [o.replace('column: "0", ', 'text: "", ') for o in detail]

    h, row = ec.header(TITLE_ALLBLK if core == "allblk" else TITLE, args, "StatName", state_text="State  :",
                       level_text=L_["level"], places=L_["places"], area_text="Rural/Urban :", year_text="Year:")
    h.append(obj(text=f"Age in{BR}completed{BR}years", row=row, rows=3, over="age"))
    h.append(obj(text="Enrolment by Age", row=row, over=[grid[1], grid[-1]]))
    for n in CLASSES:
        h.append(obj(text=f"Class {kit.roman(n)}", row=row + 1, over=[f"e{n}b", f"e{n}g"]))
    h.append(obj(text="Total", row=row + 1, over=["et_b", "et_t"]))
    h += [obj(text={"b": "Boys", "g": "Girls", "t": "Total"}[c[-1]], row=row + 2, over=c) for c in grid[1:]]
    groups = None
    if core == "allblk":
        groups = [(["DistName"], [obj(text=kit.caption("dst")), obj(column="DistName")], None),
                  (["BlkName"], [obj(text=kit.caption("blk")), obj(column="BlkName")], None)]
    elif L_["group"]:
        groups = [([L_["unit"]], [obj(text=L_["group"]), obj(column=L_["unit"])], None)]
    sort = "DistName A, BlkName A" if core == "allblk" else f"{L_['unit']} A"
    return ec.file_text(member, args, sql, columns, computed, grid, {"header": h, "detail": detail}, sort,
                        groups)


if __name__ == "__main__":
    eg.write_family(STEM, layout, ["state", "dst", "allblk", "blk", "cls"], host=("cls",))
