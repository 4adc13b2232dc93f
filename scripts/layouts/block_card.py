#!/usr/bin/env python3
# Writes the block report-card layout dw_rep_brc_july2011 and, with --district, the district card
# dw_rep_drc_july2011: the same card over the district rows (Levels 0) of DRC_05061. The build runs
# it (generate.py) twice, into the generated root's blockcard/ (build/layouts/blockcard/); nothing
# it writes is committed: edit this script and build.
#   block_card.py ROOT               (the block card, ROOT/blockcard/dw_rep_brc_july2011.yaml)
#   block_card.py --district ROOT    (the district card)
import os, re, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import leaves
import tabular as kit
from tabular import q
DISTRICT = "--district" in sys.argv[1:]
UNIT = "DISTRICT" if DISTRICT else "BLOCK"
CATS = [1, 2, 3, 4, 5]
used = []          # result columns, in order of first use
computed = []      # (name, expression, format)
objs = []          # detail objects
sections = []      # (name, title, side, widths)
rows = {}          # next line of each section
# The halves of the card are one left and one right section; their tables are parts of them,
# each under a title line of its own.
HALVES = {"perf": "left", "groups": "left", "indic": "left",
          "enrol": "right", "rates": "right", "ger": "right", "flow": "right", "disab": "right"}
HALF_COLS = {"left": 7, "right": 6}
current = [None]
labels = {}        # result column -> the heading a save gives it

def text(t):
    # a printed caption as one line of words: no line breaks, footnote stars or doubled ampersands
    return " ".join(t.replace("\r", " ").replace("*", "").replace("&&", "&").split())

def named(c, *words):
    # A column's label: the card's words for the figure, its line's caption first and then the
    # headings it stands under. The first table that shows a column names it.
    c = c.lower()
    labels.setdefault(c, " ".join(text(w) for w in words if text(w)))

def col(c):
    c = c.lower()
    if c not in used: used.append(c)
    return c

def Z(c):
    c = col(c)
    return f"If(IsNull({c}), 0, {c})"

def field(name, expr, fmt=None):
    assert name not in [n for n, _, _ in computed], name
    computed.append((name, expr, fmt))
    return name

def guard(e):
    return f"If(IsNull({e}), 0, {e})"

def obj(section, r, **kw):
    order = ["text", "column", "expression", "name", "format", "color", "visible", "font", "align", "span"]
    parts = []
    for k in order:
        if k in kw and kw[k] is not None:
            v = kw[k]
            parts.append(f"{k}: {v}" if isinstance(v, int) else f"{k}: {q(v)}")
    parts += [f"section: {HALVES.get(section, section)}", f"row: {r}"]
    objs.append("    - {" + ", ".join(parts) + "}")

BOLD = "bold"
def head(sec, r, t, span=1):
    obj(sec, r, text=t, font=BOLD, align="center", span=span if span > 1 else None)

def label(sec, r, t, span=1):
    obj(sec, r, text=t, span=span if span > 1 else None)

def value(sec, r, name, expr, fmt="#,##0", visible=None, color=None):
    obj(sec, r, expression=expr, name=name, format=fmt, visible=visible, color=color, align="right")

def newrow():
    sec = HALVES.get(current[0], current[0])
    rows[sec] = rows.get(sec, -1) + 1
    return rows[sec]

def section(name, title="", side="full", widths=None):
    current[0] = name
    half = HALVES.get(name)
    if half is None:
        sections.append((name, title, side, widths))
        return
    if half not in [n for n, _, _, _ in sections]:
        sections.append((half, title, half, widths))
    elif title:
        obj(name, newrow(), text=title, font=BOLD, span=HALF_COLS[half])

KEY_LABELS = {1: "Primary only", 2: "Primary with Upper Primary", 3: "Primary with Upper Primary & Sec/Higher Sec.",
              4: "Upper Primary only", 5: "Upper Primary with Sec./Higher Secondary", 9: "No response in school category"}
IND_LABELS = ["P. only", "P + UP", "P+sec/hs", "U.P. only", "UP+Sec"]

# ---------------------------------------------------------------- intermediate fields
for c in CATS + [9]:
    field(f"schg{c}", Z(f"schgovt{c}")); field(f"schp{c}", Z(f"schpvt{c}"))
    field(f"enrg{c}", Z(f"enr_govt{c}")); field(f"enrp{c}", Z(f"enr_pvt{c}"))
    field(f"tchg{c}", Z(f"tch_govt{c}")); field(f"tchp{c}", Z(f"tch_pvt{c}"))
for n in range(1, 9):
    field(f"enrc{n}", Z(f"enr_cy_c{n}"))
    field(f"enrpyc{n}", Z(f"enr_py1_c{n}"))
    for k in (2, 3, 4): field(f"enrpy{k}c{n}", Z(f"enr_py{k}_c{n}"))
for c in CATS:
    field(f"cls{c}", Z(f"tot_cls{c}"))
    field(f"t_m{c}", Z(f"tch_m{c}")); field(f"t_f{c}", Z(f"tch_f{c}"))
    # the regular teachers whose sex is not recorded are read as Z(tch_nr<c>): the field would
    # share the column's name
    field(f"tch_pm{c}", Z(f"tch_m_p{c}")); field(f"tch_pf{c}", Z(f"tch_f_p{c}")); field(f"tch_pnr{c}", Z(f"tch_nr_p{c}"))
    field(f"tch{c}", f"t_m{c} + t_f{c} + {Z(f'tch_nr{c}')} + tch_pm{c} + tch_pf{c} + tch_pnr{c}")
    field(f"schools{c}", f"schg{c} + schp{c}")
    field(f"enrol{c}", f"enrg{c} + enrp{c}")
