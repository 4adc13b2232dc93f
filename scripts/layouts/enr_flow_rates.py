#!/usr/bin/env python3
# Writes the grade-wise flow rates (codes 8, 9, 10 and 16):
#   dw_rpt_reprate2010, dw_rpt_promrate2010, dw_rpt_droprate2010         grades I-V
#   dw_rpt_reprate2010upr, dw_rpt_promrate2010upr, dw_rpt_droprate2010upr grades VI-VIII
#   dw_rpt_droprate2010uprvyk                                             grades VI-VII (a cycle
#                                                                         ending with grade VII)
# each with the members the enrolment dispatcher names: an optional "_com" (the schools with a
# register row in both years), "_dst" (one row for the state), "_allblk" (a row per district) or
# "_blk" (a row per block of TDistCd), and an optional "_g" (a management group); and the
# transition rates (codes 13 and 14) over the same selection of both years:
#   dw_rpt_transitionrate      grade V of the year before to grade VI of the year
#   dw_rpt_transitionrate8to9  grade VIII of the year before to grade IX of the year
# members "_dst" (a row per district, "All Districts"), "_blk" ("All Blocks"), "_com", "_g".
#
# Per row the enrolment of each grade of the year (`_Cur`) and of the year before (`_Prv`), the
# repeaters of the year (`_Rep_`), by boys, girls and both, the stage's totals, and the rates:
# repetition the repeaters per 100 enrolled in the grade the year before; promotion the next
# grade's enrolment less its repeaters per 100 (capped at 100 in the dropout reports; none for the
# stage's last grade but in grades I-V, where grade VI is counted); dropout the rest, never below 0.
# A rate without pupils the year before is 0, the dropout too (nobody can have left). A school
# without a repeaters row of the year counts with no repeaters, its enrolment kept. Where the
# census does not hold the enrolment of the year before (no row of it in the enrolment view), its
# figures and every rate are empty, not 0, and a line under the table says so.
#   enr_flow_rates.py ROOT    writes ROOT/viewmaker/<name>.yaml
import os, re, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj, q
import enr_common as ec

TITLE = {False: "G r a d e   -   w i s e    F l o w    R a t e    ( P r i m a r y     G r a d e s )",
         True: "G r a d e   -   w i s e    F l o w    R a t e    ( U p p e r     P r i m a r y     G r a d e s )"}
SUBTITLE = {"rep": "(Repetition Rate)", "prom": "(Promotion Rate)",
            "drop": "(Repetition Rate, Promotion Rate, Dropout Rate)"}
# (stem, kind, the stage's grades, the grades whose enrolment is read)
FAMILIES = [(f"dw_rpt_{k}rate2010{'upr' if upper else ''}", k, list(range(6, 9)) if upper else list(range(1, 6)),
             list(range(6, 9)) if upper else list(range(1, 9)))
            for k in ("rep", "prom", "drop") for upper in (False, True)]
FAMILIES.append(("dw_rpt_droprate2010uprvyk", "drop", [6, 7], [6, 7]))
# The heading over the row labels, by family and level ("_com" and "_g" keep their base's).
ROW_HEAD = {"drop": {"dst": "District name", "allblk": "District name", "blk": "Block name"},
            "": {"dst": "All Districts", "allblk": "District name", "blk": "Blocks"},
            "upr": {"dst": "All Districts", "allblk": "Districts", "blk": "Blocks"}}
# The formulas printed under the table: repetition in every family, promotion in the promotion
# and dropout families, dropout and its note in the dropout family. A line's cells: texts, or a
# fraction (numerator, denominator) set over its rule.
NOTES = {
    "rep": [["Formula for calculating Repetition Rate for Class N"],
            ["for Class N = ", ("Number of Repeaters in class N in current year", "Enrolment in class N in previous year"),
             "* 100"]],
    "prom": [["Formula for calculating Promotion Rate for Class N"],
             ["for Class N = ", ("( Enrolment in class N + 1 in current year - Number of Repeaters in class N + 1 in current year )",
                                 "Enrolment in class N in previous year"), "* 100"]],
    "drop": [["Formula for calculating Dropout Rate for Class N"],
             ["for Class N = ", "100 - ( Promotion Rate of class N + Repetition Rate of class N )"],
             ["NOTE :", "Negative dropout rate is rounded to Zero and Promotion rate above 100 is rounded to 100."]],
}
# What the line under the table says is left empty where the year before is not held.
NOT_HELD_LEFT = "'its enrolment and the rates are left empty.'"
NOTE_KINDS = {"rep": ["rep"], "prom": ["rep", "prom"], "drop": ["rep", "prom", "drop"]}
SEXES = [("B", "Boys"), ("G", "Girls"), ("T", "Total")]


