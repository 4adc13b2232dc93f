#!/usr/bin/env python3
# Writes the enrolment layouts that show, per district or per block of a district, the
# enrolment of classes I-V, VI-VIII and I-VIII by sex from the school totals
# (KARVO_TotEnrolment) with the gender parity index of each stage:
#   dw_rep_enrpup2010         every functioning school (codes 1 and 2; "_p" the boys' and girls'
#                             shares beside each stage's total)
#   dw_rep_enr1tchsch2010     the schools with one teacher (code 6 before 2012-13)
#   dw_rep_enrinschscr602010  the schools with 60 pupils or more per classroom (code 7)
# The members are the enrolment dispatchers' leaves of these stems: "_dst" (the districts),
# "_blk" (the blocks of TDistCd), "_p", and the "_g" twins of a management group.
#   enr_stage_totals.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STAGES = [("C1To5", "Classes I - V", 1, 5), ("C6To8", "Classes VI - VIII", 6, 8), ("1To8", "Classes I - VIII", 1, 8)]
# at least 60 pupils per classroom; a school without a classroom has no ratio and is never counted
CROWDED = "COALESCE(a.Tot_Cls, 0) > 0 AND COALESCE(a.Enr_B, 0) + COALESCE(a.Enr_G, 0) >= 60 * a.Tot_Cls"

FAMILIES = [
    dict(stem="dw_rep_enrpup2010", state="StatName", school=None, sort="DistCd",
         title="E n r o l m e n t   i n   P r i m a r y  &&  U p p e r   P r i m a r y   C l a s s e s",
         title_p="P e r c e n t a g e   o f   B o y s   &&   G i r l s   E n r o l m e n t   i n   P r i m a r y   &&   U p p e r   P r i m a r y   C l a s s e s"),
    dict(stem="dw_rep_enr1tchsch2010", state="statname", school=ec.ONE_TEACHER, sort="name",
         title="E n r o l m e n t     i n     S i n g l e     T e a c h e r     S c h o o l s"),
    dict(stem="dw_rep_enrinschscr602010", state="statname", school=CROWDED, sort="name",
         title="E n r o l m e n t    i n    S c h o o l s    h a v i n g    S t u d e n t    C l a s s r o o m    R a t i o    > =    6 0"),
]
LEVELS = {"dst": dict(unit="DistName", head="District Name", level="(State Level)", total="All Districts"),
          "blk": dict(unit="BlkName", head="Block Name", level="(District Level)", total="All Blocks")}


def col(stage, sex=""):
    # Tot_C1To5B, Tot_C1To5G, Tot_C1To5, ... Tot_1To8
    return f"Tot_{stage}{sex}"


def stage_sum(first, last, sexes):
    return " + ".join(f"SUM(COALESCE(e.C{n}_Tot{S}, 0))" for S in sexes for n in range(first, last + 1))


def layout(f, name, core, args):
    level = core.split("_")[0]
    pcts = core.endswith("_p")
    L = LEVELS[level]
    sel = [("SUBSTR(k.SchCd, 1, 4)", "DistCd"), ("d.StatName", f["state"]), ("d.DistName", "DistName")]
    if level == "blk": sel.append(("b.BlkName", "BlkName"))
    figures = []
    for st, _, a, b in STAGES:
        figures += [(stage_sum(a, b, "B"), col(st, "B")), (stage_sum(a, b, "G"), col(st, "G")), (stage_sum(a, b, "BG"), col(st))]
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "k.DistCd"),
           "JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year"]
    if f["school"]: frm.append(f"JOIN KARVO_R_AnaRepByMCR a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year AND {f['school']}")
    if level == "blk": frm.append(kit.join("blk", "SUBSTR(k.SchCd, 1, 6)"))
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)
    if level == "blk": where.append("SUBSTR(k.SchCd, 1, 4) = :TDistCd")
    group = [e for e, _ in sel] + (["b.BlkCd"] if level == "blk" else [])
    caps = ec.captions(args)
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY " + ", ".join(group)]
    columns = [(n, "string", "District Code" if n == "DistCd" else None) for _, n in sel + caps]
    columns += [(n, "number", None) for _, n in figures]

    # computed: the index of each stage (girls per boy), and in "_p" the boys' and girls' shares;
    # each 0 where the boys (the stage) count none. The summary takes the same over the sums.
    computed, cells = [], []
    def ratio(num, den, times=""):
        return ec.guarded(f"( {num} / {den} ){times}")
    for st, _, _, _ in STAGES:
        B, G, T = (col(st, x) for x in ("B", "G", ""))
        b, g, t = B.lower(), G.lower(), T.lower()
        gpi = f"gpi_{st.lower()}"
        computed.append((gpi, ec.guarded(f"{g} /  {b}"), "0.00"))
        if pcts:
            computed += [(f"pct_{st.lower()}b", ratio(b, t, " * 100"), "0.00"), (f"pct_{st.lower()}g", ratio(g, t, " * 100"), "0.00")]
            cells += [(T, "#,##0", "Total", f"Sum( {t} )"),
                      (f"pct_{st.lower()}b", "0.00", "Boys %", ratio(f"Sum( {b} )", f"Sum( {t} )", " * 100")),
                      (f"pct_{st.lower()}g", "0.00", "Girls %", ratio(f"Sum( {g} )", f"Sum( {t} )", " * 100"))]
        else:
            cells += [(B, "#,##0", "Boys", f"Sum( {b} )"), (G, "#,##0", "Girls", f"Sum( {g} )"),
                      (T, "#,##0", "Total", f"Sum( {t} )")]
        cells.append((gpi, "0.00", "GPI*", ec.guarded(f"Sum( {g} ) /  Sum( {b} )")))
    per = len(cells) // len(STAGES)

    places = [kit.place("dst")] if level == "blk" else []
    h, row = ec.header(f["title_p"] if pcts else f["title"], args, f["state"], "State Name :", L["level"], places)
    grid = ["unit"] + [f"c_{c.lower()}" for c, _, _, _ in cells]
    h.append(obj(text=L["head"], row=row, rows=2, over="unit"))
    for i, (_, text, _, _) in enumerate(STAGES):
        h.append(obj(text=text, row=row, over=[grid[1 + i * per], grid[per + i * per]]))
    h += [obj(text=head, row=row + 1, over=f"c_{c.lower()}") for c, _, head, _ in cells]
    detail = [obj(column=L["unit"], name="unit")]
    detail += [obj(column=c, name=f"c_{c.lower()}", format=fmt, align="right") for c, fmt, _, _ in cells]
    summary = [obj(text=L["total"], row=0, over="unit")]
    summary += [obj(expression=e, format=fmt, align="right", row=0, over=f"c_{c.lower()}") for c, fmt, _, e in cells]
    summary.append(obj(text="* GPI : Gender Parity Index", name="gpi_t", row=1))
    sort = (L["unit"] if f["sort"] == "name" else "DistCd") + " A" + (", BlkName A" if level == "blk" and f["sort"] != "name" else "")
    return ec.file_text(name, args, sql, columns, computed, grid,
                        {"header": h, "detail": detail, "summary": summary}, sort)


def all_layouts():
    out = []
    for f in FAMILIES:
        for name, core, args in ec.members(f["stem"], ["dst", "blk", "dst_p", "blk_p"]):
            if core.endswith("_p") and "title_p" not in f:
                raise SystemExit(f"enr_stage_totals.py: {name} has no percentage form")
            out.append((name, layout(f, name, core, args)))
    return out


if __name__ == "__main__":
    for name, text in all_layouts():
        kit.write("viewmaker", name, text)
