#!/usr/bin/env python3
# Writes the transition rate without repeaters of code 14 at state level in the older enrolment
# dispatcher (dw_rep_enrtransition_worepeater_dst and its management group's "_dst_g"): per
# district, the first upper-primary class's pupils of the year per 100 of the last primary
# class's pupils the year before, by sex, from the compiled counts of report 8
# (KARVO_R_ERepByMCR: C1_B, C1_G the first upper-primary class of the row's year, C3_B, C3_G
# the last primary class of the year before; DistCd holds the block). The state's ratios are
# those of the districts' sums. A ratio without pupils the year before has no figure. The
# repeaters of the rows (C2_B, C2_G) are not read, so the formula under the table divides the
# enrolment alone. The block lists of the same name are the host's (host_layouts.py).
#   enr_transition_worep.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_enrtransition_worepeater"
TITLE = "T r a n s i t i o n   R a t e"
SUBTITLES = ["( W i t h o u t   R e p e a t e r s )",
             "f r o m   P r i m a r y   ( G r a d e   I V / V )   t o   U p p e r   P r i m a r y   L e v e l   ( G r a d e   V / V I )"]
NOTES = [["Note: Primary means Class IV/V and Upper Primary means Class V/VI"],
         ["Formula for calculating Transition Rate from Primary to Upper Primary"],
         ["Transition Rate [ Primary to Upper Primary ] =",
          ("Enrolment in class VI in current year", "Enrolment in class V in previous year"), "* 100"]]
# The three ratios: (cell, numerator, denominator) over the sums' names.
RATIOS = [("c_b", ["ccy_5totb"], ["cly_4totb"]), ("c_g", ["ccy_5totg"], ["cly_4totg"]),
          ("c_t", ["ccy_5totg", "ccy_5totb"], ["cly_4totg", "cly_4totb"])]


def ratio(num, den, of=lambda c: c):
    return f"( {' + '.join(of(c) for c in num)} ) / ( {' + '.join(of(c) for c in den)} ) * 100"


def layout(member, args):
    grp = args.grouped()
    sel = [("d.StatName", "karvo_district_statname"), ("d.DistName", "karvo_district_distname")]
    caps = ([] if grp else [(kit.MANAGEMENT_TEXT, "karvo_schmgt_schmgt_desc")]) + [(kit.CATEGORY_TEXT, "karvo_schcat_schcat_desc")]
    figures = [("SUM(COALESCE(r.C1_B, 0))", "ccy_5totb"), ("SUM(COALESCE(r.C1_G, 0))", "ccy_5totg"),
               ("SUM(COALESCE(r.C3_B, 0))", "cly_4totb"), ("SUM(COALESCE(r.C3_G, 0))", "cly_4totg")]
    frm = ["FROM KARVO_R_ERepByMCR r", kit.join("dst", "SUBSTR(r.DistCd, 1, 4)")]
    where = ["r.Ac_Year = :TYear"] + kit.selection_filters("r", args, grp, "CatId", "MgtId", "RurId") + ["r.RepId = 8"]
    sql = ["SELECT " + ",\n    ".join(f"{e} {n}" for e, n in sel + caps + figures)] + frm
    sql += ["WHERE " + "\n  AND ".join(where), "GROUP BY d.StatName, d.DistCd, d.DistName"]
    labels = {"karvo_district_statname": "State", "karvo_district_distname": "Districts",
              "karvo_schmgt_schmgt_desc": "Management", "karvo_schcat_schcat_desc": "Category",
              "ccy_5totb": "First Upper Primary Class This Year Boys", "ccy_5totg": "First Upper Primary Class This Year Girls",
              "cly_4totb": "Last Primary Class Last Year Boys", "cly_4totg": "Last Primary Class Last Year Girls"}
    columns = [(n, "string", labels[n]) for _, n in sel + caps] + [(n, "number", labels[n]) for _, n in figures]

    h = [kit.table_no(0), obj(text=TITLE, name="title_t", align="center", row=1)]
    h += [obj(text=t, name=f"subtitle{i}_t", align="center", row=2 + i) for i, t in enumerate(SUBTITLES)]
    h += kit.state(4, "karvo_district_statname") + [obj(text="State Level", name="level_t", row=4)]
    h += kit.year(5, format="[general]")
    h += kit.management(6, None if grp else "karvo_schmgt_schmgt_desc", mark=grp)
    h += kit.category(6, "karvo_schcat_schcat_desc") + kit.area(6, "[general]")
    h += [obj(text="Districts", row=7, rows=2, over="unit"),
          obj(text=kit.spaced("Gender Distribution"), row=7, over=["c_b", "c_t"]),
          obj(text="Boys", name="cat1_t", row=8, over="c_b"), obj(text="Girls", row=8, over="c_g"),
          obj(text="Total", row=8, over="c_t")]
    detail = [obj(column="karvo_district_distname", name="unit")]
    detail += [obj(expression=ratio(n, d), name=c, format="0.00", align="right") for c, n, d in RATIOS]
    summary = [obj(text="All Districts", row=0, over="unit")]
    summary += [obj(expression=ratio(n, d, lambda x: f"Sum( {x} )"), format="0.00", align="right", row=0, over=c)
                for c, n, d in RATIOS]
    for i, texts in enumerate(NOTES, 1):
        summary += kit.note_cells(texts, i)
    return ec.file_text(member, args, sql, columns, [], ["unit", "c_b", "c_g", "c_t"],
                        {"header": h, "detail": detail, "summary": summary}, "karvo_district_distname A")


def all_layouts():
    return [(n, layout(n, args)) for n, _, args in ec.members(STEM, ["dst"])]


if __name__ == "__main__":
    ec.main(all_layouts())
