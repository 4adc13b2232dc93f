#!/usr/bin/env python3
# Writes the examination results of grades V and VIII of the years before 2009-10
# (dw_rep_examresult_state, _dst and their management group's "_g"): per district (or for the
# state) a line per item, the enrolment at the end of the previous session, the pupils who
# appeared, passed and passed with more than 60%, and the shares passed and passed with more
# than 60%, of all pupils (KARVO_ExamResult) and of the scheduled castes and tribes
# (KARVO_ExamResult912), grade by grade and sex by sex. The older tables number grade VIII's
# columns 7.
#   enr_exam_older.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_examresult"
TITLE = "E x a m i n a t i o n   r e s u l t  "
GROUPS = [("", "All"), ("SC", "SC"), ("ST", "ST")]
GRADES = [("5", "Grade  V"), ("7", "Grade  VIII")]
ITEMS = ["Enrolment at the end of previous academic session", "Number appeared", "Number Passed",
         "Passed with more than 60%", "% Passed ", "%Passed with more than 60%"]


def figure(item, grp, grade, S):
    # the census column of an item (0 enrolled, 1 appeared, 2 passed, 3 above 60%)
    if not grp:
        return f"C{grade}_" + ["ENROL", "APPEAR", "PASS", "M60"][item] + S
    return ["ENROL", "APPEAR", "TPASSED", "PASSM60"][item] + grp + grade + S


def layout(member, core, args):
    state = core == "state"
    sel = [("d.StatName", "StatName")] if state else [("SUBSTR(k.SchCd, 1, 4)", "DistCd"), ("d.DistName", "DistName"),
                                                       ("d.StatName", "StatName")]
    cols = [(grp, g, S) for grp, _ in GROUPS for g, _ in GRADES for S in "BG"]
    figures = []
    for item in range(4):
        for grp, g, S in cols:
            name = figure(item, grp, g, S)
            figures.append((f"SUM(COALESCE({'x' if not grp else 'y'}.{name}, 0))", name))
    caps = ec.captions(args)
    # a school without the scheduled castes' and tribes' row counts in the all-pupils figures
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"),
           "JOIN KARVO_ExamResult x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year",
           "LEFT JOIN KARVO_ExamResult912 y ON y.SchCd = k.SchCd AND y.Ac_Year = k.Ac_Year"]
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    columns = [(n, "string", None) for _, n in sel + caps] + [(n, "number", None) for _, n in figures]

    computed = []
    for grp, g, S in cols:
        p, a, m = figure(2, grp, g, S).lower(), figure(1, grp, g, S).lower(), figure(3, grp, g, S).lower()
        key = f"{grp or 'all'}{g}{S}".lower()
        computed += [(f"pctpass_{key}", ec.guarded(f"{p} / {a} * 100"), "0.00"),
                     (f"pctm60_{key}", ec.guarded(f"{m} / {p} * 100"), "0.00")]
    grid = ["unit", "line"] + [f"c_{grp or 'all'}{g}{S}".lower() for grp, g, S in cols]
    detail = []
    for i, text in enumerate(ITEMS):
        if i == 0:
            detail += [obj(column="StatName" if state else "DistName", name="unit"), obj(text=text, name="line")]
        else:
            detail.append(obj(text=text, row=i, over="line"))
        for (grp, g, S), cell in zip(cols, grid[2:]):
            key = f"{grp or 'all'}{g}{S}".lower()
            src = figure(i, grp, g, S) if i < 4 else (f"pctpass_{key}" if i == 4 else f"pctm60_{key}")
            fmt = "#,##0" if i < 4 else "0.00"
            detail.append(obj(column=src, name=cell, format=fmt, align="right") if i == 0 else
                          obj(column=src, format=fmt, align="right", row=i, over=cell))

    h, row = ec.header(TITLE, args, "StatName", state_text="State  :", level_text="State  Level" if state else None,
                       area_text="Rural / Urban  :", gap="  ")
    h += [obj(text="State" if state else "District", row=row, rows=3, over="unit"), obj(text="Item", row=row, rows=3, over="line")]
    for i, (_, text) in enumerate(GROUPS):
        h.append(obj(text=text, row=row, over=[grid[2 + 4 * i], grid[5 + 4 * i]]))
        for j, (_, gt) in enumerate(GRADES):
            h.append(obj(text=gt, row=row + 1, over=[grid[2 + 4 * i + 2 * j], grid[3 + 4 * i + 2 * j]]))
    h += [obj(text="Boys" if c.endswith("b") else "Girls", row=row + 2, over=c) for c in grid[2:]]
    sort = "StatName A" if state else "DistCd A"
    return ec.file_text(member, args, sql, columns, computed, grid, {"header": h, "detail": detail}, sort)


def all_layouts():
    return [(n, layout(n, core, args)) for n, core, args in ec.members(STEM, ["state", "dst"])]


if __name__ == "__main__":
    for n, text in all_layouts():
        kit.write("viewmaker", n, text)