field("pr_enr", " + ".join(Z(f"enr_cy_c{n}") for n in range(1, 6)))
field("upr_enr", " + ".join(Z(f"enr_cy_c{n}") for n in range(6, 9)))

# ---------------------------------------------------------------- title and identification
named("statecd", "State code"); named("ac_year", "Academic year")
named("distcd", "District code" if DISTRICT else "Block code")  # the code of the card's unit
named("statename", "State"); named("distname", "District"); named("blkname", "Block")
named("primarycycle", "Primary cycle"); named("uprimarycycle", "U. primary cycle")
section("title")
r = newrow()
obj("title", r, expression=f"'{UNIT} ELEMENTARY EDUCATION REPORT CARD : ' + TYear", name="title_c", font="Arial 10 bold", align="center")

section("ident", widths=[3, 5, 2, 5, 2, 5])
r = newrow()
label("ident", r, "State"); obj("ident", r, column=col("statename"), font=BOLD)
label("ident", r, "District"); obj("ident", r, column=col("distname"), font=BOLD)
if DISTRICT:
    label("ident", r, ""); label("ident", r, "")
else:
    label("ident", r, "Block"); obj("ident", r, column=col("blkname"), font=BOLD)
field("p_cy", f"If({col('primarycycle')} = 4, '1-4', '1-5')")
field("up_cycle", f"If({col('uprimarycycle')} = 8, If(primarycycle = 5, '6-8', '5-8'), If(primarycycle = 5, '6-7', '5-7'))")
r = newrow()
label("ident", r, "Primary cycle"); obj("ident", r, expression="p_cy", name="p_cy_c")
label("ident", r, "U. primary cycle"); obj("ident", r, expression="up_cycle", name="up_cycle_c")

section("reported", " Data reported from", widths=[3, 2, 3, 2, 3, 2] + ([3, 2] if DISTRICT else []))
r = newrow()
for t, c in ((("Number of Blocks", "blocks"),) if DISTRICT else ()) + (("Number of Clusters", "clusters"), ("Number of villages", "villages"), ("Number of schools", "totschools")):
    label("reported", r, t); value("reported", r, f"{c}_c", Z(c)); named(c, t)

section("basic", " Basic Data, 2001", widths=[4, 2, 4, 2])
named("totpopulation", "Total population"); named("p_06_pop", "0 - 6 population")
basic = [("Total population (in 000's)", "bd_totpop", f"{Z('totpopulation')} / 1000", "0"),
         ("% 0 - 6 population", "bd_pop06", guard(f"{col('p_06_pop')} / {col('totpopulation')} * 100"), "0.0"),
         ("% Urban population ", "bd_urban", Z("p_urb_pop"), "0.0"),
         ("Sex ratio", "bd_sexratio", Z("sexratio"), "0"),
         ("Sex ratio 0-6", "bd_sexratio06", Z("sexratio_06"), "0"),
         ("Decadal growth rate", "bd_growth", Z("growthrate"), "0.0"),
         ("% SC population", "bd_sc", Z("p_sc_pop"), "0.0"),
         ("% ST population", "bd_st", Z("p_st_pop"), "0.0"),
         ("Overall literacy", "bd_lit", Z("overall_lit"), "0.0"),
         ("Female literacy", "bd_femlit", Z("female_lit"), "0.0")]
for i, (t, n, e, f) in enumerate(basic):
    if i % 2 == 0: r = newrow()
    field(n, e)
    for c in re.findall(r"IsNull\((\w+)\)", e): named(c, t)
    label("basic", r, t)
    # a value of 0 is not available: "na" stands in its place
    value("basic", r, f"{n}_c", f"If({n} = 0, 'na', String({n}, '{f}'))", fmt=None)

KEY_HEADS = ("Total schools*", "Rural schools*", "Total enrolment*", "Rural enrolment*", "Teachers*")
section("keydata", "Key data: Elementary Education", widths=[6] + [2] * 10)
r = newrow()
head("keydata", r, "School category")
for t in KEY_HEADS: head("keydata", r, t, 2)
r = newrow()
head("keydata", r, "")
for _ in range(5): head("keydata", r, "Govt."); head("keydata", r, "Private")
for c in CATS + [9]:
    for h, stems in zip(KEY_HEADS, (("schgovt", "schpvt"), ("sch_r_govt", "sch_r_pvt"), ("enr_govt", "enr_pvt"),
                                    ("enr_r_govt", "enr_r_pvt"), ("tch_govt", "tch_pvt"))):
        named(f"{stems[0]}{c}", KEY_LABELS[c], h, "Govt."); named(f"{stems[1]}{c}", KEY_LABELS[c], h, "Private")
    r = newrow()
    label("keydata", r, KEY_LABELS[c])
    value("keydata", r, f"kd_schg{c}", f"schg{c}"); value("keydata", r, f"kd_schp{c}", f"schp{c}")
    value("keydata", r, f"kd_schrg{c}", Z(f"sch_r_govt{c}")); value("keydata", r, f"kd_schrp{c}", Z(f"sch_r_pvt{c}"))
    value("keydata", r, f"kd_enrg{c}", f"enrg{c}"); value("keydata", r, f"kd_enrp{c}", f"enrp{c}")
    value("keydata", r, f"kd_enrrg{c}", Z(f"enr_r_govt{c}")); value("keydata", r, f"kd_enrrp{c}", Z(f"enr_r_pvt{c}"))
    value("keydata", r, f"kd_tchg{c}", f"tchg{c}"); value("keydata", r, f"kd_tchp{c}", f"tchp{c}")