def enr(n, S, when):
    return f"C{n}_Enr{S}_{when}"


def rep(n, S):
    return f"C{n}_Rep_{S}"


def guarded(e):
    return f"If( IsNull( {e} ), 0, {e} )"


def of_previous(den, e):
    """The rate `e` over the previous year's enrolment `den`: empty where that enrolment is (the
    census does not hold the year), else 0 where `e` gives none."""
    return f"If( IsNull( {den} ), {den}, {guarded(e)} )"


# The previous year's flag: whether the enrolment view holds a row of it.
PREVIOUS = [":PYear"]
PREVIOUS_HELD = "EXISTS (SELECT 1 FROM KARVO_V_TotEnrolment WHERE Ac_Year = :PYear)"


def rates(kind, grades, read):
    """[(line text, [(grade key, sex, computed name, expression)])] of the family's rate lines; a
    grade's promotion needs the next grade's enrolment, the stage total's that of grades 2 to 6."""
    primary = grades[0] == 1
    keys = [(i + 1, n) for i, n in enumerate(grades)]
    def rr(i, n, S): return of_previous(enr(n, S, 'Prv'), f"{rep(n, S)} / {enr(n, S, 'Prv')} * 100")
    def pr(i, n, S):
        if n + 1 not in read: return None
        e = of_previous(enr(n, S, 'Prv'), f"( {enr(n + 1, S, 'Cur')} - {rep(n + 1, S)} ) / {enr(n, S, 'Prv')} * 100")
        return f"If( {e} > 100, 100, {e} )" if kind == "drop" else e
    def rr_tot(S): return of_previous(f"C1To5_Enr{S}_Prv", f"C1To5_Rep_{S} / C1To5_Enr{S}_Prv * 100")
    def pr_tot(S):
        if not primary: return None
        reps = " + ".join(rep(n, S) for n in range(2, 7))
        e = of_previous(f"C1To5_Enr{S}_Prv", f"( C2To6_Enr{S}_Cur - ( {reps} ) ) / C1To5_Enr{S}_Prv * 100")
        return f"If( {e} > 100, 100, {e} )" if kind == "drop" else e
    def line(prefix, per_grade, total):
        cells = []
        for i, n in keys:
            for S, _ in SEXES:
                e = per_grade(i, n, S)
                if e is not None: cells.append((n, S, f"{prefix}{i}{S.lower()}", e))
        for S, _ in SEXES:
            e = total(S)
            if e is not None: cells.append(("tot", S, f"{prefix}1to5{S.lower()}", e))
        return cells
    out = [("Repetition Rate ", line("rr", rr, rr_tot))]
    if kind in ("prom", "drop"):
        out.append(("Promotion Rate ", line("pr", pr, pr_tot)))
    if kind == "drop":
        # 100 less the two rates of the same grade and sex, never below 0; 0 without pupils the
        # year before
        proms = {(g, S): name for g, S, name, _ in out[1][1]}
        drops = []
        for g, S, name, _ in out[0][1]:
            if (g, S) not in proms: continue
            den = f"C1To5_Enr{S}_Prv" if g == "tot" else enr(g, S, "Prv")
            d = f"100 - ( {name} + {proms[(g, S)]} )"
            drops.append((g, S, "dr" + name[2:], f"If( {den} = 0, 0, If( {d} < 0, 0, {d} ) )"))
        out.append(("Dropout Rate ", drops))
    return out


