#!/usr/bin/env python3
# Writes the retention rate layouts (codes 31 and 38): dw_rep_retentionrate[com][upr]_dst/_blk
# and their management-group twins _g. The build runs it (scripts/layouts/generate.py) with the
# generated root as its argument; the names and the arguments each declares, in the order
# passed, are the enrolment dispatcher's leaves.
#
# The rate of a place is the pupils of the final grade in the report year less its repeaters,
# per 100 pupils of the first grade in the cohort year: classes 1 and 5 four years apart, or
# classes 6 and 8 two years apart ("upr"). The primary cohort's year is read from the
# previous-year views (the older census form), the upper primary cohort's from the view of the
# form its year was entered in (the previous-year twin before 2012-13, the year's 2012-form view
# from 2012-13), the report year from the year's views.
#   primary: the schools of the report year's register (status 0) that have an enrolment row in
#            both years; the register row of the report year classifies the school;
#   upper primary: each year's figures from that year's key-variable rows (status 0), so a
#            school opened after the cohort year adds its final grade and nothing to the cohort;
#   common schools ("com"): also a register (upper primary: key-variable) row of status 0 in the
#            other year.
# A place whose cohort is 0 is not shown (filter) and adds nothing to the totals.
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit  # noqa: E402
from tabular import BR, obj, q  # noqa: E402
import enr_common as ec  # noqa: E402

STEM = "dw_rep_retentionrate"
# the report year and the cohort's year (passed as the year k years back, or as an earlier year)
RENAMED = {"isyear": "Current_Year", "isyear-4": "Prev_Year", "isyear-2": "Prev_Year"}
TITLE = "R e t e n t i o n    R a t e"
SEXES = [("B", "Boys"), ("G", "Girls"), ("", "Total")]
# The figures of a row: result column stem, heading of its group, the year over it.
FIGURES = [("C1_TotEnr{s}_5YearBack", "Enrolment in Class {first}", "Prev_Year"),
           ("C5_TotEnr{s}_CurYear", "Enrolment in Class {last}", "Current_Year"),
           ("Repeaters{s}_CurrentYear", "Repeaters in Class {last}", "Current_Year")]
RATE = "( ( C5_TotEnr{s}_CurYear -  Repeaters{s}_CurrentYear ) /  C1_TotEnr{s}_5YearBack  ) * 100"
DEFINITION = ["Definition",
              "Percentage of students who enroll in a school-year that continues to remain in school (education "
              "institution) the following years.",
              "Formula for calculating Retention Rate"]
FORMULA = {False: ("( Enrolment in grade V in current year - Number of Repeaters in grade V in current year )",
                   "Enrolment in grade 1 in ( current year - 4 )"),
           True: ("( Enrolment in grade 8 in current year - Number of Repeaters in grade 8 in current year )",
                  "Enrolment in grade 6 in ( current year - 2 )")}


def rate(s, scope=None):
    """The rate of a row, or with `scope` ("" all rows, "for group 1") the rate of the sums."""
    e = RATE.format(s=s)
    if scope is not None:
        at = f" {scope}" if scope else ""
        for stem, _, _ in FIGURES:
            c = stem.format(s=s)
            e = e.replace(c, f"Sum( {c}{at} )")
    return e


