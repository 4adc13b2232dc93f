#!/usr/bin/env python3
# Writes the examination results of grades X and XII (code 26, dw_rep_examresult912): "_state"
# (the state), "_dst" (the districts), "_blk" (the blocks of the district TDistCd), "_cls" (the
# clusters of the block TBlkCd); the code has no management group's member.
#
# A row per place from the year's open schools (KARVO_KeyVar) and their grade X and XII results
# (KARVO_ExamResult912): per grade and sex the enrolment at the end of the previous session, the
# pupils who appeared, passed and passed with more than 60% (cenr10b, capr10b, cpass10b,
# cpm6010b ...), and, but on the state's grid, the totals of both sexes (totenr10 ...). A school
# without its grade X and XII row adds zeros to a place's list (the state's grid counts only the
# schools with that row). Each place prints a line per item and the shares passed and passed
# with more than 60% among those passed, per sex and of both sexes; a share of no pupils is empty.
#   enr_exam_higher.py ROOT    writes ROOT/viewmaker/<name>.yaml (the block and cluster lists,
#   which the host holds, ROOT/host/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tabular import BR, obj
import enr_common as ec
import enr_grids as eg

STEM = "dw_rep_examresult912"
TITLE = "E x a m i n a t i o n   r e s u l t  "
GRADES = [("10", "Grade  X"), ("12", "Grade  XII")]
# (key of the result names, census column, the line's text on the lists, on the state's grid)
ITEMS = [("enr", "ENROL", "Enrolment at the end of the previous academic session",
          f"Enrolment at the end of the{BR}previous academic session"),
         ("apr", "APPEAR", "Number appeared", None), ("pass", "TPASSED", "Number Passed", None),
         ("pm60", "PASSM60", "Passed with more than 60%", None)]
SHARES = [("% Passed ", "% Passed "), ("%Passed with more  than 60%", f"%Passed with more{BR} than 60%")]


def layout(member, core, args):
    L_ = eg.LEVELS[core]
    state = core == "state"
    sel, frm, where = eg.school_places(core, statlist=state)
    if state:
        sel = [("SUBSTR(k.SchCd, 1, 2)", "DistCd")] + sel
    frm.append(("JOIN" if state else "LEFT JOIN") + " KARVO_ExamResult912 x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year")
    caps = ec.captions(args)
    figures = []
    for g, _ in GRADES:
        for key, census, _, _ in ITEMS:
            for S in "BG":
                figures.append((f"SUM(COALESCE(x.{census}{g}{S}, 0))", f"c{key}{g}{S.lower()}"))
            if not state:
                figures.append((f"{figures[-2][0]} + {figures[-1][0]}", f"tot{key}{g}"))
    where = ["k.Ac_Year = :tac_year", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args) + where
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(e for e, _ in sel)]
    # the district's name stands beside "District", which a save does not read as its heading
    columns = ([(n, "string", "District" if n == "DistName" else None) for _, n in sel + caps]
               + [(n, "number", None) for _, n in figures])

    sexes = ["b", "g"] + ([] if state else [""])
    computed = []
    for g, _ in GRADES:
        for s in sexes:
            c = (lambda key: f"c{key}{g}{s}") if s else (lambda key: f"tot{key}{g}")
            computed.append((f"pct_pass{g}{s}", f"( {c('pass')} / {c('apr')} ) * 100", "0.00"))
            computed.append((f"pct_pm60{g}{s}", f"( {c('pm60')} / {c('pass')} ) * 100", "0.00"))

    grid = ["item"] + [f"g{g}{s or 't'}" for g, _ in GRADES for s in sexes]

    def figure(key, g, s):
        return f"c{key}{g}{s}" if s else f"tot{key}{g}"
    rows = [((state_text if state and state_text else text), {f"g{g}{s or 't'}": (figure(key, g, s), None)
                                                             for g, _ in GRADES for s in sexes})
            for key, _, text, state_text in ITEMS]
    for (text, state_text), key in zip(SHARES, ("pass", "pm60")):
        rows.append((state_text if state else text,
                     {f"g{g}{s or 't'}": (f"pct_{key}{g}{s}", "0.00") for g, _ in GRADES for s in sexes}))
    detail = eg.lines(rows, grid)

    h, row = ec.header(TITLE, args, "StatName", state_text="State  :", level_text=L_["level"],
                       subtitle="( S t a t e   l e v e l  )" if state else None, places=L_["places"],
                       area_text="Rural / Urban  :", gap="  ", year_expression=" tac_year ")
    h.append(obj(text="Item", row=row, rows=2, over="item"))
    for g, text in GRADES:
        h.append(obj(text=text, row=row, over=[f"g{g}b", f"g{g}{'g' if state else 't'}"]))
    h += [obj(text={"b": "Boys", "g": "Girls", "t": "Total"}[c[-1]], row=row + 1, over=c) for c in grid[1:]]
    groups = None
    if L_["group"]:
        groups = [([L_["unit"]], [obj(text={"dst": "District"}.get(core, L_["group"])), obj(column=L_["unit"])], None)]
    return ec.file_text(member, args, sql, columns, computed, grid, {"header": h, "detail": detail},
                        f"{L_['unit']} A", groups)


if __name__ == "__main__":
    eg.write_family(STEM, layout, ["state", "dst", "blk", "cls"], renamed={"isyear": "tac_year"})