# ---------------------------------------------------------------- left half
def category_heads(sec):
    r = newrow()
    head(sec, r, "", 2); head(sec, r, "School category", 5)
    r = newrow()
    head(sec, r, "", 2)
    for t in IND_LABELS: head(sec, r, t)

section("perf", " Performance indicators", "left", [7, 2, 2, 2, 2, 2, 2])
category_heads("perf")
perf = [("% Single-classroom schools", "pi_cls1", "cls1_school", "schools"),
        ("% Single-teacher schools", "pi_tch1", "tch1_school", "schools"),
        ("% Schools with SCR > 60", "pi_scr60", "scr60_sch", "schools"),
        ("% Schools with pre-primary sections", "pi_pp", "pp_sch", "schools"),
        ("% Schools with common toilets", "pi_ctoilet", "ctoilet_sch", "schools"),
        ("% Schools with girls toilets", "pi_gtoilet", "gtoilet_sch", "schools"),
        ("% Schools with drinking water facility", "pi_water", "water_sch", "schools"),
        ("% Schools with blackboard", "pi_bb", "bb_sch", "schools"),
        ("% Enrolment in Govt. schools", "pi_enrg", None, "enrol"),
        ("% Enrolment in single-teacher schools", "pi_enrstch", "enr_stch_sch", "enrol"),
        ("% No female teacher schools (tch>=2)", "pi_nofem", "no_fem_sch", "schools"),
        ("% Govt. schools with kitchen-shed", "pi_kitshed", "KitShed", "schg"),
        ("% Govt. schools opened since 2003", "pi_since2003", "Sch_Since_2003_", "schg")]
for t, n, stem, den in perf:
    r = newrow()
    label("perf", r, t, 2)
    for c in CATS:
        if stem: named(f"{stem}{c}", IND_LABELS[c - 1], t.lstrip("% "))
        num = f"enrg{c}" if stem is None else Z(f"{stem}{c}")
        value("perf", r, f"{n}_{c}", guard(f"{num} / {den}{c} * 100"), "0.0")

section("groups")
r = newrow()
obj("groups", r, text=" SC, ST && OBC Enrolment", font=BOLD, span=3)
obj("groups", r, text="Muslim Enrolment", font=BOLD, span=4)
r = newrow()
for t, sp in (("", 1), ("Primary", 1), ("Upper", 1), ("", 2), ("Primary", 1), ("U.Primary", 1)): head("groups", r, t, sp)
r = newrow()
for t, sp in (("", 1), ("", 1), ("primary", 1), ("", 2), ("", 1), ("", 1)): head("groups", r, t, sp)

def two_formats(e):
    # shares of 1 % and more with one decimal, smaller ones with three; blank without enrolment
    return f"If({e} >= 1, String({e}, '0.0'), String({e}, '0.000'))"

groups = [("% SC enrolment", "sc", ("sc_enrp_cy", "pr_enr"), ("sc_enrup_cy", "upr_enr"), False),
          ("% SC girls to SC enrolment", "scg", ("scg_enrp_cy", "sc_enrp_cy"), ("scg_enrup_cy", "sc_enrup_cy"), True),
          ("% ST enrolment", "st", ("st_enrp_cy", "pr_enr"), ("st_enrup_cy", "upr_enr"), False),
          ("% ST girls to ST enrolment", "stg", ("stg_enrp_cy", "st_enrp_cy"), ("stg_enrup_cy", "st_enrup_cy"), True),
          ("% OBC enrolment", "obc", ("obc_p", "pr_enr"), ("obc_up", "upr_enr"), False),
          ("% OBC girls to OBC enr.", "obcg", ("obc_g_p", "obc_p"), ("obc_g_up", "obc_up"), True)]
muslim = [("% Muslim\rEnrolment", "mus", ("muslim_p", "pr_enr"), ("muslim_up", "upr_enr"), False),
          ("% Muslim girls to\rMuslim Enrolment", "musg", ("muslim_g_p", "muslim_p"), ("muslim_g_up", "muslim_up"), True)]

def share_cells(sec, r, t, n, p, up, guarded):
    for stage, (num, den) in (("p", p), ("up", up)):
        named(num, text(t).lstrip("% "), "Primary" if stage == "p" else "Upper primary")
        d = den if den in ("pr_enr", "upr_enr") else col(den)
        e = f"{Z(num)} / {d} * 100"
        if guarded:
            value(sec, r, f"{n}_{stage}", guard(e), "0.0")
        else:
            f = field(f"{n}_{stage}_share", e)
            value(sec, r, f"{n}_{stage}", two_formats(f), None)