def schools(cur, prv, level, common, names, grp):
    """The FROM lines and conditions of the open schools of the year with their enrolment of the
    grades `cur` this year and `prv` the year before (`en`: C6B_Cur, C5G_Prv ...) and their
    repeaters of the year (`r`, a school without a repeaters row counting none); the views are
    read for the year arguments themselves."""
    per_year = ", ".join([f"SUM(CASE WHEN Ac_Year = :TYear THEN COALESCE(C{n}_Tot{S}, 0) ELSE 0 END) C{n}{S}_Cur"
                          for n in cur for S in ("B", "G")] +
                         [f"SUM(CASE WHEN Ac_Year = :PYear THEN COALESCE(C{n}_Tot{S}, 0) ELSE 0 END) C{n}{S}_Prv"
                          for n in prv for S in ("B", "G")])
    reps = ", ".join(f"SUM(C{n}_Rep_{S}) C{n}_Rep_{S}" for n in cur for S in ("B", "G"))
    frm = ["FROM KARVO_KeyVar k", kit.held_years(PREVIOUS, lambda y: PREVIOUS_HELD), kit.join("dst", "k.DistCd"),
           f"JOIN (SELECT SchCd, {per_year} FROM KARVO_V_TotEnrolment WHERE Ac_Year IN (:TYear, :PYear) GROUP BY SchCd) en"
           " ON en.SchCd = k.SchCd",
           f"LEFT JOIN (SELECT SchCd, {reps} FROM KARVO_V_TotRepeaters WHERE Ac_Year = :TYear GROUP BY SchCd) r"
           " ON r.SchCd = k.SchCd"]
    if level == "blk": frm.append(kit.join("blk", "k.BlkCd"))
    where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + kit.selection_filters("k", names, grp)
    if level == "blk": where.append("k.DistCd = :TDistCd")
    if common: where.append("k.SchCd IN (SELECT p.SchCd FROM KARVO_KeyVar p WHERE p.Ac_Year = :PYear)")
    return frm, where


def row_head(kind, primary, level, by_district):
    """The heading over the row labels (the cycle of grades VI-VII heads its districts' groups)."""
    if by_district: return "Districts"
    return ROW_HEAD["drop" if kind == "drop" and primary else "" if primary else "upr"][level]


def header_top(out, version, title, subtitle, common, level):
    """Starts the bands with the header's first lines: the version, t_tableno, the title and its
    subtitle, "(Common Schools)", t_caste, the state (and the district of a block list). Returns
    the line the state is on."""
    out += ["bands:", "  header:", obj(text=version, name="version_t", row=0), kit.table_no(),
            obj(text=title, name="title_t", align="center", row=1),
            obj(text=subtitle, name="subtitle_t", align="center", row=2)]
    r = 3
    if common:
        out.append(obj(text="(Common Schools)", name="common_t", align="center", row=r)); r += 1
    out.append(obj(text="Social Category/Caste : ", name="t_caste", row=r)); r += 1
    out += kit.state(r, "StateName")
    if level == "blk": out += [obj(text=kit.caption("dst"), row=r), obj(column="DistName", row=r)]
    return r


