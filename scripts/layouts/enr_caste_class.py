#!/usr/bin/env python3
# Writes the enrolment by caste and class layouts (code 23, dw_rep_enrbycasteandclass): "_state"
# (the state), "_dst" (every district), "_blk" (every block of the district TDistCd), "_cls"
# (every cluster of the block TBlkCd), each with its management group's "_g".
#
# A row per place, every place of the level listed (zeros where no school of the selection is),
# from the year's open schools (KARVO_KeyVar): classes I to VIII by social group and sex of the
# older census form (KARVO_Enrolment, C1_GB ... as C1GB ...), classes IX to XII, the minority of
# every class and pre-primary from its second table (KARVO_Enrolment912, a school without its row
# counts in classes I to VIII), and the totals of classes I-VIII and IX-XII by group and sex
# (C1To8GB_Tot ...). Each place prints a grid: a line per class (Pre-Pri., I to XII) and the lines
# "1 - 8" and "9-12", a column pair per group, the total of the four castes by sex (the minority
# is shown but added into no total, pre-primary into no class total) and of both sexes.
#   enr_caste_class.py ROOT    writes ROOT/viewmaker/<name>.yaml (the block and cluster lists,
#   which the host holds, ROOT/host/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec
import enr_grids as eg

STEM = "dw_rep_enrbycasteandclass"
TITLE = "E n r o l m e n t      b y      C l a s s     &&     C a s t e"
GROUPS = [("G", "General"), ("C", "SC"), ("T", "ST"), ("O", "OBC"), ("M", "Minority")]
CASTES = "GCTO"   # the groups the totals add
NOTES = ["Total Enrol. by Caste* : Total enrolment by caste is the total of General, SC, ST and OBC",
         "Enrolment of Pre-Primary classes are not added in Total Enrolment."]


def source(n, L, S):
    """The census column of class n (0 pre-primary), group L and sex S."""
    if n == 0: return f"m.CPP{L}{S}"
    if L == "M": return f"m.C{n}M{S}"
    return f"e.C{n}_{L}{S}" if n <= 8 else f"m.C{n}{L}{S}"


def col(n, L, S):
    return f"CPP{L}{S}" if n == 0 else f"C{n}{L}{S}"


def layout(member, core, args):
    L_ = eg.LEVELS[core]
    sel, frm, where, (outer_key, inner_key) = eg.every_place(core)
    names = [col(n, L, S) for n in range(0, 13) for L, _ in GROUPS for S in "BG"]
    inner = [f"{inner_key} PlaceCd"] + [f"SUM(COALESCE({source(n, L, S)}, 0)) {col(n, L, S)}"
                                        for n in range(0, 13) for L, _ in GROUPS for S in "BG"]
    inner_where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    frm = frm + ["LEFT JOIN (SELECT " + ", ".join(inner),
                 "    FROM KARVO_KeyVar k JOIN KARVO_Enrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year",
                 "    LEFT JOIN KARVO_Enrolment912 m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year",
                 "    WHERE " + " AND ".join(inner_where),
                 f"    GROUP BY {inner_key}) a ON a.PlaceCd = {outer_key}"]
    caps = ec.captions(args)
    figures = [(f"COALESCE(SUM(a.{c}), 0)", c) for c in names]
    for stage, ns in (("1To8", range(1, 9)), ("9To12", range(9, 13))):
        for S in "BG":
            for L, _ in GROUPS:
                figures.append((" + ".join(f"COALESCE(SUM(a.{col(n, L, S)}), 0)" for n in ns), f"C{stage}{L}{S}_Tot"))
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    if where:
        sql.append("WHERE " + "\n  AND ".join(where))
    sql.append("GROUP BY " + ", ".join(e for e, _ in sel))
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    computed = []
    for n in range(0, 13):
        key = "cpp" if n == 0 else f"c{n}"
        for S in "bg":
            computed.append((f"{key}{S}", " + ".join(col(n, L, S.upper()).lower() for L in CASTES), None))
        computed.append((f"{key}_tot", f"{key}b + {key}g", None))
    for stage, ns in (("1to8", range(1, 9)), ("9to12", range(9, 13))):
        for S in "bg":
            computed.append((f"c{stage}{S}_tot", " + ".join(f"c{n}{S}" for n in ns), None))
        computed.append((f"c{stage}_tot", f"c{stage}b_tot + c{stage}g_tot", None))

    grid = ["cls"] + [f"{L.lower()}{S}" for L, _ in GROUPS for S in "bg"] + ["totb", "totg", "tot"]
    rows = []
    for n, label in [(0, "Pre-Pri.")] + [(n, kit.roman(n)) for n in range(1, 13)]:
        key = "cpp" if n == 0 else f"c{n}"
        cells = {f"{L.lower()}{S}": (col(n, L, S.upper()).lower(), None) for L, _ in GROUPS for S in "bg"}
        cells.update({"totb": (f"{key}b", None), "totg": (f"{key}g", None), "tot": (f"{key}_tot", None)})
        rows.append((label, cells))
    for stage, label in (("1to8", "1 - 8"), ("9to12", "9-12")):
        Stage = stage.replace("to", "To")
        cells = {f"{L.lower()}{S}": (f"c{Stage}{L}{S.upper()}_Tot".lower(), None) for L, _ in GROUPS for S in "bg"}
        cells.update({"totb": (f"c{stage}b_tot", None), "totg": (f"c{stage}g_tot", None), "tot": (f"c{stage}_tot", None)})
        rows.append((label, cells))
    detail = eg.lines(rows, grid)

    h, row = ec.header(TITLE, args, "StatName", level_text=L_["level"], places=L_["places"])
    h.append(obj(text="Class", row=row, rows=2, over="cls"))
    for L, text in GROUPS:
        h.append(obj(text=text, row=row, over=[f"{L.lower()}b", f"{L.lower()}g"]))
    h.append(obj(text="Total Enrolment by Caste", row=row, over=["totb", "totg"]))
    h.append(obj(text="Total (Boys + Girls)", row=row, rows=2, over="tot"))
    h += [obj(text="Boys" if c.endswith("b") else "Girls", row=row + 1, over=c) for c in grid[1:-1]]
    bands = {"header": h, "detail": detail,
             "summary": [obj(text=NOTES[0], row=0), obj(text=NOTES[1], row=1)]}
    groups = None
    if L_["group"]:
        groups = [([L_["unit"]], [obj(text=L_["group"]), obj(column=L_["unit"])], None)]
    return ec.file_text(member, args, sql, columns, computed, grid, bands, f"{L_['unit']} A", groups)


if __name__ == "__main__":
    eg.write_family(STEM, layout, ["state", "dst", "blk", "cls"])
