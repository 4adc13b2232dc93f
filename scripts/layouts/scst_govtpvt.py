#!/usr/bin/env python3
# Writes the layouts of the share of the SC and ST pupils who study in schools of government
# managements and in schools of private managements (dw_rep_enrpercentscstgovtpvt_dst and _blk),
# from the compiled SC/ST counts of report 9 of KARVO_R_ERepByMCR. The build runs it
# (scripts/layouts/generate.py) with the generated root as its argument; the names and the
# arguments each declares, in the order passed, are the enrolment dispatcher's leaves.
#
# Report 9 holds, for each block, management, category and area: C1_B the SC pupils of classes
# 1 to 5 (boys and girls), C2_B the ST pupils of classes 1 to 5, C3_B the SC pupils of classes
# 6 to 8, C4_B the ST pupils of classes 6 to 8 (the _G columns the girls among them), as the
# compilation writes it. A share is the pupils of the group in schools of the kind over the
# pupils of the group in schools of every management; the totals line is the ratio of the sums.
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import footer, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

STEM = "dw_rep_enrpercentscstgovtpvt"
MANAGEMENTS = [1, 2, 3, 4, 5, 6, 9]
GOVERNMENT = [1, 2, 3, 6, 9]
PRIVATE = [4, 5]
# The measures by their stem and the report-9 column that holds them.
MEASURES = [("Tot_SC_P", "C1_B"), ("Tot_SC_uP", "C3_B"), ("Tot_ST_P", "C2_B"), ("Tot_ST_uP", "C4_B")]
# The column groups: name, heading, the measures added (SC and ST together for the last).
GROUPS = [("sc", "SC Enrolment ", ["Tot_SC_"]), ("st", "ST Enrolment ", ["Tot_ST_"]),
          ("scst", "Total (SC And ST)", ["Tot_SC_", "Tot_ST_"])]
# The stages: cell name, the measures' stage letters, heading.
STAGES = [("p", "P", "Primary Classes"), ("up", "uP", "Upper Primary Classes")]
KINDS = [("gov", "Government", GOVERNMENT), ("pvt", "Private", PRIVATE)]
TITLE = "P e r c e n t a g e   o f   S C   &&   S T   E n r o l m e n t"
SUBTITLE = "i n   S c h o o l s   M a n a g e d   b y" + kit.BR + "G o v e r n m e n t   a n d   P r i v a t e   M a n a g e m e n t s"
# The member's rows: the districts of the state, or the blocks of a district.
LEVELS = {
    "dst": dict(place=[("d.DistCd", "distcd"), ("d.DistName", "distname")], head="Districts",
                total="All Districts", label="State Level", where=[]),
    "blk": dict(place=[("d.DistName", "distname"), ("b.BlkCd", "blkcd"), ("b.BlkName", "blkname")], head="Blocks",
                total="All Blocks", label="District Level", where=["SUBSTR(r.DistCd, 1, 4) = :TDistCd"],
                join=kit.join("blk", "r.DistCd")),
}
LABELS = {}  # what a save heads each sum with: no cell shows it


def share(terms, of, summed=False):
    """The percentage of the sum of `terms` in the sum of `of`, 0 where it is undefined."""
    f = (lambda c: f"Sum( {c} )") if summed else (lambda c: c)
    num, den = " + ".join(f(c) for c in terms), " + ".join(f(c) for c in of)
    e = f"( {num} ) / ( {den} ) * 100"
    return f"If( IsNull( {e} ), 0, {e} )"


def cells():
    """[(cell name, terms of the numerator, terms of the denominator)] left to right."""
    out = []
    for g, _, measures in GROUPS:
        for st, letters, _ in STAGES:
            every = [f"{m}{letters}{n}" for m in measures for n in MANAGEMENTS]
            for k, _, mgts in KINDS:
                terms = [f"{m}{letters}{n}" for m in measures for n in mgts]
                out.append((f"p_{k}_{st}_{g}", terms, every))
    return out


