#!/usr/bin/env python3
# Writes the apparent survival rate layouts (code 17): dw_rep_surviverate_state, _dst, _blk and
# their management-group twins _g. The build runs it (scripts/layouts/generate.py) with the
# generated root as its argument; the names and the arguments each declares, in the order passed,
# are the enrolment dispatcher's leaves.
#
# One line a place: the enrolment of each class I to VIII of the year per 100 pupils of class I of
# the same year and sex (the caste view of the chosen social category), 24 rates under "Primary
# Grades" and "Upper Primary Grades". A place without boys in class I shows no rate of classes I
# to VII; a class VIII rate below 1 is not shown (a state whose elementary stage ends with class
# VII has none). There is no totals line.
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import footer, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

STEM = "dw_rep_surviverate"
SEXES = [("B", "Boys"), ("G", "Girls"), ("T", "Total")]
STAGES = [("Primary Grades", range(1, 6)), ("Upper Primary Grades", range(6, 9))]
TITLE = "A p p a r e n t   S u r v i v a l   R a t e"
SUBTITLE = ("E n r o l m e n t   I n   C l a s s e s   I   t o   V I I I   A s   P e r c e n t a g e   o f   "
            "E n r o l m e n t   I n   G r a d e   I")
LEVELS = {
    "state": dict(place=[], head="Districts", level="(State Level)"),
    "dst": dict(place=[("d.DistName", "DistName")], head="Districts", level="(State Level)"),
    "blk": dict(place=[("d.DistName", "DistName"), ("b.BlkName", "BlkName")], head="Blocks", level="(District Level)"),
}


def rate(k, s):
    """The rate of class k for sex s: its enrolment per 100 of class I, 0 where it is undefined."""
    e = f"Enr_{k}{s} / Enr_1{s} * 100"
    return f"If( IsNull( {e} ), 0, {e} )"


def layout(name, args, lv, grp):
    L_ = LEVELS[lv]
    single_state = lv == "state" and not grp
    sel = ["d.StatName StatName"] + [f"{e} {n}" for e, n in L_["place"]]
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} SchMgt_Desc")
    sel.append(f"{kit.CATEGORY_TEXT} SchCat_Desc")
    for k in range(1, 9):
        for s, _ in SEXES:
            terms = {"B": f"e.C{k}_TotB", "G": f"e.C{k}_TotG", "T": f"e.C{k}_TotB + e.C{k}_TotG"}[s]
            sel.append(f"SUM({terms}) Enr_{k}{s}")
    where = ["k.Ac_Year = :TYear", "k.SchStatus = 0"] + kit.selection_filters("k", group=grp)
    if lv == "blk":
        where.append("k.DistCd = :TDistCd")
    out = ec.head(name, args)
    sources = ["FROM KARVO_KeyVar k", "JOIN KARVO_V_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = :TYear",
               kit.join("dst", "k.DistCd")] + ([kit.join("blk", "k.BlkCd")] if lv == "blk" else [])
    out += ec.sql_lines(sel, sources, where, ["d.StatName"] + [e for e, _ in L_["place"]])
    out.append("columns:")
    labels = {"StatName": "State", "DistName": "District", "BlkName": "Block", "SchMgt_Desc": "Management",
              "SchCat_Desc": "Category"}
    unit = L_["place"][-1][1] if L_["place"] else "StatName"
    for item in sel:
        col = item.rsplit(" ", 1)[1]
        if col in labels:
            # the row's place is headed as the table heads it
            label = "" if col == unit else f", label: {q(labels[col])}"
            out.append(f"  - {{name: {col}, type: string{label}}}")
        else:
            k, s = col[4], col[5]
            word = dict(SEXES)[s]
            out.append(f"  - {{name: {col}, type: number, label: {q(f'Enrolment Class {kit.roman(int(k))} {word}')}}}")
    out.append("computed:")
    for k in range(1, 9):
        for s, _ in SEXES:
            out.append(f"  - {{name: Rate_{k}{s}, expression: {q(rate(k, s))}, format: \"0.00\"}}")
    cells = [f"c{k}{s.lower()}" for k in range(1, 9) for s, _ in SEXES]
    out.append("grid: [" + ", ".join(["unit"] + cells) + "]")
    out.append("bands:")
    out.append("  header:")
    out.append(kit.table_no())
    out.append(obj(text="[AREP-SURVIVERATE]", name="report_t"))
    if not single_state:
        out.append(obj(text="KARVO 2010", name="version_t", align="right"))
    out.append(obj(text=TITLE, name="title_t", align="center", row=1))
    out.append(obj(text=SUBTITLE, name="subtitle_t", align="center", row=2))
    r = 3
    if not single_state:
        out.append(obj(text=L_["level"], name="level_t", align="center", row=r)); r += 1
    out += kit.state(r, "StatName")
    if lv == "blk":
        out.append(obj(text=kit.caption("dst"), row=r))
        out.append(obj(column="DistName", row=r))
    out += kit.year(r, format="[general]"); r += 1
    out += kit.category(r, "SchCat_Desc")
    out += kit.management(r, None if grp else "SchMgt_Desc", mark=grp)
    out += kit.area(r, "[general]"); r += 1
    out.append(obj(text="Social Category/Caste : ", name="t_caste", row=r)); r += 1
    out.append(obj(text="" if single_state else L_["head"], name="stat_t", row=r, rows=3, over="unit"))
    for text, classes in STAGES:
        out.append(obj(text=text, row=r, over=[f"c{classes[0]}b", f"c{classes[-1]}t"]))
        for k in classes:
            out.append(obj(text=f"Class {kit.roman(k)}", row=r + 1, over=[f"c{k}b", f"c{k}t"]))
            for s, word in SEXES:
                out.append(obj(text=word, row=r + 2, over=f"c{k}{s.lower()}"))
    if single_state:  # the state's page has the header picture
        top = out.index("  header:") + 1
        out[top:] = kit.under_picture(out[top:])
    out.append("  detail:")
    out.append(obj(column=unit, name="unit"))
    for k in range(1, 9):
        for s, _ in SEXES:
            shown = "Rate_8{s} >= 1".format(s=s) if k == 8 else "Rate_1B <> 0"
            out.append(obj(expression=f"Rate_{k}{s}", name=f"c{k}{s.lower()}", format="0.00", visible=shown,
                           align="right"))
    # the formula panel, once after the rows: each fraction's terms one over the other, beside
    # its label, and "* 100" level with the denominator
    out.append("  summary:")
    out.append(obj(text="Formula for calculating Apparent Survival Rate for Class N", row=0, over=["unit", "c2t"]))
    for r, k in ((1, "N"), (3, "1")):
        out.append(obj(text=f"for Class {k} = ", row=r, over="unit"))
        out.append(obj(text=f"Enrolment in class {k} in current year", row=r, over=["c1b", "c2t"]))
        out.append(obj(text="Enrolment in class 1 in current year", row=r + 1, over=["c1b", "c2t"]))
        out.append(obj(text="* 100", row=r + 1, over="c3b"))
    out += footer()
    out.append("sort: " + q(", ".join(f"{n} A" for _, n in L_["place"]) or "StatName A"))
    return "\n".join(out) + "\n"


def main():
    for name, lv, grp, args in ec.leaves_of(STEM):
        kit.write("viewmaker", name, layout(name, args, lv, grp))


if __name__ == "__main__":
    main()
