#!/usr/bin/env python3
# Writes the layouts of the social categories' shares of enrolment by district (code 5,
# dw_rep_enrbycaste_1to8_dst_p and its management group's "_g"): every district of
# KARVO_District, with the enrolment of classes 1 to 8 of General, SC, ST and OBC pupils
# (KARVO_Enrolment) and of the minority (KARVO_Enrolment912) as shares of the four categories'
# total, by sex, beside that total.
#   enr_caste_shares.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec

STEM = "dw_rep_enrbycaste_1to8"
GROUPS = [("G", "General"), ("C", "SC"), ("T", "ST"), ("O", "OBC"), ("M", "Minority")]
TITLE = "P e r c e n t a g e    o f     E n r o l m e n t      b y      C a s t e     t o     T o t a l     E n r o l m e n t "
FOOTNOTE = "Total Enrol. by Caste* : Total enrolment by caste is the total of General, SC, ST and OBC"


def census_column(L, S, n):
    # a class's column of a group and sex: the four categories in KARVO_Enrolment (classes 1-8)
    # or KARVO_Enrolment912 (9-12); the minority in KARVO_Enrolment912
    if L == "M": return f"m.C{n}M{S}"
    return f"e.C{n}_{L}{S}" if n <= 8 else f"m.C{n}{L}{S}"


def layout(member, args):
    totals = []  # (result column, the school-level sum)
    for S in "BG":
        for first, last in ((1, 8), (9, 12)):
            for L, _ in GROUPS[:4]:
                totals.append((f"C{first}To{last}{L}{S}_Tot",
                               " + ".join(f"COALESCE(SUM({census_column(L, S, n)}), 0)" for n in range(first, last + 1))))
    for first, last in ((1, 8), (9, 12)):
        for S in "BG":
            totals.append((f"C{first}To{last}M{S}_Tot",
                           " + ".join(f"COALESCE(SUM({census_column('M', S, n)}), 0)" for n in range(first, last + 1))))
    # the schools of each district (those with an enrolment row), then every district with them
    inner = ["(SELECT k.DistCd,", "    " + ",\n    ".join(f"{e} {c}" for c, e in totals),
             "  FROM KARVO_KeyVar k",
             "  JOIN KARVO_Enrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year",
             "  LEFT JOIN KARVO_Enrolment912 m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year",
             "  WHERE " + "\n    AND ".join(["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + ec.selection(args)),
             "  GROUP BY k.DistCd) x ON x.DistCd = d.DistCd"]
    sel = [("d.StatName", "statname"), ("d.DistCd", "District_Code"), ("d.DistName", "District_Name")] + ec.captions(args)
    sql = ["SELECT " + ",\n    ".join([f"{e} {n}" for e, n in sel] + [f"COALESCE(x.{c}, 0) {c}" for c, _ in totals]),
           "FROM " + kit.source("dst"), "LEFT JOIN " + inner[0]] + ["  " + l for l in inner[1:]]
    columns = [(n, "string", None) for _, n in sel] + [(c, "number", None) for c, _ in totals]

    tb, tg = "c1to8b_tot", "c1to8g_tot"
    computed = [(tb, " + ".join(f"c1to8{L.lower()}b_tot" for L, _ in GROUPS[:4]), "#,##0"),
                (tg, " + ".join(f"c1to8{L.lower()}g_tot" for L, _ in GROUPS[:4]), "#,##0")]
    cells = []  # (grid name, computed name or None, its detail expression, its summary expression, format)
    for L, _ in GROUPS:
        x = L.lower()
        b, g = f"c1to8{x}b_tot", f"c1to8{x}g_tot"
        for name, num, den in ((f"p_{x}b", b, tb), (f"p_{x}g", g, tg), (f"p_{x}t", f"{b} + {g}", f"{tb} + {tg}")):
            computed.append((name, ec.guarded(f"( ( {num} ) / ( {den} ) ) * 100"), "0.00"))
            sums = lambda e: " + ".join(f"Sum( {t} )" for t in e.split(" + "))
            cells.append((f"c_{name}", name, ec.guarded(f"( ( {sums(num)} ) / ( {sums(den)} ) ) * 100"), "0.00"))
    cells += [("c_totb", tb, f"Sum( {tb} )", "#,##0"), ("c_totg", tg, f"Sum( {tg} )", "#,##0")]

    h, row = ec.header(TITLE, args, "statname", level_text="State Level", subtitle="(Classes 1 to 8)")
    grid = ["sl_no", "unit"] + [c for c, _, _, _ in cells]
    h += [obj(text="Sl. #", row=row, rows=2, over="sl_no"), obj(text="District Name", row=row, rows=2, over="unit")]
    for i, (_, text) in enumerate(GROUPS):
        h.append(obj(text=text, row=row, over=[grid[2 + 3 * i], grid[4 + 3 * i]]))
    h.append(obj(text="Total Enrol. by Caste*", row=row, over=["c_totb", "c_totg"]))
    h += [obj(text={"b": "Boys", "g": "Girls", "t": "Total"}[c[-1]], row=row + 1, over=c) for c in grid[2:]]
    detail = [obj(expression="GetRow()", name="sl_no", format="0", align="right"), obj(column="District_Name", name="unit")]
    detail += [obj(column=src, name=c, format=fmt, align="right") for c, src, _, fmt in cells]
    summary = [obj(text="State Total", row=0, over=["sl_no", "unit"])]
    summary += [obj(expression=e, format=fmt, align="right", row=0, over=c) for c, _, e, fmt in cells]
    summary.append(obj(text=FOOTNOTE, name="footnote_t", row=1))
    return ec.file_text(member, args, sql, columns, computed, grid,
                        {"header": h, "detail": detail, "summary": summary}, "District_Code A")


def all_layouts():
    return [(n, layout(n, args)) for n, core, args in ec.members(STEM, ["dst_p"])]


if __name__ == "__main__":
    for n, text in all_layouts():
        kit.write("viewmaker", n, text)
