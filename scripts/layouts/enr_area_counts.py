#!/usr/bin/env python3
# Writes the layouts of the children counted by place (codes 27, 28 and 30): the dropouts
# (dw_rep_dropout_*), the never-enrolled children (dw_rep_nvrenrolled_*) and the population
# (dw_rep_population_all_*, and the older dispatcher's dw_rep_population_dst), by district, by
# block of a district and by village of a block. The build runs it (scripts/layouts/generate.py)
# with the generated root as its argument; the names and the arguments each declares, in the
# order passed, are the enrolment dispatchers' leaves.
#
# The figures were entered for places (BVHCode a district, block, village or habitation code)
# at one level (CodeId); a report adds up the rows entered at the level chosen (EntryLevel) by
# district, block or village, and shows two lines a place, ages 6 - 10 and 11-13. The places
# come in name order; there are no totals (the figures of another level are not counted).
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import obj, q  # noqa: E402
import enr_common as ec  # noqa: E402
import leaves  # noqa: E402

# stem, the table read, the title
FAMILIES = [("dw_rep_dropout", "KARVO_Dropout", "N u m b e r     o f     D r o p o u t     C h i l d r e n"),
            ("dw_rep_nvrenrolled", "KARVO_NvrEnrolled",
             "N u m b e r     o f     N e v e r     E n r o l l e d      C h i l d r e n"),
            ("dw_rep_population_all", "KARVO_Population_All", "P o p u l a t i o n     I n f o r m a t i o n"),
            ("dw_rep_population", "KARVO_Population", "P o p u l a t i o n     I n f o r m a t i o n")]
# The column groups left to right: the prefix of the result columns, the heading.
# The children of every group are entered on their own, not as the sum of the four groups (the
# figures of a place need not add up), so their column is headed "All Children", not "Total".
GROUPS = [("GEN", "General"), ("SC", "SC"), ("ST", "ST"), ("OBC", "OBC"), ("TOT", "All Children"), ("MIN", "Minority")]
BANDS = [("610", "6 - 10"), ("1113", "11-13")]
SEXES = [("B", "b", "Boys"), ("G", "g", "Girls")]
ENTRY = ("If( EntryLevel = 0, 'District', If( EntryLevel = 1, 'Block', If( EntryLevel = 2, 'Village', "
         "If( EntryLevel = 3, 'Habitation', '' ))))")
# The places of a member's rows: the code and name columns, their SQL, the join, the place passed.
LEVELS = {
    "dst": dict(code=("District_Code", "SUBSTR(p.{code}, 1, 4)"), name=("DistName", "d.DistName"), head="Districts",
                subtitle="( S t a t e   L e v e l )", join=None, where=None),
    "blk": dict(code=("BlkCd", "b.BlkCd"), name=("BlkName", "b.BlkName"), head="Blocks",
                subtitle="( D i s t r i c t   L e v e l )", join=kit.join("blk", "SUBSTR(p.BVHCode, 1, 6)"),
                where="SUBSTR(p.BVHCode, 1, 4) = :TDistCd", place=kit.place("dst")),
    "cls": dict(code=("VilCd", "v.VilCd"), name=("VilName", "v.VilName"), head="Villages",
                subtitle="( B l o c k   L e v e l )", join=kit.join("vil", "SUBSTR(p.BVHCode, 1, 9)"),
                where="SUBSTR(p.BVHCode, 1, 6) = :TBlkCd", place=kit.place("blk"),
                extra=("b.BlkName", "BlkName", kit.join("blk", "SUBSTR(p.BVHCode, 1, 6)"))),
}


def source_column(table, g, band, S):
    """The table's column of a group, age band and sex: KARVO_Population spells TOT_610B, the
    population by place MIN_610B for the minority, the dropouts and never enrolled MIN610B."""
    if table == "KARVO_Population":
        return f"{g}_{band}{S}"
    if g == "MIN" and table == "KARVO_Population_All":
        return f"MIN_{band}{S}"
    return f"{g}{band}{S}"


