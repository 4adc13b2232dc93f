#!/usr/bin/env python3
# Writes the under-age and over-age layouts of the years before 2012-13 (dw_rep_enrundover):
# per district ("_dst") or per block of the district TDistCd ("_allblk"), the children of the
# primary classes I-V and the upper primary classes VI-VIII younger or older than the ages of
# their stage (KARVO_EnrolAge, every social category) beside the enrolment of the stage (the
# caste view KARVO_V_TotEnrolment); "_p" shows each count per 100 enrolled of its stage and sex,
# "_g" a management group.
#   enr_underover.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_enrundover"


def ages(k, first, last, above16=False):
    return [(k, str(a)) for a in range(first, last + 1)] + ([(k, "M16")] if above16 else [])


# The measures, by their result column stems ({S} the sex letter), and the age cells they add:
# under-age primary: class 1 below five and aged five, class 2 aged five; over-age primary: class
# 1 aged 11 and 12, class 2 aged 11 to 13, classes 3 to 5 aged 11 and above; under-age upper
# primary: class 6 aged ten; over-age upper primary: class 6 aged 15 and above, classes 7 and 8
# aged 14 and above.
MEASURES = [
    ("UnAge_Pr_{S}", "Pr", [(1, "L5"), (1, "5"), (2, "5")]),
    ("OvAge_Pr_{S}", "Pr", ages(1, 11, 12) + ages(2, 11, 13) + [c for k in (3, 4, 5) for c in ages(k, 11, 16, True)]),
    ("UnAge_UPr_{S}", "UPr", [(6, "10")]),
    ("OvAge_Upr{U}{S}", "UPr", ages(6, 15, 16, True) + ages(7, 14, 16, True) + ages(8, 14, 16, True)),
]
ENROLMENT = [("Enr_Pr_{S}", "Pr", range(1, 6)), ("Enr_UPr_{S}", "UPr", range(6, 9))]
TITLE = "N u m b e r    o f    U n d e r - a g e    a n d    O v e r - a g e    C h i l d r e n"
TITLE_P = "P e r c e n t a g e     o f    U n d e r - a g e    a n d    O v e r - a g e    C h i l d r e n"
LEVELS = {"dst": dict(unit="DistName", head="Districts", level="(State Level)"),
          "allblk": dict(unit="BlkName", head="Blocks", level="(District Level)")}


def name(stem, sex):
    # the boys' over-age upper primary column is OvAge_UprB, the others carry "_" before the sex
    return stem.format(S=sex, U="" if sex == "B" else "_")


def layout(member, core, args):
    level = core.split("_")[0]
    pcts = core.endswith("_p")
    L = LEVELS[level]
    sel = [("d.StatName", "StatName"), ("d.DistName", "DistName")]
    if level == "allblk": sel.append(("b.BlkName", "BlkName"))
    caps = ec.captions(args)
    figures = []
    for stem, _, cells in MEASURES:
        for S in ("B", "G"):
            figures.append((" + ".join(f"SUM(COALESCE(a.C{k}_{age}{S}, 0))" for k, age in cells), name(stem, S)))
        figures.append((" + ".join(f"SUM(COALESCE(a.C{k}_{age}{S}, 0))" for S in "BG" for k, age in cells), name(stem, "T")))
    for stem, _, classes in ENROLMENT:
        for S in ("B", "G"):
            figures.append((" + ".join(f"SUM(COALESCE(v.C{k}_Tot{S}, 0))" for k in classes), name(stem, S)))
        figures.append((" + ".join(f"SUM(COALESCE(v.C{k}_Tot{S}, 0))" for S in "BG" for k in classes), name(stem, "T")))
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "k.DistCd"),
           "JOIN KARVO_EnrolAge a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year",
           "JOIN KARVO_V_TotEnrolment v ON v.SchCd = k.SchCd AND v.Ac_Year = :TYear"]
    if level == "allblk": frm.append(kit.join("blk", "k.BlkCd"))
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    if level == "allblk": where.append("k.DistCd = :TDistCd")
    group = [e for e, _ in sel] + (["b.BlkCd"] if level == "allblk" else [])
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(group)]
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    # the cells: each age count (or its share of the enrolment of its stage and sex), then the
    # enrolment; a share without enrolment is 0, and the totals line takes it over the sums
    computed, cells = [], []
    for stem, stage, _ in MEASURES:
        for S in ("B", "G", "T"):
            c = name(stem, S)
            if pcts:
                den = f"Enr_{stage}_{S}"
                pc = "pct_" + c.lower()
                computed.append((pc, ec.guarded(f"{c.lower()} / {den.lower()} * 100"), "0.00"))
                cells.append((pc, pc, "0.00", ec.guarded(f"Sum( {c.lower()} ) / Sum( {den.lower()} ) * 100")))
            else:
                cells.append((c.lower(), c, "#,##0", f"Sum( {c.lower()} )"))
    for stem, _, _ in ENROLMENT:
        for S in ("B", "G", "T"):
            c = name(stem, S)
            cells.append((c.lower(), c, "#,##0", f"Sum( {c.lower()} )"))

    places = [kit.place("dst")] if level == "allblk" else []
    h, row = ec.header(TITLE_P if pcts else TITLE, args, "StatName", level_text=L["level"], places=places)
    grid = ["unit"] + [f"c_{g}" for g, _, _, _ in cells]
    h.append(obj(text=L["head"], row=row, rows=3, over="unit"))
    for i, text in enumerate(["Primary Level", "Upper Primary Level", "E n r o l m e n t"]):
        h.append(obj(text=text, row=row, over=[grid[1 + 6 * i], grid[6 + 6 * i]]))
    for i, text in enumerate(["Under-age", "Over-age"] * 2 + ["Primary", "Upper Primary"]):
        h.append(obj(text=text, row=row + 1, over=[grid[1 + 3 * i], grid[3 + 3 * i]]))
    for i, (g, _, _, _) in enumerate(cells):
        h.append(obj(text=["Boys", "Girls", "Total"][i % 3], row=row + 2, over=f"c_{g}"))
    detail = [obj(column=L["unit"], name="unit")]
    detail += [obj(column=c, name=f"c_{g}", format=fmt, align="right") for g, c, fmt, _ in cells]
    summary = [obj(text="All Districts", row=0, over="unit")]
    summary += [obj(expression=e, format=fmt, align="right", row=0, over=f"c_{g}") for g, _, fmt, e in cells]
    return ec.file_text(member, args, sql, columns, computed, grid,
                        {"header": h, "detail": detail, "summary": summary}, L["unit"] + " A")


def all_layouts():
    return [(n, layout(n, core, args)) for n, core, args in ec.members(STEM, ["dst", "allblk", "dst_p", "allblk_p"])]


if __name__ == "__main__":
    for n, text in all_layouts():
        kit.write("viewmaker", n, text)