for i, (t, n, p, up, g) in enumerate(groups):
    r = newrow()
    label("groups", r, t); share_cells("groups", r, t, n, p, up, g)
    if i < len(muslim):
        mt, mn, mp, mup, mg = muslim[i]
        label("groups", r, mt, 2); share_cells("groups", r, mt, mn, mp, mup, mg)

section("indic", "Indicators")
category_heads("indic")
indic = [("% Girls", "in_girls", lambda c: guard(f"{Z(f'pc_girls{c}')} / enrol{c} * 100"), "0.0"),
         ("Pupil-teacher ratio (PTR)", "in_ptr", lambda c: guard(f"enrol{c} / (tchg{c} + tchp{c})"), "0"),
         ("Student-classroom ratio (SCR)", "in_scr", lambda c: guard(f"enrol{c} / cls{c}"), "0"),
         ("% Schools with <= 50 students", "in_50enr", lambda c: guard(f"{Z(f'sch_50enr{c}')} / schools{c} * 100"), "0.0"),
         ("% Schools with PTR > 100", "in_100ptr", lambda c: guard(f"{Z(f'sch_100ptr{c}')} / schools{c} * 100"), "0.0"),
         ("% Female teachers", "in_female",
          lambda c: guard(f"If(IsNull({col(f'tch_f{c}')}), 0, tch_f{c} + tch_pf{c}) / tch{c} * 100"), "0.0"),
         ("% Schools established since 1995", "in_1995", lambda c: guard(f"{Z(f'sch_1995estd{c}')} / schools{c} * 100"), "0.0")]
for t, n, e, f in indic:
    r = newrow()
    label("indic", r, t, 2)
    for c in CATS:
        for stem in set(re.findall(r"IsNull\(([a-z_0-9]+?)%d\)" % c, e(c))) - {"tch_f"}: named(f"{stem}{c}", IND_LABELS[c - 1], t.lstrip("% "))
        value("indic", r, f"{n}_{c}", e(c), f)

# ---------------------------------------------------------------- right half
section("enrol", "Enrolment*", "right", [3, 2, 2, 2, 2, 2])
r = newrow()
head("enrol", r, "Grade")
year = "Long(Left(TYear, 4))"
for k in (4, 3, 2, 1):
    obj("enrol", r, expression=f"String({year} - {k}) + '-' + Right(String({year} - {k - 1}), 2)", name=f"year_{k}",
        font=BOLD, align="center")
obj("enrol", r, expression="TYear", name="year_0", font=BOLD, align="center")
GREY = "If(uprimarycycle = 7, RGB(205, 201, 201), RGB(0, 0, 0))"
YEARS = {0: "this year", 1: "1 year before", 2: "2 years before", 3: "3 years before", 4: "4 years before"}
for n in range(1, 9):
    for k, stem in ((0, "enr_cy_c"), (1, "enr_py1_c"), (2, "enr_py2_c"), (3, "enr_py3_c"), (4, "enr_py4_c")):
        named(f"{stem}{n}", "Enrolment Grade", kit.roman(n), YEARS[k])
    r = newrow()
    label("enrol", r, kit.roman(n))
    for k, f in ((4, f"enrpy4c{n}"), (3, f"enrpy3c{n}"), (2, f"enrpy2c{n}"), (1, f"enrpyc{n}"), (0, f"enrc{n}")):
        grey = n == 8 and k in (4, 0)
        value("enrol", r, f"en_{k}_c{n}", f, visible=f"{f} <> 0", color=GREY if grey else None)
def stage_totals(prefix, raw, zfield):
    # per year column: the stems of the class columns and of the class fields
    pr = f"If(primarycycle = 4, {' + '.join(zfield(n) for n in range(1, 5))}, {' + '.join(zfield(n) for n in range(1, 6))})"
    up = (f"If(uprimarycycle = 8, If(primarycycle = 5, {' + '.join(raw(n) for n in (6, 7, 8))}, "
          f"{' + '.join(raw(n) for n in (5, 6, 7, 8))}), If(primarycycle = 5, {' + '.join(raw(n) for n in (6, 7))}, "
          f"{' + '.join(raw(n) for n in (5, 6, 7))}))")
    return pr, up
tot = {}
for k, rawstem, fstem in ((4, "enr_py4_c", "enrpy4c"), (3, "enr_py3_c", "enrpy3c"), (2, "enr_py2_c", "enrpy2c"),
                          (1, "enr_py1_c", "enrpyc"), (0, "enr_cy_c", "enrc")):
    pr, up = stage_totals(k, lambda n, s=rawstem: col(f"{s}{n}"), lambda n, s=fstem: f"{s}{n}")
    prn = field("enr_p_0506" if k == 0 else f"enr_p_py{k}", pr)
    upn = field("enr_up_0506" if k == 0 else f"enr_up_py{k}", up)
    tot[k] = (prn, upn)
for t, i in (("Total Pr.", 0), ("Total U.P", 1)):
    r = newrow()
    label("enrol", r, t)
    for k in (4, 3, 2, 1, 0):
        f = tot[k][i]
        value("enrol", r, f"en_{k}_{'pr' if i == 0 else 'up'}", f, visible=None if k == 0 else f"{f} <> 0")