def layout(stem, kind, grades, read, name, parts, grp, args):
    common = parts[0] == "com"
    level = parts[1] if common else parts[0]
    primary = grades[0] == 1
    names = [a for a, _ in args]
    # the cycle of grades VI-VII counts its "_dst" member by district, each under its heading
    by_district = stem.endswith("uprvyk") and level == "dst"
    # the place columns, the grouping and the rows' label
    sel = [("UPPER(d.StatName)", "StateName")]
    if level in ("allblk", "blk") or by_district: sel.append(("UPPER(d.DistName)", "DistName"))
    if level == "blk": sel.append(("b.BlkName", "BlkName"))
    group = [e for e, _ in sel]
    sel += [(kit.CATEGORY_TEXT, "SchCat_Desc")] + ([] if grp else [(kit.MANAGEMENT_TEXT, "SchMgt_Desc")])
    # the counts of every grade read, and the stage's totals
    counts = []
    for n in read:
        for S in ("B", "G"):
            counts.append((f"SUM(COALESCE(en.C{n}{S}_Cur, 0))", enr(n, S, "Cur")))
        counts.append((f"SUM(COALESCE(en.C{n}B_Cur, 0) + COALESCE(en.C{n}G_Cur, 0))", enr(n, "T", "Cur")))
        for S in ("B", "G"):
            counts.append((kit.if_held(0, f"SUM(COALESCE(en.C{n}{S}_Prv, 0))"), enr(n, S, "Prv")))
        counts.append((kit.if_held(0, f"SUM(COALESCE(en.C{n}B_Prv, 0) + COALESCE(en.C{n}G_Prv, 0))"), enr(n, "T", "Prv")))
        for S in ("B", "G"):
            counts.append((f"SUM(COALESCE(r.C{n}_Rep_{S}, 0))", rep(n, S)))
        counts.append((f"SUM(COALESCE(r.C{n}_Rep_B, 0) + COALESCE(r.C{n}_Rep_G, 0))", rep(n, "T")))
    def total(cols):
        return " + ".join(cols)
    by = {c: e for e, c in counts}
    for when in ("Cur", "Prv"):
        for S, _ in SEXES:
            counts.append((total(by[enr(n, S, when)] for n in grades), f"C1To5_Enr{S}_{when}"))
    for S, _ in SEXES:
        counts.append((total(by[rep(n, S)] for n in grades), f"C1To5_Rep_{S}"))
    if primary:
        for S, _ in SEXES:
            counts.append((total(by[enr(n, S, "Cur")] for n in range(2, 7)), f"C2To6_Enr{S}_Cur"))
    sel += counts + [(kit.not_held(PREVIOUS), "not_held")]

    frm, where = schools(read, read, level, common, names, grp)
    out = ec.head(name, args)
    out += ec.sql_lines([f"{e} {c}" for e, c in sel], frm, where, group + kit.held_group(PREVIOUS))
    labels = {"StateName": "State", "DistName": "District", "BlkName": "Block", "SchCat_Desc": "Category",
              "SchMgt_Desc": "Management", "not_held": kit.NOT_HELD_LABEL}
    # a save heads each count with words: which enrolment or repeaters, of which grade and sex
    what = {"Cur": "Enrolment (Current Year)", "Prv": "Enrolment (Previous Year)", "Rep": "Repeaters (Current Year)"}
    sex = dict(SEXES)
    def grade_text(n): return "Grades I - V" if n == "1To5" else "Grades II - VI" if n == "2To6" else f"Grade {kit.roman(int(n))}"
    for c in [c for _, c in counts]:
        m = re.fullmatch(r"C(\w+?)_(?:Enr([BGT])_(Cur|Prv)|Rep_([BGT]))", c)
        n, S, when = m[1], m[2] or m[4], m[3] or "Rep"
        if n == "1To5" and not primary: n = "VI-VIII"
        labels[c] = f"{what[when]} " + ("Grades " + ("VI - VIII" if grades[-1] == 8 else "VI - VII") if n == "VI-VIII"
                                        else grade_text(n)) + f" {sex[S]}"
    # the rows' place column is headed on the page by the row heading
    unit = {"allblk": "DistName", "blk": "BlkName"}.get(level)
    if unit: labels[unit] = row_head(kind, primary, level, by_district)
    out.append("columns:")
    for _, c in sel:
        out.append(f"  - {{name: {c}, type: {'number' if c.startswith('C') and c[1].isdigit() else 'string'}"
                   + (f", label: {q(labels[c])}" if c in labels else "") + "}")
    lines = rates(kind, grades, read)
    out.append("computed:")
    for _, cells in lines:
        out += [f"  - {{name: {c}, expression: {q(e)}, format: \"0.00\"}}" for _, _, c, e in cells]

    # the table: a block of boys, girls and total per grade and the stage's total
    blocks = [(n, f"Grade {kit.spaced(kit.roman(n))}") for n in grades]
    blocks.append(("tot", f"Total Grade {kit.spaced(kit.roman(grades[0]))} - {kit.spaced(kit.roman(grades[-1]))}"))
    cell = lambda g, S: f"c_{g}_{S.lower()}"
    grid = (["unit"] if level != "dst" else []) + ["line", "yr"] + [cell(g, S) for g, _ in blocks for S, _ in SEXES]
    # one order of the rows on every backend: by the place's name (the state's one row by its own)
    sort = "BlkName A" if level == "blk" else "DistName A" if level == "allblk" or by_district else "StateName A"
    out.append("sort: " + q(sort))
    if by_district:
        out += ["groups:", "  - by: [DistName]", "    header:",
                "  " + obj(text=kit.caption("dst")), "  " + obj(column="DistName")]
    out.append("grid: [" + ", ".join(grid) + "]")
    version = "U-TAVO" if stem.endswith("uprvyk") or name == "dw_rpt_droprate2010upr_com_blk" else "KARVO 2010"
    r = header_top(out, version, TITLE[not primary], SUBTITLE[kind], common, level)
    out += kit.management(r, None if grp else "SchMgt_Desc", mark=grp); r += 1
    out += kit.category(r, "SchCat_Desc")
    out += kit.area(r, "[general]")
    out += [obj(text="Academic Year :", name="ac_year_t", row=r), obj(expression=" TYear ", name="year_c", row=r)]
    r += 1
    head = row_head(kind, primary, level, by_district)
    out.append(obj(text=head, row=r, rows=2, over=grid[0] if level != "dst" else ["line", "yr"]))
    if level != "dst": out.append(obj(text="", row=r, rows=2, over=["line", "yr"]))
    for g, text in blocks:
        out.append(obj(text=text, row=r, over=[cell(g, "B"), cell(g, "T")]))
        out += [obj(text=t, row=r + 1, over=cell(g, S)) for S, t in SEXES]
    out.append("  detail:")
    unit = {"allblk": "DistName", "blk": "BlkName"}.get(level)
    if unit: out.append(obj(column=unit, name="unit", row=0))
    figures = [("Enrolment :", " TYear ", "Cur"), ("Enrolment :", " PYear ", "Prv"), ("Repeaters:", " TYear ", "Rep")]
    # the first line's cells define the grid's columns (by their names), the others stand in them
    def at(i, name): return dict(name=name, row=i) if i == 0 else dict(row=i, over=name)
    for i, (text, year, when) in enumerate(figures):
        out += [obj(text=text, **at(i, "line")), obj(expression=year, **at(i, "yr"))]
        for g, _ in blocks:
            for S, _ in SEXES:
                if g == "tot":
                    c = f"C1To5_Rep_{S}" if when == "Rep" else f"C1To5_Enr{S}_{when}"
                else:
                    c = rep(g, S) if when == "Rep" else enr(g, S, when)
                out.append(obj(column=c, format="[general]", align="right", **at(i, cell(g, S))))
    for j, (text, cells) in enumerate(lines):
        i = len(figures) + j
        out.append(obj(text=text, row=i, over="line"))
        out += [obj(column=c, format="0.00", align="right", row=i, over=cell(g, S)) for g, S, c, _ in cells]
    out.append("  summary:")
    notes = [ln for k in NOTE_KINDS[kind] for ln in NOTES[k]]
    for i, texts in enumerate(notes):
        out += kit.note_cells(texts, i)
    out.append(kit.not_held_line(len(notes), NOT_HELD_LEFT))
    out += kit.footer()
    return "\n".join(out) + "\n"


