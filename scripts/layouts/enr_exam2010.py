#!/usr/bin/env python3
# Writes the examination results of grades V and VIII from 2009-10 (dw_rep_examresult2010_state,
# _dst and their management group's "_g"): a line per district (or for the state) and item of the
# 2009 form (KARVO_Examination09: 1 enrolled at the end of the previous session, 2 appeared,
# 3 passed, 4 passed with more than 60%), with the pupils of grades V and VIII by sex for the
# general, SC, ST and OBC categories. The Muslim pupils' columns are retrieved (a save shows
# them) but not printed; there are no shares. Closed schools and schools without a status are
# left out; a school without examination rows adds nothing.
#   enr_exam2010.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_examresult2010"
TITLE = "E x a m i n a t i o n   r e s u l t  "
# The social categories by the census columns' endings, and their headings (None: not printed).
CATEGORIES = [("GEN", "General"), ("SC", "SC"), ("ST", "ST"), ("OBC", "OBC"), ("Min", None)]
GRADES = [("5", "Grade  V"), ("8", "Grade  VIII")]
ITEMS = [(1, "Enr. at end of prev. acad. session"), (2, "Number Appeared"), (3, "Number Passed"),
         (4, "Passed with more than 60%")]
FIGURES = [f"C{g}{S}_{c}" for c, _ in CATEGORIES for g, _ in GRADES for S in "BG"]


def layout(member, core, args):
    state = core == "state"
    place = [] if state else [("k.DistCd", "DistCd")]
    sel = place + [("x.ItemId", "ItemId")] + ([] if state else [("d.DistName", "DistName")]) + [("d.StatName", "StatName")]
    caps = ec.captions(args)
    figures = [(f"SUM(COALESCE(x.{c}, 0))", c) for c in FIGURES]
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "k.DistCd"),
           "JOIN KARVO_Examination09 x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year"]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = ([(n, "number" if n == "ItemId" else "string", "Item" if n == "ItemId" else None) for _, n in sel + caps]
               + [(n, "number", label(n)) for _, n in figures])

    shown = [c for c in FIGURES if not c.endswith("_Min")]
    grid = ["unit", "line"] + [f"c_{c.lower()}" for c in shown]
    detail = [obj(column="StatName" if state else "DistName", name="unit"), obj(column="ItemId", name="line")]
    detail += [obj(column=c, name=f"c_{c.lower()}", format="#,##0", align="right") for c in shown]
    h, row = ec.header(TITLE, args, "StatName", state_text="State  :", level_text="(State Level)",
                       area_text="Rural / Urban  :", gap="  ")
    h += [obj(text="State" if state else "District", row=row, rows=3, over="unit"),
          obj(text="Item", row=row, rows=3, over="line")]
    for i, (c, text) in enumerate(CATEGORIES[:4]):
        h.append(obj(text=text, row=row, over=[f"c_c5b_{c.lower()}", f"c_c8g_{c.lower()}"]))
        h += [obj(text=gt, row=row + 1, over=[f"c_c{g}b_{c.lower()}", f"c_c{g}g_{c.lower()}"]) for g, gt in GRADES]
    h += [obj(text="Boys" if c[2] == "B" else "Girls", row=row + 2, over=f"c_{c.lower()}") for c in shown]
    codes = {"ItemId": ITEMS}
    sort = "ItemId A" if state else "DistCd A, ItemId A"
    return ec.file_text(member, args, sql, columns, [], grid, {"header": h, "detail": detail}, sort,
                        codetables=codes)


def label(col):
    # "C5B_SC": grade V, boys, SC
    grade = dict(GRADES)[col[1]].replace("  ", " ")
    cat = dict(CATEGORIES)[col[4:]] or "Muslim"
    return f"{cat} {grade} {'Boys' if col[2] == 'B' else 'Girls'}"


def all_layouts():
    return [(n, layout(n, core, args)) for n, core, args in ec.members(STEM, ["state", "dst"])]


if __name__ == "__main__":
    ec.main(all_layouts())