section("rates")
field("trans", f"If(primarycycle = 4, (enrc5 - {col('rep_c5')}) / enrpyc4 * 100, (enrc6 - {col('rep_c6')}) / enrpyc5 * 100)")
field("retention_raw", f"If(primarycycle = 4, (enrc4 - {col('rep_c4')}) / enrpy3c1 * 100, (enrc5 - rep_c5) / enrpy4c1 * 100)")
field("retention", "If(retention_raw > 100, 100, retention_raw)")
field("girls_p", " + ".join(Z(f"enr_g_c{n}") for n in range(1, 6)))
field("gpi", f"girls_p / (({' + '.join(f'enrc{n}' for n in range(1, 6))}) - girls_p)")
r = newrow()
label("rates", r, "Transition rate (Primary to Upper Primay)", 5); value("rates", r, "trans_c", "trans", "0.0", visible="Not (trans > 100)")
r = newrow()
label("rates", r, "Retention rate \r(Primary level)", 5); value("rates", r, "retention_c", "retention", "0.0")
r = newrow()
label("rates", r, "Gender Parity Index\rPrimary level", 5); value("rates", r, "gpi_c", "gpi", "0.00")

section("ger", "GER / NER")
field("gerp", f"enr_p_0506 / {col('pop_ger_p')} * 100")
field("gerup", f"enr_up_0506 / {col('pop_ger_up')} * 100")
field("nerp", f"If({col('nerp_cy')} > 100, 100, nerp_cy)")
field("nerup", f"If({col('nerup_cy')} > 100, 100, nerup_cy)")
for t, n, f, vis in (("Gross Enrolment Ratio (Primary)", "gerp", "0.00", None),
                     ("Gross Enrolment Ratio (U. Primary)", "gerup", "0.0", None),
                     ("Net Enrolment Ratio (Primary)", "nerp", "0.0", "Not (nerp = 0) And Not (gerp > 175)"),
                     ("Net Enrolment Ratio (U. Primary)", "nerup", "0.0", "Not (nerup = 0) And Not (gerup > 175)")):
    named(f"{n}_cy" if n.startswith("ner") else f"pop_ger_{n[3:]}", t if n.startswith("ner") else
          t.replace("Gross Enrolment Ratio", "Population for the Gross Enrolment Ratio"))
    r = newrow()
    label("ger", r, t, 5); value("ger", r, f"{n}_c", n, f, visible=vis)

section("flow", "Flow rates")
r = newrow()
for t in ("Grade", "R.R.", "D.O.R.", "P.R."): head("flow", r, t)
def flow_row(lbl, key, rr, pr):
    if key.isdigit() and len(key) == 1: named(f"rep_c{key}", "Flow rates Grade", lbl, "Repeaters")
    r = newrow()
    label("flow", r, lbl)
    rrn = field(f"fr_rr{key}", guard(rr))
    value("flow", r, f"rr_{key}", rrn, "0.0", visible=f"{rrn} <> 0")
    if pr is None:
        obj("flow", r, text="#", name=f"dor_{key}", align="right")
        obj("flow", r, text="#", name=f"pr_{key}", align="right")
        return
    prn = field(f"fr_pr{key}", guard(pr))
    dorn = field(f"fr_dor{key}", f"100 - ({guard(rrn)} + {guard(prn)})")
    value("flow", r, f"dor_{key}", dorn, "0.0", visible=f"If(IsNull({prn}), 1, Not ({dorn} < 0 Or {prn} = 0))")
    value("flow", r, f"pr_{key}", prn, "0.0", visible=f"Not ({prn} = 0) And Not ({dorn} < 0)")
for n in range(1, 6):
    flow_row(kit.roman(n), str(n), f"{col(f'rep_c{n}')} / enrpyc{n} * 100",
             f"(enrc{n + 1} - {col(f'rep_c{n + 1}')}) / enrpyc{n} * 100")
den15 = "(" + " + ".join(f"enrpyc{n}" for n in range(1, 6)) + ")"
flow_row("I - V", "15", "(" + " + ".join(f"rep_c{n}" for n in range(1, 6)) + f") / {den15} * 100",
         "((" + " + ".join(f"enrc{n}" for n in range(2, 7)) + ") - (" + " + ".join(f"rep_c{n}" for n in range(2, 7)) +
         f")) / {den15} * 100")
for n in (6, 7):
    flow_row(kit.roman(n), str(n), f"{col(f'rep_c{n}')} / enrpyc{n} * 100",
             f"(enrc{n + 1} - {col(f'rep_c{n + 1}')}) / enrpyc{n} * 100")
flow_row("VIII", "8", f"{col('rep_c8')} / enrpyc8 * 100", None)

section("disab", "Enrolment ")
r = newrow()
head("disab", r, "Grade"); head("disab", r, "All"); head("disab", r, "With disability", 2)
r = newrow()
head("disab", r, ""); head("disab", r, "Girls"); head("disab", r, "Boys"); head("disab", r, "Girls")
for n in range(1, 9):
    named(f"enr_g_c{n}", "Enrolment Grade", kit.roman(n), "All Girls")
    named(f"enr_dis_b_c{n}", "Enrolment Grade", kit.roman(n), "With disability Boys")
    named(f"enr_dis_g_c{n}", "Enrolment Grade", kit.roman(n), "With disability Girls")
    r = newrow()
    label("disab", r, kit.roman(n))
    value("disab", r, f"dg_c{n}", Z(f"enr_g_c{n}")); value("disab", r, f"db_c{n}", Z(f"enr_dis_b_c{n}"))
    value("disab", r, f"ddg_c{n}", Z(f"enr_dis_g_c{n}"))