def layout(name, args, table, title, lv):
    L_ = LEVELS[lv]
    older = table == "KARVO_Population"  # by district only, no entry level, no minority
    code = "DistCd" if older else "BVHCode"
    groups = GROUPS[:5] if older else GROUPS
    code_col, code_sql = L_["code"]
    name_col, name_sql = L_["name"]
    sel = [f"{code_sql.format(code=code)} {code_col}", "d.StatName StatName", f"{name_sql} {name_col}"]
    group = [code_sql.format(code=code), "d.StatName", name_sql]
    frm = [f"FROM {table} p", kit.join("dst", f"SUBSTR(p.{code}, 1, 4)")]
    if lv != "dst":
        sel.insert(2, "d.DistName DistName")
        group.insert(2, "d.DistName")
        frm.append(L_["join"])
    if "extra" in L_:
        e, n, j = L_["extra"]
        sel.insert(3, f"{e} {n}")
        group.insert(3, e)
        frm.append(j)
    for g, _ in groups:
        for band, _ in BANDS:
            for S, _, _ in SEXES:
                sel.append(f"SUM(COALESCE(p.{source_column(table, g, band, S)}, 0)) {g}{band}{S}")
    where = ["p.Ac_Year = :TYear"] + ([] if older else ["p.CodeId = :EntryLevel"]) + ([L_["where"]] if L_["where"] else [])
    L = ec.head(name, args)
    L += ec.sql_lines(sel, frm, where, group)
    labels = {"District_Code": "District Code", "StatName": "State", "DistName": "District", "BlkCd": "Block Code",
              "BlkName": "Block", "VilCd": "Village Code", "VilName": "Village", name_col: L_["head"]}

    def label_of(col):
        g = col[:-1].rstrip("0123456789")
        return f"{dict(groups)[g]} {dict(BANDS)[col[len(g):-1]]} " + {"B": "Boys", "G": "Girls"}[col[-1]]
    L += ec.columns_of(sel, labels, label_of)
    cells = [f"c_{g.lower()}_{x}" for g, _ in groups for _, x, _ in SEXES]
    L.append("grid: [" + ", ".join(["unit", "age"] + cells) + "]")
    L.append("bands:")
    L.append("  header:")
    L.append(kit.table_no())
    L.append(obj(text=title, name="title_t", align="center", row=1))
    L.append(obj(text="(Data aggregated at District Level)" if older else L_["subtitle"], name="level_t",
                 align="center", row=2))
    L += kit.state(3, "StatName")
    if "place" in L_:
        label, col = L_["place"]
        L += [obj(text=label, row=3), obj(column=col, row=3)]
    L += kit.year(4)
    r = 5
    if not older:
        L.append(obj(text="Level", row=r))
        L.append(obj(text="Data Entered at ", row=r + 1))
        L.append(obj(expression=ENTRY, name="entry_c", format="[general]", row=r + 1))
        r += 2
    L.append(obj(text=L_["head"], row=r, rows=2, over="unit"))
    L.append(obj(text="Age Group", row=r, rows=2, over="age"))
    for g, text in groups:
        L.append(obj(text=text, row=r, over=[f"c_{g.lower()}_b", f"c_{g.lower()}_g"]))
        for _, x, word in SEXES:
            L.append(obj(text=word, row=r + 1, over=f"c_{g.lower()}_{x}"))
    L.append("  detail:")
    L.append(obj(column=name_col, name="unit"))
    for i, (band, text) in enumerate(BANDS):
        L.append(obj(text=text, name="age") if i == 0 else obj(text=text, row=i, over="age"))
        for g, _ in groups:
            for S, x, _ in SEXES:
                c = f"{g}{band}{S}"
                cell = f"c_{g.lower()}_{x}"
                L.append(obj(column=c, name=cell, format="#,##0", align="right") if i == 0
                         else obj(column=c, format="#,##0", align="right", row=i, over=cell))
    L += kit.footer()
    L.append("sort: " + q(f"{name_col} A"))
    return "\n".join(L) + "\n"


def main():
    for stem, table, title in FAMILIES[:3]:
        for name, lv, _, args in ec.leaves_of(stem):
            name = stem + name[len(stem):]  # the library spells its names in lower case
            kit.write("viewmaker" if lv == "dst" else "host", name, layout(name, args, table, title, lv))
    # the older dispatcher passes the entry level after the year; the district table has none
    stem, table, title = FAMILIES[3]
    of_name = leaves.by_layout("enr", "enr40")[stem + "_dst"]
    args = leaves.arguments(of_name, kit.names(), last="TYear")
    kit.write("viewmaker", stem + "_dst", layout(stem + "_dst", args, table, title, "dst"))


if __name__ == "__main__":
    main()