# (stem, the lower grade of the year before, the higher grade of the year, title texts, version)
TRANSITIONS = [
    ("dw_rpt_transitionrate", 5, 6, "primary", "upper primary",
     "f r o m   P r i m a r y   ( G r a d e   V )   t o   U p p e r   P r i m a r y   L e v e l   ( G r a d e   V I )",
     "KARVO 2010"),
    ("dw_rpt_transitionrate8to9", 8, 9, "elementary", "secondary",
     "f r o m   E l e m e n t a r y   ( G r a d e   V I I I )   t o   S e c o n d a r y   ( G r a d e   I X )", "U-TAVO"),
]


def transition_notes(lower, upper, cls_lower, cls_upper):
    """The definition of the transition rate, how it is computed and its formula, under the table."""
    return [["Definition"],
            [f"The transition rate is the number of pupils of the final grade of {lower} who go on to the first grade of "
             f"{upper}, as a percentage of the enrolment of that final grade in the previous school year."],
            ["Method of calculation"],
            [f"Divide the new entrants of the first grade of {upper} by the enrolment of the final grade of {lower} "
             "in the previous year, and multiply by 100."],
            [f"Formula for calculating Transition Rate from {lower.title()} to {upper.title()}"],
            [f"Transition Rate [ {lower.title()} to {upper.title()} ] =",
             (f"( Enrolment in class {cls_upper} in current year - Number of Repeaters in class {cls_upper} in current year )",
              f"Enrolment in class {cls_lower} in previous year"), "* 100"]]