def layout(name, args, lv):
    L_ = LEVELS[lv]
    sel = ["d.StatName statname"] + [f"{e} {n}" for e, n in L_["place"]]
    sel.append(f"{kit.CATEGORY_TEXT} catdesc")
    cols = []
    for stem, src in MEASURES:
        for m in MANAGEMENTS:
            col = f"{stem}{m}"
            cols.append(col)
            group = "SC" if "_SC_" in stem else "ST"
            stage = "Upper Primary Classes" if stem.endswith("uP") else "Primary Classes"
            LABELS[col] = f"{group} Enrolment {stage} Management {m}"
            sel.append(f"SUM(CASE WHEN r.MgtId = {m} THEN COALESCE(r.{src}, 0) ELSE 0 END) {col}")
    # Report 9 is compiled from the older census form (KARVO_Enrolment): a year the census holds in
    # the 2012 form only has zeros there, which are no shares, so it gives no rows (and the report
    # window names the table that holds none).
    where = (["r.Ac_Year = :TYear", "r.RepId = 9"] + kit.selection_filters("r", ("TCat", "TRur"), cat="CatId", rur="RurId")
             + L_["where"] + ["EXISTS (SELECT 1 FROM KARVO_Enrolment e WHERE e.Ac_Year = :TYear)"])
    out = ec.head(name, args)
    sources = ["FROM KARVO_R_ERepByMCR r", kit.join("dst", "SUBSTR(r.DistCd, 1, 4)")]
    sources += [L_["join"]] if "join" in L_ else []
    out += ec.sql_lines(sel, sources, where, ["d.StatName"] + [e for e, _ in L_["place"]])
    out.append("columns:")
    out.append('  - {name: statname, type: string, label: "State"}')
    unit = L_["place"][-1][1]
    for e, n in L_["place"]:
        # the row's place is headed as the table heads it
        label = {"distcd": "District Code", "distname": "District", "blkcd": "Block Code", "blkname": "Block"}[n]
        out.append(f"  - {{name: {n}, type: string" + ("" if n == unit else f", label: {q(label)}") + "}")
    out.append('  - {name: catdesc, type: string, label: "Category"}')
    for c in cols:
        out.append(f"  - {{name: {c}, type: number, label: {q(LABELS[c])}}}")
    shares = cells()
    out.append("grid: [" + ", ".join(["unit"] + [c for c, _, _ in shares]) + "]")
    out.append("bands:")
    out.append("  header:")
    out.append(kit.table_no())
    out.append(obj(text=TITLE, name="title_t", align="center", row=1))
    out.append(obj(text=SUBTITLE, name="subtitle_t", align="center", row=2))
    out += kit.state(3, "statname")
    if lv == "blk":
        out.append(obj(text=kit.caption("dst"), row=3))
        out.append(obj(column="distname", row=3))
    out.append(obj(text=L_["label"], name="level_t", row=3))
    out += kit.year(4, format="[general]")
    out += kit.category(5)
    out += kit.area(5, "[general]")
    # the dispatcher writes the management text into any layout; it is never shown here
    out.append(obj(text="", name="t_mgt", visible="0", row=5))
    h = 6
    out.append(obj(text=L_["head"], row=h, rows=3, over="unit"))
    for g, gtext, _ in GROUPS:
        first, last = f"p_gov_p_{g}", f"p_pvt_up_{g}"
        out.append(obj(text=gtext, row=h, over=[first, last]))
        for st, _, stext in STAGES:
            out.append(obj(text=stext, row=h + 1, over=[f"p_gov_{st}_{g}", f"p_pvt_{st}_{g}"]))
            for k, ktext, _ in KINDS:
                out.append(obj(text=ktext, row=h + 2, over=f"p_{k}_{st}_{g}"))
    out.append("  detail:")
    out.append(obj(column=unit, name="unit"))
    for c, terms, every in shares:
        out.append(obj(expression=share(terms, every), name=c, format="0.00", align="right"))
    out.append("  summary:")
    out.append(obj(text=L_["total"], over="unit"))
    for c, terms, every in shares:
        out.append(obj(expression=share(terms, every, summed=True), format="0.00", align="right", over=c))
    out += footer()
    out.append("sort: " + q(f"{unit} A"))
    return "\n".join(out) + "\n"


def main():
    # the district-wise layout is the viewmaker's; the block-wise one the host's
    for name, lv, grp, args in ec.leaves_of(STEM):
        kit.write("viewmaker" if lv == "dst" else "host", name, layout(name, args, lv))


if __name__ == "__main__":
    main()