r = newrow()
label("disab", r, "Total")
for n, stem in (("dg_tot", "enr_g_c"), ("db_tot", "enr_dis_b_c"), ("ddg_tot", "enr_dis_g_c")):
    value("disab", r, n, " + ".join(Z(f"{stem}{k}") for k in range(1, 9)))

# ---------------------------------------------------------------- full width again
section("rooms", "Classrooms/Other rooms", widths=[6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2])
r = newrow()
for t in ("School category", "Classrooms", "% Good\rcondition", "% Minor\rrepairs", "% Major\rrepairs", "Other\rrooms"):
    head("rooms", r, t)
head("rooms", r, "No. of schools by type of building*", 6)
r = newrow()
for t in ("", "Total\rclassrooms", "", "", "", "", "Pucca", "Partially\rPucca", "Kuchcha", "Tent", "Multiple\rType",
          "No\rBuilding"):
    head("rooms", r, t)
ROOM_LABELS = ["Primary only", "Primary with Upper Primary", "Primary with U.P. & Sec/Hr. Sec.", "Upper Primary only",
               "Upper Primary with Sec./H. Sec"]
BUILDINGS = ("Pucca", "Partially\rPucca", "Kuchcha", "Tent", "Multiple\rType", "No\rBuilding")
for c in CATS:
    room = ROOM_LABELS[c - 1]
    named(f"tot_cls{c}", room, "Total classrooms")
    for h, s in (("Good condition", "cls_good"), ("Minor repairs", "cls_minor"), ("Major repairs", "cls_major"),
                 ("Other rooms", "cls_other")):
        named(f"{s}{c}", room, "Classrooms" if s != "cls_other" else "", h)
    for h, s in zip(BUILDINGS, ("bld_p", "bld_pp", "bld_kuccha", "bld_tent", "bld_multi", "bld_none")):
        named(f"{s}{c}", room, "Schools by type of building", h)
    r = newrow()
    label("rooms", r, ROOM_LABELS[c - 1])
    value("rooms", r, f"cr_tot{c}", f"cls{c}")
    rooms = f"({Z(f'cls_good{c}')} + {Z(f'cls_minor{c}')} + {Z(f'cls_major{c}')})"
    for n, s in (("good", "cls_good"), ("minor", "cls_minor"), ("major", "cls_major")):
        value("rooms", r, f"cr_{n}{c}", guard(f"{Z(f'{s}{c}')} / {rooms} * 100"), "0.0")
    value("rooms", r, f"cr_other{c}", Z(f"cls_other{c}"))
    for s in ("bld_p", "bld_pp", "bld_kuccha", "bld_tent", "bld_multi", "bld_none"):
        value("rooms", r, f"{s}_{c}", Z(f"{s}{c}"))

section("qual", "", widths=[6, 2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 2, 2])
r = newrow()
head("qual", r, "Position of teachers by educational qualification (Other than Contractual-teachers)", 9)
head("qual", r, ""); head("qual", r, "Examination results \r(Previous academic year)", 3)
r = newrow()
for t in ("School category", "Below\rSecondary", "Secondary", "Higher\rSecondary", "Graduate", "Post\rGraduate",
          "M. Phil.", "Others", "No\rresponse", "", "Terminal\rgrade", "%\rPassed", "% Passed\rwith >60%"):
    head("qual", r, t)
QUAL_HEADS = ["Below\rSecondary", "Secondary", "Higher\rSecondary", "Graduate", "Post\rGraduate", "M. Phil.",
              "Others", "No\rresponse"]
QUAL = ["tch_bs", "tch_s", "tch_hs", "tch_grad", "tch_pgrad", "tch_mph", "tch_oth", "tch_eduqual_nr"]
QUAL_LABELS = ["Primary only", "Primary with Upper Primary", "Primary with U. P. & Sec/ Hr. Sec.", "Upper Primary only",
               "Upper Primary with Sec./Higher Secondary", "Contractual-teachers"]
EXAM = [("V boys", "b5"), ("V girls", "g5"), ("VIII boys", "b8"), ("VIII girls", "g8")]
for i, lbl in enumerate(QUAL_LABELS):
    r = newrow()
    suffix = str(i + 1) if i < 5 else "_p"
    label("qual", r, lbl)
    for s, h in zip(QUAL, QUAL_HEADS): named(f"{s}{suffix}", lbl, "Teachers by qualification", h)
    for s in QUAL: value("qual", r, f"q_{s}{suffix}", Z(f"{s}{suffix}"))
    if i < 4:
        label("qual", r, "")
        t, k = EXAM[i]
        named(f"pass_{k}", "Examination results", t, "% Passed"); named(f"pass_60_{k}", "Examination results", t, "% Passed with >60%")
        label("qual", r, t)
        pv = field(f"ex_pass_{k}", f"If({Z(f'pass_{k}')} > 100, 100, {Z(f'pass_{k}')})")
        p6 = field(f"ex_pass60_{k}", Z(f"pass_60_{k}"))
        value("qual", r, f"pass_{k}_c", pv, "0.0", visible=f"{pv} <> 0")
        value("qual", r, f"pass60_{k}_c", p6, "0.0", visible=f"{p6} <> 0")