def selection(upr, common, lv, grp):
    first, last = (6, 8) if upr else (1, 5)
    sel = ["d.StatName StatName", "d.DistName DistName"]
    if lv == "blk":
        sel.append("b.BlkName BlkName")
    if not grp:
        sel.append(f"{kit.MANAGEMENT_TEXT} SchMgt_Desc")
    if common and not upr:
        sel.append("COUNT(DISTINCT k.SchCd) TotSch")
    if upr:
        # every key-variable row of the two years, each giving its own year's figures
        cohort, final = "k.Ac_Year = :Prev_Year", "k.Ac_Year = :Current_Year"
        # the cohort from the view of its year's census form: the older form's previous-year
        # twin before 2012-13, the year's view of the 2012 form from 2012-13
        cohort_cols = f"SchCd, Ac_Year, C{first}_TotB, C{first}_TotG"
        frm = ["FROM KARVO_KeyVar k",
               f"LEFT JOIN (SELECT {cohort_cols} FROM KARVO_V_TotEnrolment_Pyear"
               " WHERE Ac_Year = :Prev_Year AND Ac_Year < '2012-13'"
               f" UNION ALL SELECT {cohort_cols} FROM KARVO_V_TotEnrolment"
               " WHERE Ac_Year = :Prev_Year AND Ac_Year >= '2012-13') ep ON ep.SchCd = k.SchCd"
               " AND k.Ac_Year = :Prev_Year",
               "LEFT JOIN KARVO_V_TotEnrolment ec ON ec.SchCd = k.SchCd AND ec.Ac_Year = :Current_Year"
               " AND k.Ac_Year = :Current_Year"]
        where = ["k.Ac_Year IN (:Prev_Year, :Current_Year)"]
        if common:
            frm.append("JOIN KARVO_KeyVar ko ON ko.SchCd = k.SchCd AND COALESCE(ko.SchStatus, 1) = 0"
                       " AND ko.Ac_Year = CASE WHEN k.Ac_Year = :Prev_Year THEN :Current_Year ELSE :Prev_Year END")
    else:
        # the report year's schools with an enrolment row in both years
        cohort = final = "1 = 1"
        frm = ["FROM KARVO_Master k",
               "JOIN KARVO_V_TotEnrolment_Pyear ep ON ep.SchCd = k.SchCd AND ep.Ac_Year = :Prev_Year",
               "JOIN KARVO_V_TotEnrolment ec ON ec.SchCd = k.SchCd AND ec.Ac_Year = :Current_Year"]
        where = ["k.Ac_Year = :Current_Year"]
        if common:
            frm.append("JOIN KARVO_Master ko ON ko.SchCd = k.SchCd AND ko.Ac_Year = :Prev_Year"
                       " AND COALESCE(ko.SchStatus, 1) = 0")
    cols = f"SUM(C{last}_Rep_B) C{last}_Rep_B, SUM(C{last}_Rep_G) C{last}_Rep_G"
    frm.append(f"LEFT JOIN (SELECT SchCd, Ac_Year, {cols} FROM KARVO_V_TotRepeaters GROUP BY SchCd, Ac_Year) rc"
               f" ON rc.SchCd = k.SchCd AND rc.Ac_Year = :Current_Year AND {final}")
    frm.append(kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"))
    if lv == "blk":
        frm.append(kit.join("blk", "k.BlkCd"))

    def total(src, s):
        if s:
            return f"SUM(COALESCE({src.format(S=s)}, 0))"
        return f"SUM(COALESCE({src.format(S='B')}, 0) + COALESCE({src.format(S='G')}, 0))"
    for s, _ in SEXES:
        sel.append(f"{total(f'ep.C{first}_Tot{{S}}', s)} C1_TotEnr{s}_5YearBack")
    for s, _ in SEXES:
        sel.append(f"{total(f'ec.C{last}_Tot{{S}}', s)} C5_TotEnr{s}_CurYear")
    for s, _ in SEXES:
        sel.append(f"{total(f'rc.C{last}_Rep_{{S}}', s)} Repeaters{s}_CurrentYear")
    where += ["COALESCE(k.SchStatus, 1) = 0"] + kit.selection_filters("k", ("TMgt", "TRur"), grp)
    if lv == "blk":
        where.append("SUBSTR(k.SchCd, 1, 4) = :TDistCd")
    group = ["d.StatName", "d.DistName"] + (["b.BlkName"] if lv == "blk" else [])
    return sel, frm, where, group


def layout(name, args, upr, common, lv, grp):
    first, last = (6, 8) if upr else (1, 5)
    sel, frm, where, group = selection(upr, common, lv, grp)
    L = ec.head(name, args)
    L += ec.sql_lines(sel, frm, where, group)
    L.append("columns:")
    labels = {"StatName": "State", "DistName": "District Name", "BlkName": "Block Name", "SchMgt_Desc": "Management",
              "TotSch": "Common Schools"}
    for item in sel:
        col = item.rsplit(" ", 1)[1]
        if col in labels:
            L.append(f"  - {{name: {col}, type: {'number' if col == 'TotSch' else 'string'}, label: {q(labels[col])}}}")
        else:
            L.append(f"  - {{name: {col}, type: number}}")
    L.append('filter: " c1_totenr_5yearback > 0"')
    numbered = lv == "dst" or upr
    unit = "BlkName" if lv == "blk" else "DistName"
    figures = [stem.format(s=s) for stem, _, _ in FIGURES for s, _ in SEXES]
    rates = [f"rate{s.lower() or 't'}" for s, _ in SEXES]
    lead = (["sl_no"] if numbered else []) + ["unit"] + (["TotSch"] if common and not upr else [])
    L.append("grid: [" + ", ".join(lead + figures + rates) + "]")
    if lv == "blk" and not upr:
        # the blocks under their district, with the district's total
        L += ["groups:", "  - by: [DistName]", "    header:", "  " + obj(text=kit.caption("dst")), "  " + obj(column="DistName"),
              "    trailer:", "  " + obj(text="All Block Total" if common else "District Total", over="unit")]
        L += ["  " + o for o in sums("for group 1", figures, rates, common)]
    L.append("bands:")
    L.append("  header:")
    L.append(kit.table_no())
    L.append(obj(text=TITLE, name="title_t", align="center", row=1))
    L.append(obj(text="(State Level)" if lv == "dst" else "(District Level)", name="level_t", align="center", row=2))
    L.append(obj(text="( based on Common Schools )" if common else "( based on All Schools )", name="base_t",
                 align="center", row=3))
    r = 4
    if upr:
        L.append(obj(text="( Upper Primary )", name="stage_t", align="center", row=r)); r += 1
    L += kit.year(r, " Current_Year ", "[general]")
    L.append(obj(text="State Name: ", row=r))
    L.append(obj(column="StatName", row=r))
    if lv == "blk" and upr:
        L.append(obj(text=kit.caption("dst"), row=r))
        L.append(obj(column="DistName", row=r))
    r += 1
    L += kit.management(r, None if grp else "SchMgt_Desc", mark=grp)
    L += kit.area(r, "[general]"); r += 1
    L.append(obj(text="Social Category/Caste : ", name="t_caste", row=r)); r += 1
    head = "District Name" if lv == "dst" else ("Block" if upr else "Block Name")
    if numbered:
        L.append(obj(text="Sl. No.", row=r, rows=3, over="sl_no"))
    L.append(obj(text=head, name="stat_t", row=r, rows=3, over="unit"))
    if common and not upr:
        L.append(obj(text=f"Common{BR}Schools", row=r, rows=3, over="TotSch"))
    for stem, text, year in FIGURES:
        cols = [stem.format(s=s) for s, _ in SEXES]
        L.append(obj(text=text.format(first=first, last=last), row=r, over=[cols[0], cols[-1]]))
        L.append(obj(expression=f"'Year ' + {year}", format="[general]", align="center", row=r + 2,
                     over=[cols[0], cols[-1]]))
        for (s, word), c in zip(SEXES, cols):
            L.append(obj(text=word, row=r + 1, over=c))
    L.append(obj(text="Retention Rate", row=r, over=[rates[0], rates[-1]]))
    for (s, word), c in zip(SEXES, rates):
        L.append(obj(text=word, row=r + 1, over=c))
    L.append(obj(text="", row=r + 2, over=[rates[0], rates[-1]]))
    if not upr:  # the 2012-form members have the header picture
        top = L.index("  header:") + 1
        L[top:] = kit.under_picture(L[top:])
    L.append("  detail:")
    if numbered:
        L.append(obj(expression="GetRow()", name="sl_no", align="right"))
    L.append(obj(column=unit, name="unit"))
    if common and not upr:
        L.append(obj(column="TotSch", format="#,##0", align="right"))
    for c in figures:
        L.append(obj(column=c, format="#,##0", align="right"))
    for (s, _), c in zip(SEXES, rates):
        L.append(obj(expression=rate(s), name=c, format="0.00", align="right"))
    L.append("  summary:")
    row = 0
    if lv == "dst" or upr:
        label = "State Total" if lv == "dst" else ("District Total" if not common else "All Block Total")
        L.append(obj(text=label, over=[lead[0], "unit"]))
        L += sums("", figures, rates, common and not upr)
        row = 1
    num, den = FORMULA[upr]
    for text in DEFINITION:
        L.append(obj(text=text, row=row)); row += 1
    L.append(obj(text="Retention Rate = ", row=row))
    L.append(obj(text=num, denominator=den, row=row))
    L.append(obj(text="* 100", row=row))
    foot = kit.footer()
    # this family prints the date to the second
    foot[1] = obj(expression="today()", format="dd-mmm-yyyy hh:mm:ss", name="print_date")
    L += foot
    L.append("sort: " + q("DistName A" + (", BlkName A" if lv == "blk" else "")))
    return "\n".join(L) + "\n"


def sums(scope, figures, rates, with_schools):
    """The cells of a totals line: each figure's sum and the rates of the sums."""
    out = []
    at = f" {scope}" if scope else ""
    if with_schools:
        out.append(obj(expression=f"Sum( TotSch{at} )", format="#,##0", align="right", over="TotSch"))
    for c in figures:
        out.append(obj(expression=f"Sum( {c}{at} )", format="#,##0", align="right", over=c))
    for (s, _), c in zip(SEXES, rates):
        out.append(obj(expression=rate(s, scope), format="0.00", align="right", over=c))
    return out


def main():
    for common in (False, True):
        for upr in (False, True):
            stem = STEM + ("com" if common else "") + ("upr" if upr else "")
            for name, lv, grp, args in ec.leaves_of(stem, RENAMED):
                kit.write("viewmaker", name, layout(name, args, upr, common, lv, grp))


if __name__ == "__main__":
    main()