def transition_layout(t, name, parts, grp, args):
    stem, lo, hi, lower, upper, subtitle, version = t
    common = parts[0] == "com"
    level = parts[1] if common else parts[0]
    names = [a for a, _ in args]
    sel = [("UPPER(d.StatName)", "StateName"), ("d.DistName", "DistName")]
    if level == "blk": sel.append(("b.BlkName", "BlkName"))
    group = [e for e, _ in sel]
    sel += [(kit.CATEGORY_TEXT, "SchCat_Desc")] + ([] if grp else [(kit.MANAGEMENT_TEXT, "SchMgt_Desc")])
    # the result columns keep the grade V to VI names in the grade VIII to IX family
    counts = []
    for S in ("B", "G"): counts.append((f"SUM(COALESCE(en.C{hi}{S}_Cur, 0))", f"C6_Enr{S}_Cur"))
    counts.append((f"SUM(COALESCE(en.C{hi}B_Cur, 0) + COALESCE(en.C{hi}G_Cur, 0))", "C6_EnrT_Cur"))
    for S in ("B", "G"): counts.append((kit.if_held(0, f"SUM(COALESCE(en.C{lo}{S}_Prv, 0))"), f"C5_Enr{S}_Prv"))
    counts.append((kit.if_held(0, f"SUM(COALESCE(en.C{lo}B_Prv, 0) + COALESCE(en.C{lo}G_Prv, 0))"), "C5_EnrT_Prv"))
    for S in ("B", "G"): counts.append((f"SUM(COALESCE(r.C{hi}_Rep_{S}, 0))", f"C6_Rep_{S}"))
    counts.append((f"SUM(COALESCE(r.C{hi}_Rep_B, 0) + COALESCE(r.C{hi}_Rep_G, 0))", "C6_Rep_T"))
    sel += counts + [(kit.not_held(PREVIOUS), "not_held")]
    frm, where = schools([hi], [lo], level, common, names, grp)
    out = ec.head(name, args)
    out += ec.sql_lines([f"{e} {c}" for e, c in sel], frm, where, group + kit.held_group(PREVIOUS))
    sex = dict(SEXES)
    labels = {"StateName": "State", "DistName": "District", "BlkName": "Block", "SchCat_Desc": "Category",
              "SchMgt_Desc": "Management"}
    labels["BlkName" if level == "blk" else "DistName"] = "Blocks" if level == "blk" else "Districts"  # the row heading
    labels["not_held"] = kit.NOT_HELD_LABEL
    for _, c in counts:
        g, rest = c[1], c[3:]
        what = ("Repeaters (Current Year)" if rest.startswith("Rep") else
                "Enrolment (Current Year)" if rest.endswith("Cur") else "Enrolment (Previous Year)")
        labels[c] = f"{what} Grade {kit.roman(hi if g == '6' else lo)} {sex[rest[-1] if rest.startswith('Rep') else rest[3]]}"
    out.append("columns:")
    for _, c in sel:
        out.append(f"  - {{name: {c}, type: {'number' if c[0] == 'C' and c[1].isdigit() else 'string'}, label: {q(labels[c])}}}")
    # the rates per row, and in the totals line from the sums
    def rate(S, with_reps, f=lambda c: c):
        num = f"( {f(f'C6_Enr{S}_Cur')} - {f(f'C6_Rep_{S}')} )" if with_reps else f(f"C6_Enr{S}_Cur")
        return of_previous(f(f'C5_Enr{S}_Prv'), f"{num} / {f(f'C5_Enr{S}_Prv')} * 100")
    rates = [(f"tr_{k}_{S.lower()}", k, S) for k in ("with", "wo") for S, _ in SEXES]
    out.append("computed:")
    out += [f"  - {{name: {c}, expression: {q(rate(S, k == 'with'))}, format: \"0.00\"}}" for c, k, S in rates]
    out.append("sort: " + q("BlkName A" if level == "blk" else "DistName A"))
    figures = ([(f"C5_Enr{S}_Prv", f"c_ep_{S.lower()}") for S, _ in SEXES] + [(f"C6_Enr{S}_Cur", f"c_ec_{S.lower()}") for S, _ in SEXES]
               + [(f"C6_Rep_{S}", f"c_rc_{S.lower()}") for S, _ in SEXES])
    cells = figures + [(c, f"c_{k}_{S.lower()}") for c, k, S in rates]
    out.append("grid: [" + ", ".join(["unit"] + [cell for _, cell in cells]) + "]")
    r = header_top(out, version, "T r a n s i t i o n   R a t e", subtitle, common, level)
    out += [obj(text="Academic Year :", name="ac_year_t", row=r), obj(expression=" TYear ", name="year_c", row=r)]
    r += 1
    out += kit.category(r, "SchCat_Desc")
    out += kit.management(r, None if grp else "SchMgt_Desc", mark=grp)
    out += kit.area(r, "[general]"); r += 1
    out.append(obj(text="Blocks" if level == "blk" else "Districts", name="stat_t", row=r, rows=3, over="unit"))
    heads = [(f"Enrolment Grade {kit.roman(lo)}", "ep"), (f"Enrolment Grade {kit.roman(hi)}", "ec"),
             (f"Repeaters Grade {kit.roman(hi)}", "rc")]
    for text, k in heads:
        out.append(obj(text=text, row=r, over=[f"c_{k}_b", f"c_{k}_t"]))
        out.append(obj(expression=" PYear " if k == "ep" else " TYear ", align="center", row=r + 1,
                       over=[f"c_{k}_b", f"c_{k}_t"]))
        out += [obj(text=t, row=r + 2, over=f"c_{k}_{S.lower()}") for S, t in SEXES]
    out.append(obj(text=f"Transition Rate {kit.roman(lo)} to {kit.roman(hi)}", row=r,
                   over=["c_with_b", "c_wo_t"]))
    for k, text in (("with", "Using Repeaters"), ("wo", "without using Repeaters")):
        out.append(obj(text=text, row=r + 1, over=[f"c_{k}_b", f"c_{k}_t"]))
        out += [obj(text=t, row=r + 2, over=f"c_{k}_{S.lower()}") for S, t in SEXES]
    out.append("  detail:")
    out.append(obj(column="BlkName" if level == "blk" else "DistName", name="unit"))
    out += [obj(column=c, name=cell, format="0.00" if c.startswith("tr_") else "[general]", align="right") for c, cell in cells]
    out.append("  summary:")
    out.append(obj(text="All Blocks" if level == "blk" else "All Districts", row=0, over="unit"))
    out += [obj(expression=f"Sum( {c} )", format="[general]", align="right", row=0, over=cell) for c, cell in figures]
    out += [obj(expression=rate(S, k == "with", lambda c: f"Sum( {c} )"), format="0.00", align="right", row=0,
                over=f"c_{k}_{S.lower()}") for _, k, S in rates]
    notes = transition_notes(lower, upper, kit.roman(lo), kit.roman(hi))
    for i, texts in enumerate(notes, 1):
        out += kit.note_cells(texts, i)
    out.append(kit.not_held_line(len(notes) + 1, NOT_HELD_LEFT))
    out += kit.footer()
    return "\n".join(out) + "\n"


def main():
    renamed = {"prevyear": "PYear", "isdistcd": "TDistCd"}
    for stem, kind, grades, read in FAMILIES:
        for name, _, _, args in ec.leaves_of(stem, renamed):
            lname = name.lower()
            parts = lname[len(stem) + 1:].split("_")
            grp = parts[-1] == "g"
            if parts[0] not in ("com", "dst", "allblk", "blk"):
                continue  # another stem's member (uprvyk under upr)
            kit.write("viewmaker", lname, layout(stem, kind, grades, read, lname, parts, grp, args))
    for t in TRANSITIONS:
        for name, _, _, args in ec.leaves_of(t[0], renamed):
            lname = name.lower()
            parts = lname[len(t[0]) + 1:].split("_")
            if parts[0] not in ("com", "dst", "blk"):
                continue  # the grade VIII to IX family under the grade V to VI stem
            kit.write("viewmaker", lname, transition_layout(t, lname, parts, parts[-1] == "g", args))


if __name__ == "__main__":
    main()