section("gender", "Gender && caste distribution of teachers*", widths=[6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2])
r = newrow()
for t, s in (("School category", 1), ("Avg. No.\rof Tchs.", 1), ("Total", 1), ("Regular teachers", 3),
             ("Contractual-teachers", 3), ("SC teachers", 2), ("ST teachers", 2),
             ("%Teachers recvd.\rIn-service training", 2)):
    head("gender", r, t, s)
r = newrow()
for t in ["", "", ""] + ["Male", "Female", "No res"] * 2 + ["Male", "Female"] * 3:
    head("gender", r, t)
GENDER_LABELS = ["Primary only", "Primary with Upper Prim.", "Prim.with U.P.Sec/Hr.Sec", "Upper Primary only",
                 "U. Primary with Sec./Hr.S"]
for c in CATS:
    g = GENDER_LABELS[c - 1]
    for s, h in (("tch_m", "Regular teachers Male"), ("tch_f", "Regular teachers Female"), ("tch_nr", "Regular teachers No res"),
                 ("tch_m_p", "Contractual-teachers Male"), ("tch_f_p", "Contractual-teachers Female"),
                 ("tch_nr_p", "Contractual-teachers No res"), ("tch_sc_m", "SC teachers Male"), ("tch_sc_f", "SC teachers Female"),
                 ("tch_st_m", "ST teachers Male"), ("tch_st_f", "ST teachers Female"),
                 ("trn_tch_m", "Teachers recvd. In-service training Male"), ("trn_tch_f", "Teachers recvd. In-service training Female")):
        named(f"{s}{c}", g, h)
    r = newrow()
    label("gender", r, GENDER_LABELS[c - 1])
    value("gender", r, f"g_avg{c}", guard(f"tch{c} / (schg{c} + schp{c})"), "0.0")
    value("gender", r, f"g_tot{c}", f"tch{c}", "0")
    for n, e in (("g_m", f"t_m{c}"), ("g_f", f"t_f{c}"), ("g_nr", Z(f"tch_nr{c}")), ("g_pm", f"tch_pm{c}"),
                 ("g_pf", f"tch_pf{c}"), ("g_pnr", f"tch_pnr{c}"), ("g_scm", Z(f"tch_sc_m{c}")),
                 ("g_scf", Z(f"tch_sc_f{c}")), ("g_stm", Z(f"tch_st_m{c}")), ("g_stf", Z(f"tch_st_f{c}"))):
        value("gender", r, f"{n}{c}", e, "0")
    value("gender", r, f"g_trnm{c}", guard(f"{Z(f'trn_tch_m{c}')} / (t_m{c} + tch_pm{c}) * 100"), "0.0")
    value("gender", r, f"g_trnf{c}", guard(f"{Z(f'trn_tch_f{c}')} / (t_f{c} + tch_pf{c}) * 100"), "0.0")

# The media of the census's code table (kit.codes), four of them as the card spells them.
MEDIA = {**dict(kit.codes("medium")), 7: "Konkani", 28: "limbo", 98: "Un-Specified", 99: "Others"}
def medium_name(c):
    e = "''"
    for code in sorted(MEDIA, reverse=True):
        e = f"If({c} = {code}, '{MEDIA[code]}', {e})"
    return e

section("bottom", "", widths=[3, 2, 2, 2, 2, 2, 1, 2, 2, 1, 2, 2, 1, 3, 2, 2, 2, 2])
named("grossness_p", "Total Grossness Primary"); named("grossness_up", "Total Grossness Upper Primary")
for k in range(1, 6):
    named(f"enr_med{k}", "Medium of instruction", str(k), "Code")
    for c in CATS: named(f"enr_med{k}_{c}", IND_LABELS[c - 1], "Enrolment by medium of instruction", str(k))
    total = " + ".join(Z(f"enr_med{k}_{c}") for c in CATS)
    field(f"med{k}", f"If({total} = 0, '', {medium_name(col(f'enr_med{k}'))})")
field("gross_pr", f"100 - {Z('grossness_p')} / ({' + '.join(col(f'enr_cy_c{n}') for n in range(1, 6))}) * 100")
field("gross_upr", f"100 - {Z('grossness_up')} / ({' + '.join(col(f'enr_cy_c{n}') for n in range(6, 9))}) * 100")
r = newrow()
head("bottom", r, "Enrolment by medium of instructions*", 6); head("bottom", r, "")
head("bottom", r, "% Total\rGrossness", 2); head("bottom", r, "")
head("bottom", r, "% Schools recvd.\r(Previous year)", 2); head("bottom", r, "")
head("bottom", r, "Incentives : Number of beneficiaries\r(Previous academic year)", 5)
r = newrow()
head("bottom", r, "Category")
for k in range(1, 6): obj("bottom", r, expression=f"med{k}", name=f"med{k}_c", font=BOLD, align="center")
for t in ("", "Primary", "Upper Primary", "", "School\rdev. grant", "T L M\rgrant", "", "Incentive\rType"):
    head("bottom", r, t)
