#!/usr/bin/env python3
# Writes the layouts of repeaters by class after 2009-10 (dw_rep_rptrbyclass, code 20 at state
# level; code 35 in 2010-11): one line per district with the repeaters of classes I to XII by
# sex, and a "Total" line of the districts together. Members: "_dst" and its management
# group's "_dst_g".
#
# The repeaters are the 2009 census form's rows by social category (KARVO_Repeaters09, item
# group 1, items 1 General, 2 SC, 3 ST, 4 OBC), which together make every repeater of a class;
# the form's other rows of the group are not added, as the repeaters view of the same tables
# does not add them. Closed schools and schools without a status are left out.
#   enr_repeaters_class.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_rptrbyclass"
CLASSES = range(1, 13)
TITLE = "R e p e a t e r s      b y      C l a s s"


def layout(member, args):
    sel = [("d.StatName", "StatName"), ("d.DistCd", "DistCd"), ("d.DistName", "DistName")]
    figures = [(f"SUM(COALESCE(r.C{k}_{S}, 0))", f"C{k}_{S}") for k in CLASSES for S in "BG"]
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"),
           "JOIN KARVO_Repeaters09 r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year",
           "  AND r.ItemIdGroup = 1 AND r.ItemId IN (1, 2, 3, 4)"]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    caps = ec.captions(args)
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    cells = [n for _, n in figures]
    grid = ["unit"] + [f"c_{c.lower()}" for c in cells]
    h, row = ec.header(TITLE, args, "StatName")
    h.append(obj(text="District", row=row, rows=2, over="unit"))
    for k in CLASSES:
        h.append(obj(text=f"Class {kit.roman(k)}", row=row, over=[f"c_c{k}_b", f"c_c{k}_g"]))
    h += [obj(text="Boys" if c.endswith("B") else "Girls", row=row + 1, over=f"c_{c.lower()}") for c in cells]
    detail = [obj(column="DistName", name="unit")]
    detail += [obj(column=c, name=f"c_{c.lower()}", format="#,##0", align="right") for c in cells]
    summary = [obj(text="Total", row=0, over="unit")]
    summary += [obj(expression=f"Sum( {c.lower()} )", format="#,##0", align="right", row=0, over=f"c_{c.lower()}")
                for c in cells]
    return ec.file_text(member, args, sql, columns, [], grid,
                        {"header": h, "detail": detail, "summary": summary}, "DistCd A")


def all_layouts():
    return [(n, layout(n, args)) for n, _, args in ec.members(STEM, ["dst"])]


if __name__ == "__main__":
    for n, text in all_layouts():
        kit.write("viewmaker", n, text)