head("bottom", r, "Primary", 2); head("bottom", r, "Upper primary", 2)
r = newrow()
for t in [""] * 14 + ["Boys", "Girls", "Boys", "Girls"]: head("bottom", r, t)
INCENTIVES = [("Text books", "book"), ("Uniform", "uniform"), ("Attendance", "attend"), ("Stationery", "station")]
for i, c in enumerate(CATS):
    named(f"sdg_{c}", IND_LABELS[c - 1], "Schools recvd. School dev. grant")
    named(f"tlm_{c}", IND_LABELS[c - 1], "Schools recvd. T L M grant")
    if i < 4:
        for ps, h in (("p_b", "Primary Boys"), ("p_g", "Primary Girls"), ("up_b", "Upper primary Boys"), ("up_g", "Upper primary Girls")):
            named(f"{INCENTIVES[i][1]}_{ps}", "Incentives", INCENTIVES[i][0], h)
    r = newrow()
    label("bottom", r, IND_LABELS[c - 1])
    for k in range(1, 6):
        value("bottom", r, f"med{k}_{c}", f"If(med{k} = '', '', String({Z(f'enr_med{k}_{c}')}))", None)
    label("bottom", r, "")
    if i == 0:
        value("bottom", r, "gross_pr_c", "gross_pr", "0.0", visible="Not (gross_pr < 0 Or gross_pr > 99)")
        value("bottom", r, "gross_upr_c", "gross_upr", "0.0", visible="Not (gross_upr < 0 Or gross_upr > 99)")
    else:
        label("bottom", r, ""); label("bottom", r, "")
    label("bottom", r, "")
    value("bottom", r, f"sdg_{c}_c", guard(f"{Z(f'sdg_{c}')} / schools{c} * 100"), "0.0")
    value("bottom", r, f"tlm_{c}_c", guard(f"{Z(f'tlm_{c}')} / schools{c} * 100"), "0.0")
    if i < 4:
        label("bottom", r, "")
        t, s = INCENTIVES[i]
        label("bottom", r, t)
        for ps in ("p_b", "p_g", "up_b", "up_g"): value("bottom", r, f"{s}_{ps}_c", Z(f"{s}_{ps}"), "0")

section("foot", "", widths=[2, 2, 6])
r = newrow()
label("foot", r, "# = not applicable"); label("foot", r, "na = not available")
label("foot", r, "* Some totals may not match due to no response in classificatory data items")

# ---------------------------------------------------------------- the file
for n, _, _ in computed: assert n not in used, n
# every column saves under a label of its own, which is no column's name
missing = [c for c in ["statecd", "ac_year", "distcd"] + used if not labels.get(c)]
assert not missing, missing
shown = [labels[c] for c in set(["statecd", "ac_year", "distcd"] + used)]
assert len(set(shown)) == len(shown), sorted(l for l in shown if shown.count(l) > 1)
assert not set(shown) & set(used), set(shown) & set(used)
# The card is a leaf of the report-card dispatcher (build/leaves/repcards.tsv), which gives the
# arguments in the order passed: the year and the location pattern (the card's TDistCd or TBlkCd).
NAME = "dw_rep_drc_july2011" if DISTRICT else "dw_rep_brc_july2011"
ARG = "TDistCd" if DISTRICT else "TBlkCd"
of_name = leaves.by_layout("repcards").get(NAME)
if not of_name:
    raise SystemExit(f"block_card.py: no leaf of the report-card dispatcher names {NAME}")
args = leaves.arguments(of_name, kit.names(renamed={"location pattern": ARG}, only=("isyear",)))
lines = ["name: " + NAME, "style: freeform", "orientation: portrait", "paper: a3", "font: Arial 7",
         f"description: The {UNIT.lower()} report card of elementary education, one card per {UNIT.lower()} row of a year.",
         "arguments:"] + leaves.declared(args) + ["sql: |",
         "  SELECT statecd, ac_year, distcd,"]
sel = [c for c in used if c not in ("statecd", "ac_year", "distcd")]
for i in range(0, len(sel), 6):
    chunk = ", ".join(sel[i:i + 6])
    lines.append("    " + chunk + ("," if i + 6 < len(sel) else ""))
# The argument is a pattern: a code, a district code followed by "%", or null (and "", which
# the older databases read as null) for every row of the year.
lines += ["  FROM Drc_05061", "  WHERE ac_year = :TYear", f"    AND distcd LIKE COALESCE(NULLIF(:{ARG}, ''), '%')",
          f"    AND Levels = {0 if DISTRICT else 3}", "  ORDER BY distname" + ("" if DISTRICT else ", blkname"), "columns:"]
strings = {"statecd", "ac_year", "distcd", "statename", "distname", "blkname"}
for c in ["statecd", "ac_year", "distcd"] + sel:
    lines.append(f"  - {{name: {c}, type: {'string' if c in strings else 'number'}, label: {q(labels[c])}}}")
lines.append("computed:")
for n, e, f in computed:
    lines.append(f"  - {{name: {n}, expression: {q(e)}" + (f", format: {q(f)}" if f else "") + "}")
lines.append("sections:")
for n, t, side, w in sections:
    parts = [f"name: {n}"]
    if t: parts.append(f"title: {q(t)}")
    if side != "full": parts.append(f"side: {side}")
    if w: parts.append("widths: [" + ", ".join(map(str, w)) + "]")
    lines.append("  - {" + ", ".join(parts) + "}")
lines += ["bands:", "  detail:"] + objs
kit.write("blockcard", NAME, lines)
print(len(used), "columns,", len(computed), "fields,", len(objs), "objects", file=sys.stderr)
