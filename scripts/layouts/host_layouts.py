#!/usr/bin/env python3
# Writes the enrolment report layouts that the older enrolment dispatcher names and that no other
# generator or hand-written file provides: the host's layouts into <root>/host/ and the
# viewmaker's into <root>/viewmaker/. The build runs it (generate.py) with the generated root as
# its argument; edit this script, not its output.
#
# A layout name is a family stem and a member suffix. The family (table FAMILIES below) gives the
# source tables, the figures and their headings and the title; the member gives the level of the
# rows (LEVELS), a management group (the management argument a number list, the text t_mgt) and
# "_p" percentages. Which members exist and the arguments each declares, in the order passed, are
# the older enrolment dispatchers' leaves (build/leaves/enr.tsv, enr40.tsv; leaves.py). Every cell
# of a summary line is its detail expression over the sums of the columns, so a total is the sum
# of its rows and a percentage of the total is the ratio of the sums.
import os, re, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import AREA, q, obj, footer
import leaves

SEXES = [("b", "B", "Boys"), ("g", "G", "Girls")]

# ------------------------------------------------------------------------------------- levels
# loc: the location argument passed first; unit: the columns naming a row (code, name) and the
# heading over them; summary: the label of the totals line (None: a single row, no totals).
LEVELS = {
    "state": dict(loc=None, unit=None, head="State", summary=None, label="State Level"),
    "dst": dict(loc=None, unit="dist", head="Districts", summary="All Districts", label="State Level"),
    "blk": dict(loc="TDistCd", unit="blk", head="Blocks", summary="All Blocks", label="District Level"),
    "cls": dict(loc="TBlkCd", unit="clu", head="Clusters", summary="All Clusters", label="Block Level"),
    "sch": dict(loc="TCluCd", unit="sch", head="Schools", summary="All Schools", label="Cluster Level"),
}

# The layouts' names for the selection values the dispatchers pass (the report year by the family's
# `year`, an earlier year of the cohort Prev_Year); the location passed first is named by the level.
RENAMED = {"prevyear": "PYear", **{f"isyear-{n}": "Prev_Year" for n in range(1, 5)}}
READ = ("earlieryear", *kit.FILTER_VALUES, "entrylevel", "gi_entrylevel")

def leaf_args(f, level, of_name):
    name_of = kit.names(LEVELS[level]["loc"], dict(RENAMED, isyear=f.get("year", "TYear")), READ)
    # a family with `last` declares the arguments up to the last it reads
    return leaves.Args(leaves.arguments(of_name, name_of, last=f.get("last")))

# ------------------------------------------------------------------------------------- sources
# A school source: the key variables of the year's functioning schools, filtered by category,
# management and area, joined to the family's tables by school and year.
def school_from(level, joins, year="TYear", keyvar="KARVO_KeyVar"):
    f = [f"  FROM {keyvar} k", f"  {kit.join('dst', 'SUBSTR(k.SchCd, 1, 4)')}"]
    if level in ("blk",):
        f.append(f"  {kit.join('blk', 'k.BlkCd')}")
    if level in ("cls", "sch"):
        # the block is named on the page of its clusters and schools
        f.append(f"  {kit.join('cls', 'k.CluCd', alias='cl')}")
        f.append(f"  {kit.join('blk', 'k.BlkCd', alias='bn')}")
    if level == "sch":
        f.append(f"  {kit.join('sch', 'k.SchCd', alias='sc')}")
    f += ["  " + j for j in joins]
    return f

def school_where(level, args, g, year="TYear"):
    w = [f"k.Ac_Year = :{year}", "COALESCE(k.SchStatus, 1) = 0"]
    w += kit.selection_filters("k", args, g)
    if level == "blk": w.append("SUBSTR(k.SchCd, 1, 4) = :TDistCd")
    if level == "cls": w.append("k.BlkCd = :TBlkCd")
    if level == "sch": w.append("k.CluCd = :TCluCd")
    return w

SCHOOL_UNIT = {
    None: [("d.StatName", "statname")],
    "dist": [("d.StatName", "statname"), ("d.DistCd", "unitcd"), ("d.DistName", "unitname")],
    "blk": [("d.StatName", "statname"), ("d.DistName", "distname"), ("b.BlkCd", "unitcd"), ("b.BlkName", "unitname")],
    "clu": [("d.StatName", "statname"), ("d.DistName", "distname"), ("bn.BlkName", "blkname"), ("cl.CluCd", "unitcd"), ("cl.CluName", "unitname")],
    "sch": [("d.StatName", "statname"), ("d.DistName", "distname"), ("bn.BlkName", "blkname"), ("cl.CluName", "cluname"),
            ("k.SchCd", "unitcd"), ("sc.SchName", "unitname")],
}

# The compiled enrolment counts by block (RepId 1 enrolment, 8 transition): their DistCd holds
# the block code.
def mcr_from(level):
    f = ["  FROM KARVO_R_ERepByMCR r", f"  {kit.join('dst', 'SUBSTR(r.DistCd, 1, 4)')}"]
    if level == "blk": f.append(f"  {kit.join('blk', 'r.DistCd')}")
    return f

def mcr_where(level, args, g, repid):
    w = ["r.Ac_Year = :TYear", f"r.RepId = {repid}"]
    w += kit.selection_filters("r", args, g, "CatId", "MgtId", "RurId")
    if level == "blk": w.append("SUBSTR(r.DistCd, 1, 4) = :TDistCd")
    return w

MCR_UNIT = {
    None: [("d.StatName", "statname")],
    "dist": [("d.StatName", "statname"), ("d.DistCd", "unitcd"), ("d.DistName", "unitname")],
    "blk": [("d.StatName", "statname"), ("d.DistName", "distname"), ("b.BlkCd", "unitcd"), ("b.BlkName", "unitname")],
}

# Figures entered for places (population, dropouts): BVHCode is a district, block, village or
# habitation code, CodeId the level it was entered at. Block rows are the block's own codes and
# those below it; the block's "clusters" are its villages.
def area_from(level, table, code="BVHCode"):
    f = [f"  FROM {table} p", f"  {kit.join('dst', f'SUBSTR(p.{code}, 1, 4)')}"]
    if level == "blk": f.append(f"  {kit.join('blk', 'SUBSTR(p.BVHCode, 1, 6)')}")
    if level == "cls": f.append(f"  {kit.join('vil', 'SUBSTR(p.BVHCode, 1, 9)')}")
    return f

def area_where(level, args, coded=True):
    w = ["p.Ac_Year = :TYear"]
    if coded: w.append("p.CodeId = :EntryLevel")
    if level == "blk": w.append("SUBSTR(p.BVHCode, 1, 4) = :TDistCd")
    if level == "cls": w.append("SUBSTR(p.BVHCode, 1, 6) = :TBlkCd")
    return w

AREA_UNIT = {
    "dist": [("d.StatName", "statname"), ("d.DistCd", "unitcd"), ("d.DistName", "unitname")],
    "blk": [("d.StatName", "statname"), ("d.DistName", "distname"), ("b.BlkCd", "unitcd"), ("b.BlkName", "unitname")],
    "clu": [("d.StatName", "statname"), ("d.DistName", "distname"), ("SUBSTR(p.BVHCode, 1, 6)", "blkcd"), ("v.VilCd", "unitcd"), ("v.VilName", "unitname")],
}

# ------------------------------------------------------------------------------------- figures
def s(expr):
    return f"SUM(COALESCE({expr}, 0))"

def add(*xs):
    return " + ".join(xs)

def pct(num, den):
    return f"( {num} ) / ( {den} ) * 100"

# A family's table: `cols` the SQL columns (name, SQL over the sources), `lines` the detail lines
# (label or None, [(grid cell, expression over the columns)]), `heads` the heading rows over the
# grid cells ([(text, first cell, last cell)]), `fmt` the cells' display format.
class Table:
    def __init__(self):
        self.cols, self.lines, self.heads = [], [], []
        self.fmt = "#,##0"
        self.labels = {}  # what a save heads a column with that no cell of the page shows
    def col(self, name, sql):
        if name not in [c for c, _ in self.cols]: self.cols.append((name, sql))
        return name

def ratio_heads(t, outer, inner, row_of, bottom=None):
    # Percentage cells under two heading rows: each outer group spans its inner groups, each inner
    # group its cells (row_of(outer key, inner key), which may add the SQL columns it needs); the
    # last heading row names each cell (Boys / Girls / Total unless `bottom` says otherwise).
    cells, top, mid = [], [], []
    for ok, otext in outer:
        first = None
        for ik, itext in inner:
            row = row_of(ok, ik)
            cells += row
            mid.append((itext, row[0][0], row[-1][0]))
            first = first or row[0][0]
        top.append((otext, first, cells[-1][0]))
    t.lines = [(None, cells)]
    t.heads = [top, mid, (bottom or sex_heads)([c for c, _ in cells])]
    t.fmt = "0.00"
    return t

def sex_heads(cells):
    # "Boys", "Girls" (and "Total") under each cell name ending in _b, _g, _t
    out = []
    for c in cells:
        out.append(({"b": "Boys", "g": "Girls", "t": "Total"}[c.rsplit("_", 1)[1]], c, c))
    return out

# enrolment of classes I-V, VI-VIII, I-VIII from the school's compiled totals
def stage_sql(first, last, sex, alias="e", pattern="C{n}_Tot{S}"):
    return add(*[s(f"{alias}." + pattern.format(n=n, S=sex)) for n in range(first, last + 1)])

STAGES = [("p", "Classes I - V", 1, 5), ("up", "Classes VI - VIII", 6, 8), ("el", "Classes I - VIII", 1, 8)]

CASTES = [("gen", "G", "General"), ("sc", "C", "SC"), ("st", "T", "ST"), ("obc", "O", "OBC")]

def t_scst_share():
    # SC and ST enrolment per 100 enrolled, primary and upper primary
    t = Table()
    for st, text, a, b in STAGES[:2]:
        for x, S, word in SEXES:
            t.col(f"{st}_{x}", add(*[s(f"e.C{n}_{L}{S}") for n in range(a, b + 1) for L in "GCTO"]))
            t.labels[f"{st}_{x}"] = f"Enrolment {text} {word}"
            for L, g in (("C", "sc"), ("T", "st")):
                t.col(f"{st}_{g}_{x}", add(*[s(f"e.C{n}_{L}{S}") for n in range(a, b + 1)]))
                t.labels[f"{st}_{g}_{x}"] = f"{g.upper()} Enrolment {text} {word}"
    return ratio_heads(t, [(st, text) for st, text, _, _ in STAGES[:2]], [("sc", "SC"), ("st", "ST")],
                       lambda st, g: [(f"p_{st}_{g}_b", pct(f"{st}_{g}_b", f"{st}_b")),
                                      (f"p_{st}_{g}_g", pct(f"{st}_{g}_g", f"{st}_g")),
                                      (f"p_{st}_{g}_t", pct(f"{st}_{g}_b + {st}_{g}_g", f"{st}_b + {st}_g"))])


AGE_COLS = {1: ["L5"] + [str(a) for a in range(5, 13)], 2: [str(a) for a in range(5, 14)]}
for _k in range(3, 9):
    AGE_COLS[_k] = [str(a) for a in range([7, 8, 9, 10, 11, 12][_k - 3], 17)] + ["M16"]

def age_num(a):
    return {"L5": 4, "M16": 17}.get(a, None) or int(a)

def t_exam(grades):
    # enrolled at the end of the year before, appeared, passed, passed with more than 60 %, per grade
    t = Table()
    cols = {"5": ("x.C5_Enrol{S}", "x.C5_Appear{S}", "x.C5_Pass{S}", "x.C5_M60{S}"),
            "7": ("x.C7_Enrol{S}", "x.C7_Appear{S}", "x.C7_Pass{S}", "x.C7_M60{S}"),
            "10": ("y.Enrol10{S}", "y.Appear10{S}", "y.TPassed10{S}", "y.PassM6010{S}"),
            "12": ("y.Enrol12{S}", "y.Appear12{S}", "y.TPassed12{S}", "y.PassM6012{S}")}
    whats = ["enr", "app", "pass", "m60"]
    lines = []
    for gr in grades:
        cells = []
        for w, pat in zip(whats, cols[gr]):
            for x, S, _ in SEXES:
                t.col(f"{w}{gr}_{x}", s(pat.format(S=S)))
                cells.append((f"c_{w}_{x}", f"{w}{gr}_{x}"))
        cells.append(("c_pct", pct(f"pass{gr}_b + pass{gr}_g", f"app{gr}_b + app{gr}_g")))
        lines.append((f"Grade {kit.roman(int(gr))}", cells))
    t.lines = lines
    texts = {"enr": "Enrolment at the end of\rprevious academic year", "app": "Number Appeared",
             "pass": "Number Passed", "m60": "Passed with more\rthan 60%"}
    t.heads = [[(texts[w], f"c_{w}_b", f"c_{w}_g") for w in whats] + [("Pass %", "c_pct", "c_pct")],
               sex_heads([f"c_{w}_{x}" for w in whats for x in ("b", "g")]) + [("", "c_pct", "c_pct")]]
    t.cellfmt = {"c_pct": "0.00"}
    return t

# The school categories' column headings: the code table's texts, shortened, on two or three lines.
CATS = kit.category_heads(short=[("Secondary/Higher Secondary", "Sec./Hr. Sec."), ("Secondary", "Sec.")],
                          lines={2: "Primary with|Upper Primary", 3: "Primary with|Upper Primary and|Sec./Hr. Sec.",
                                 4: "Upper Primary|only", 5: "Upper Primary|with Sec./Hr. Sec.",
                                 6: "Primary with|Upper Primary|and Sec.", 7: "Upper Primary|with Sec."})

def cat_test(col, c):
    # a school of category c; "No Response" takes every school of no other category, so the
    # categories add up to all schools
    known = ", ".join(str(k) for k, _ in CATS if k != 9)
    return f"COALESCE({col}, 9) NOT IN ({known})" if c == 9 else f"{col} = {c}"

def class_cells(t, classes, pattern):
    # boys and girls of each class, a column each, from a school table's columns
    cells = []
    for n in classes:
        for x, S, _ in SEXES:
            t.col(f"c{n}_{x}", s(pattern.format(n=n, S=S)))
            cells.append((f"c_{n}_{x}", f"c{n}_{x}"))
    return cells

def caste_col(n, L, S):
    # enrolment of a class, group and sex: classes 1-8 in the older form, 9-12 and the
    # pre-primary and Muslim columns in its second table
    if n == 0: return f"m.CPP{L}{S}"
    if L == "M": return f"m.C{n}M{S}"
    return f"e.C{n}_{L}{S}" if n <= 8 else f"m.C{n}{L}{S}"

def t_caste_totals():
    # enrolment of classes I-VIII and IX-XII by social group
    t = Table()
    cells, top = [], []
    for c, L, text in CASTES + [("min", "M", "Muslim")]:
        for st, a, b in (("el", 1, 8), ("sec", 9, 12)):
            for x, S, _ in SEXES:
                t.col(f"{c}_{st}_{x}", add(*[s(caste_col(n, L, S)) for n in range(a, b + 1)]))
        row = [(f"c_{c}_el_b", f"{c}_el_b"), (f"c_{c}_el_g", f"{c}_el_g"), (f"c_{c}_sec_b", f"{c}_sec_b"), (f"c_{c}_sec_g", f"{c}_sec_g")]
        cells += row
        top.append((text, row[0][0], row[-1][0]))
    t.lines = [(None, cells)]
    mid = []
    for c, _ in cells:
        if c.endswith("_el_b"): mid.append(("Classes I - VIII", c, c[:-2] + "_g"))
        if c.endswith("_sec_b"): mid.append(("Classes IX - XII", c, c[:-2] + "_g"))
    t.heads = [top, mid, sex_heads([c for c, _ in cells])]
    return t

    return t

def t_ger(dst):
    # gross and net enrolment ratios: enrolment of classes I-V and VI-VIII (all ages, and of the
    # stage's ages) per 100 children of ages 6-10 and 11-13
    t = Table()
    for x, S, word in SEXES:
        t.col(f"pop_p_{x}", s(f"p.TotPop_6To10{S}"))
        t.col(f"pop_up_{x}", s(f"p.TotPop_11To13{S}"))
        t.labels.update({f"pop_p_{x}": f"Population Age 6 - 10 {word}", f"pop_up_{x}": f"Population Age 11 - 13 {word}",
                         f"enr_p_{x}": f"Enrolment Classes I - V {word}", f"enr_up_{x}": f"Enrolment Classes VI - VIII {word}",
                         f"age_p_{x}": f"Enrolment Classes I - V Age 6 - 10 {word}",
                         f"age_up_{x}": f"Enrolment Classes VI - VIII Age 11 - 13 {word}"})
        if dst:
            t.col(f"enr_p_{x}", s(f"e.C1To5_TotEnr{S}"))
            t.col(f"enr_up_{x}", s(f"e.C6To8_TotEnr{S}"))
            t.col(f"age_p_{x}", s(f"e.Enr1To5_Age{S}"))
            t.col(f"age_up_{x}", s(f"e.Enr6To8_Age{S}"))
        else:
            t.col(f"enr_p_{x}", s(f"e.enr_p_{x}"))
            t.col(f"enr_up_{x}", s(f"e.enr_up_{x}"))
            t.col(f"age_p_{x}", s(f"e.age_p_{x}"))
            t.col(f"age_up_{x}", s(f"e.age_up_{x}"))
    nums = {"ger": "enr", "ner": "age"}

    def row_of(st, r):
        row = []
        for x in ("b", "g", "t"):
            n = f"({nums[r]}_{st}_b + {nums[r]}_{st}_g)" if x == "t" else f"{nums[r]}_{st}_{x}"
            d = f"(pop_{st}_b + pop_{st}_g)" if x == "t" else f"pop_{st}_{x}"
            row.append((f"c_{st}_{r}_{x}", f"{n} / {d} * 100"))
        return row

    return ratio_heads(t, [("p", "Primary ( Classes I - V / Age 6 - 10 )"), ("up", "Upper Primary ( Classes VI - VIII / Age 11 - 13 )")],
                       [("ger", "G E R"), ("ner", "N E R")], row_of)

def t_repeaters_items(group_items, by_reason):
    # repeaters of classes I-XII by item of the 2009 repeater form: one line per item
    t = Table()
    lines = []
    for grp, item, text in group_items:
        cells = []
        for n in range(1, 13):
            for x, S, _ in SEXES:
                t.col(f"r{grp}{item}_{n}{x}", f"SUM(CASE WHEN r.ItemIdGroup = {grp} AND r.ItemId = {item} THEN COALESCE(r.C{n}_{S}, 0) ELSE 0 END)")
                cells.append((f"c_{n}_{x}", f"r{grp}{item}_{n}{x}"))
        cells += [(f"c_tot_{x}", " + ".join(f"r{grp}{item}_{n}{x}" for n in range(1, 13))) for x in ("b", "g")]
        lines.append((text, cells))
    t.lines = lines
    t.heads = [[(f"Class {kit.roman(n)}", f"c_{n}_b", f"c_{n}_g") for n in range(1, 13)] + [("Total", "c_tot_b", "c_tot_g")],
               sex_heads([f"c_{n}_{x}" for n in list(range(1, 13)) + ["tot"] for x in ("b", "g")])]
    return t

REASON_ITEMS = [(3, 1, "Failed"), (3, 2, "Long Absence"), (3, 3, "Re-admitted")]

def t_rep_by_class():
    # repeaters of classes I-XII of the social groups together
    t = Table()
    cells = []
    for n in range(1, 13):
        for x, S, _ in SEXES:
            t.col(f"r{n}_{x}", f"SUM(CASE WHEN r.ItemIdGroup = 1 AND r.ItemId IN (1, 2, 3, 4) THEN COALESCE(r.C{n}_{S}, 0) ELSE 0 END)")
            cells.append((f"c_{n}_{x}", f"r{n}_{x}"))
    cells += [(f"c_tot_{x}", " + ".join(f"r{n}_{x}" for n in range(1, 13))) for x in ("b", "g")]
    t.lines = [(None, cells)]
    t.heads = [[(f"Class {kit.roman(n)}", f"c_{n}_b", f"c_{n}_g") for n in range(1, 13)] + [("Total", "c_tot_b", "c_tot_g")],
               sex_heads([c for c, _ in cells])]
    return t

def t_transition_mcr():
    # the compiled transition counts (report 8): first upper-primary class of the year against the
    # last primary class of the year before
    t = Table()
    for x, S, word in SEXES:
        t.col(f"ccy_5tot{x}", s(f"r.C1_{S}"))
        t.col(f"cly_4tot{x}", s(f"r.C3_{S}"))
        t.labels.update({f"ccy_5tot{x}": f"Upper Primary First Class This Year {word}",
                         f"cly_4tot{x}": f"Primary Last Class Last Year {word}"})
    cells = [("c_b", "ccy_5totb / cly_4totb * 100"), ("c_g", "ccy_5totg / cly_4totg * 100"),
             ("c_t", "( ccy_5totg + ccy_5totb ) / ( cly_4totg + cly_4totb ) * 100")]
    t.lines = [(None, cells)]
    t.heads = [[(kit.spaced("Gender Distribution"), "c_b", "c_t")], [("Boys", "c_b", "c_b"), ("Girls", "c_g", "c_g"), ("Total", "c_t", "c_t")]]
    t.fmt = "0.00"
    return t

def t_share_mcr(kind):
    # rural (kind "rur") or girls' (kind "girls") enrolment per 100 enrolled, by stage
    t = Table()
    cells, top = [], []
    for st, text, a, b in STAGES:
        for x, S, word in SEXES:
            cl = [f"r.C{n}_{S}" for n in range(a, b + 1)]
            t.col(f"{st}_{x}", add(*[s(c) for c in cl]))
            t.labels[f"{st}_{x}"] = f"Enrolment {text} {word}"
            if kind == "rur":
                t.col(f"{st}_rur_{x}", add(*[f"SUM(CASE WHEN r.RurId = 1 THEN COALESCE({c}, 0) ELSE 0 END)" for c in cl]))
                t.labels[f"{st}_rur_{x}"] = f"Rural Enrolment {text} {word}"
        if kind == "rur":
            row = [(f"c_{st}_b", pct(f"{st}_rur_b", f"{st}_b")), (f"c_{st}_g", pct(f"{st}_rur_g", f"{st}_g")),
                   (f"c_{st}_t", pct(f"{st}_rur_b + {st}_rur_g", f"{st}_b + {st}_g"))]
        else:
            row = [(f"c_{st}_g", pct(f"{st}_g", f"{st}_b + {st}_g"))]
        cells += row
        top.append((text, row[0][0], row[-1][0]))
    t.lines = [(None, cells)]
    t.heads = [top, sex_heads([c for c, _ in cells])] if kind == "rur" else [top, [("Girls %", c, c) for c, _ in cells]]
    t.fmt = "0.00"
    return t

# ------------------------------------------------------------------------------------- families
# Each family: its stem, members (suffix -> level; the group and percentage twins are named in
# `members`), the arguments after the location code, the title, the table, the sources.
ENR_JOIN = ["LEFT JOIN KARVO_TotEnrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year"]
CASTE_JOIN = ["LEFT JOIN KARVO_Enrolment e ON e.SchCd = k.SchCd AND e.Ac_Year = k.Ac_Year",
              "LEFT JOIN KARVO_Enrolment912 m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year"]


FAMILIES = []

def fam(**kw):
    kw.setdefault("source", "school")
    kw.setdefault("joins", [])
    kw.setdefault("subtitle", None)
    kw.setdefault("caste", False)
    kw.setdefault("lib", "host")
    kw.setdefault("filters", [])
    FAMILIES.append(kw)


def members(levels):
    # the levels a family lays out, by the member's suffix (a management group's twin, where the
    # dispatcher builds one, is of the same level)
    return {lv: lv for lv in levels}

fam(stem="dw_rep_enrpercentrur2totenr", members=members(["blk"]), source="mcr", repid=1,
    title="P e r c e n t a g e   o f   E n r o l m e n t   i n   P r i m a r y   &&   U p p e r   P r i m a r y   C l a s s e s   i n \rR u r a l   A r e a s   t o   T o t a l   E n r o l m e n t",
    table=lambda: t_share_mcr("rur"))
fam(stem="dw_rep_enrpercentgirls2totenr", members=members(["blk"]), source="mcr", repid=1,
    title=kit.spaced("Percentage of Girls Enrolment to Total Enrolment"),
    table=lambda: t_share_mcr("girls"))
fam(stem="dw_rep_enrpercentscst", members=members(["blk"]),
    title="P e r c e n t a g e    o f    S C    &&    S T    E n r o l m e n t    t o    T o t a l    E n r o l m e n t",
    table=t_scst_share, joins=CASTE_JOIN[:1])


fam(stem="dw_rep_enrrptrbycls", members={"": "dst", "national": "state"},
    title=kit.spaced("Repeaters by Class", 4), subtitle="( Generated directly from the census )",
    table=t_rep_by_class, joins=["JOIN KARVO_Repeaters09 r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year"])
fam(stem="dw_rep_enrtransition_worepeater", members=members(["blk"]), source="mcr", repid=8,
    title=kit.spaced("Transition Rate"), subtitle="( W i t h o u t   R e p e a t e r s )\rf r o m   P r i m a r y   ( G r a d e   I V / V )   t o   U p p e r   P r i m a r y   L e v e l   ( G r a d e   V / V I )",
    table=t_transition_mcr, note="Note: Primary means Class IV/V and Upper Primary means Class V/VI")
# The block and cluster lists of code 15 are the same layouts in every year: up to 2008-09 they read
# the older table, from 2009-10 the 2009 form's items (1 enrolled, 2 appeared, 3 passed, 4 above
# 60%; all pupils the four social categories together, grade VIII its class 8), as the state and
# district lists do; the older table holds no rows, or stale ones, of those years.
def exam_both_forms(level):
    older = [f"C{g}_{w}{S}" for g in (5, 7) for w in ("Enrol", "Appear", "Pass", "M60") for S in "BG"]
    def item(n, g, S):
        cls = 5 if g == 5 else 8
        alls = " + ".join(f"COALESCE(C{cls}{S}_{c}, 0)" for c in ("GEN", "SC", "ST", "OBC"))
        return f"SUM(CASE WHEN ItemId = {n} THEN {alls} ELSE 0 END)"
    newer = [f"{item(n, g, S)} C{g}_{w}{S}" for g in (5, 7) for n, w in enumerate(("Enrol", "Appear", "Pass", "M60"), 1)
             for S in "BG"]
    # Each arm reads the report's year and the schools of its place only: the join takes no
    # others, and grouping the rows of every school of the state cost SQLite many times the rows
    # the report reads.
    place = {"blk": "SUBSTR(p.SchCd, 1, 4) = :TDistCd", "cls": "p.BlkCd = :TBlkCd"}[level]
    schools = f"SchCd IN (SELECT p.SchCd FROM KARVO_KeyVar p WHERE p.Ac_Year = :TYear AND {place})"
    return [f"LEFT JOIN (SELECT SchCd, Ac_Year, {', '.join(older)} FROM KARVO_ExamResult"
            f" WHERE Ac_Year = :TYear AND Ac_Year < '2009-10' AND {schools}"
            f" UNION ALL SELECT SchCd, Ac_Year, {', '.join(newer)} FROM KARVO_Examination09"
            f" WHERE Ac_Year = :TYear AND Ac_Year >= '2009-10' AND {schools}"
            " GROUP BY SchCd, Ac_Year) x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year"]
fam(stem="dw_rep_examresult", members=members(["blk", "cls"]),
    title=kit.spaced("Examination Results (Elementary Level)", 4), table=lambda: t_exam(["5", "7"]),
    joins=exam_both_forms)
fam(stem="dw_rep_enrbycaste", members=members(["blk", "cls"]), title=kit.spaced("Enrolment by Caste", 4),
    table=t_caste_totals, joins=CASTE_JOIN)

fam(stem="dw_rep_ger", members={"dst": "dst"}, source="ger",
    title=kit.spaced("Gross and Net Enrolment Ratio", 4), table=lambda: t_ger(True))
fam(stem="dw_rep_ger", members={"blk": "blk"}, source="ger",
    title=kit.spaced("Gross and Net Enrolment Ratio", 4), table=lambda: t_ger(False))
RC_JOIN = ["JOIN KARVO_Repeaters09 r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year"]
fam(stem="dw_rep_rptrbyreason", members=members(["blk", "cls"]),
    title="R e p e a t e r s      b y      R e a s o n    o f    R e p e a t i t i o n", table=lambda: t_repeaters_items(REASON_ITEMS, True), joins=RC_JOIN)


# ------------------------------------------------------------------------------------- writer
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")

def summed(expr, cols):
    # the expression over the column sums: each column name becomes Sum( name )
    return IDENT.sub(lambda m: f"Sum( {m.group(0)} )" if m.group(0) in cols else m.group(0), expr)

def layout(f, name, level, args):
    L = LEVELS[level]
    g = args.grouped()
    t = f["table"]()
    colnames = [c for c, _ in t.cols]
    year = f.get("year", "TYear")
    src = f["source"]
    unit_map = {"school": SCHOOL_UNIT, "mcr": MCR_UNIT, "area": AREA_UNIT, "ger": AREA_UNIT}[src]
    unit = unit_map[L["unit"]] if L["unit"] in unit_map else unit_map[None]
    sel = list(unit)
    labels = []
    if "TCat" in args: labels.append((kit.CATEGORY_TEXT, "catdesc"))
    if "TMgt" in args and not g: labels.append((kit.MANAGEMENT_TEXT, "mgtdesc"))
    if src == "school":
        joins = f["joins"](level) if callable(f["joins"]) else f["joins"]  # a level's own joins
        frm = school_from(level, joins, keyvar=f.get("keyvar", "KARVO_KeyVar"))
        where = school_where(level, args, g, year) + f["filters"]
    elif src == "mcr":
        frm, where = mcr_from(level), mcr_where(level, args, g, f["repid"])
    elif src == "area":
        frm, where = area_from(level, f["area_table"], f.get("code_col", "BVHCode")), area_where(level, args, f.get("coded", True))
    else:  # ger: the ratio views, population by place and enrolment by district (or the block's schools)
        if level == "dst":
            frm = ["  FROM KARVO_V_Population p", f"  {kit.join('dst', 'p.DistCd')}",
                   "  LEFT JOIN KARVO_V_TotEnr e ON e.DistCd = p.DistCd"]
        else:
            inner = ", ".join(
                [f"SUM({add(*[f'COALESCE(ec.C{n}_Tot{S}, 0)' for n in range(a, b + 1)])}) enr_{st}_{x}"
                 for st, a, b in (("p", 1, 5), ("up", 6, 8)) for x, S, _ in SEXES]
                + [f"SUM({add(*[f'COALESCE(ag.C{k}_{age}{S}, 0)' for k in ks for age in AGE_COLS[k] if age_num(age) in ages])}) age_{st}_{x}"
                   for st, ks, ages in (("p", range(1, 6), range(6, 11)), ("up", range(6, 9), range(11, 14))) for x, S, _ in SEXES])
            frm = ["  FROM KARVO_V_Population p", f"  {kit.join('dst', 'SUBSTR(p.DistCd, 1, 4)')}",
                   f"  {kit.join('blk', 'p.DistCd')}",
                   f"  LEFT JOIN (SELECT k.BlkCd, {inner}",
                   "    FROM KARVO_KeyVar k",
                   "    LEFT JOIN KARVO_V_TotEnrolment ec ON ec.SchCd = k.SchCd AND ec.Ac_Year = k.Ac_Year",
                   "    LEFT JOIN KARVO_EnrolAge ag ON ag.SchCd = k.SchCd AND ag.Ac_Year = k.Ac_Year",
                   "    WHERE k.Ac_Year = :TYear AND COALESCE(k.SchStatus, 1) = 0 GROUP BY k.BlkCd) e ON e.BlkCd = p.DistCd"]
        where = ["p.Ac_Year = :TYear"]
        if level == "blk":
            where.append("SUBSTR(p.DistCd, 1, 4) = :TDistCd")
    lines = [f"name: {name}",
             "style: tabular", "orientation: landscape", "arguments:"]
    for a in args:
        lines.append(f"  - {{name: {a}, type: {args.types[a]}}}")
    items = [f"{e} {a}" for e, a in sel + labels] + [f"{sql} {c}" for c, sql in t.cols]
    lines.append("sql: |")
    lines.append("  SELECT " + ",\n    ".join(items))
    lines += frm
    lines.append("  WHERE " + "\n    AND ".join(where))
    lines.append("  GROUP BY " + ", ".join(e for e, _ in sel))
    lines.append("columns:")
    unit_head = L["head"] if L["unit"] else "State"
    if src == "area" and level == "cls": unit_head = "Villages"
    # The code of a row's place, which no cell shows: a save heads it as the place's code.
    code_label = {"unitcd": unit_head.rstrip("s") + " Code"}
    for _, a in sel + labels:
        label = f", label: {q(code_label[a])}" if a in code_label else ""
        lines.append(f"  - {{name: {a}, type: string{label}}}")
    for c in colnames:
        lines.append(f"  - {{name: {c}, type: number" + (f", label: {q(t.labels[c])}" if c in t.labels else "") + "}")
    multi = len(t.lines) > 1
    grid = ["unit"] + (["line"] if multi else []) + [c for c, _ in t.lines[0][1]]
    lines.append("grid: [" + ", ".join(grid) + "]")
    lines.append("bands:")
    # header: free lines, then the headings
    h = [kit.table_no(), obj(text=f["title"], name="title_t", align="center", row=1)]
    row = 2
    if f["subtitle"]:
        h.append(obj(text=f["subtitle"], name="subtitle_t", align="center", row=row)); row += 1
    h += kit.state(row, "statname")
    if level in ("blk", "cls", "sch"): h += [obj(text=kit.caption("dst"), row=row), obj(column="distname", row=row)]
    if level in ("cls", "sch"): h += [obj(text=kit.caption("blk"), row=row), obj(column="blkname" if src == "school" else "blkcd", row=row)]
    if level == "sch": h += [obj(text=kit.caption("cls"), row=row), obj(column="cluname", row=row)]
    h.append(obj(text=L["label"], name="level_t", row=row)); row += 1
    yr = "Current_Year" if year == "Current_Year" else year
    h += kit.year(row, f" {yr} ", "[general]")
    if "PYear" in args or "Prev_Year" in args:
        h += [obj(text="Previous Year :", row=row), obj(expression=" PYear " if "PYear" in args else " Prev_Year ", format="[general]", name="pyear_c", row=row)]
    if f.get("entry_level"):
        h += [obj(text="Level :", row=row), obj(text="Data Entered at ", row=row),
              obj(expression="If( EntryLevel = 0, 'District', If( EntryLevel = 1, 'Block', If( EntryLevel = 2, 'Village', If( EntryLevel = 3, 'Habitation', '' ))))", name="level_c", row=row)]
    row += 1
    if "TCat" in args: h += kit.category(row)
    if "TMgt" in args or not f.get("no_mgt_text"):
        h += kit.management(row, "mgtdesc" if "TMgt" in args and not g else None, mark=g or not f.get("no_mgt_text"))
    if "TRur" in args: h += kit.area(row, "[general]")
    row += 1
    if f["caste"]:
        h.append(obj(text="Social Category/Caste : ", name="t_caste", row=row)); row += 1
    nheads = len(t.heads)
    for i, hr in enumerate(t.heads):
        h.append(obj(text=unit_head if i == 0 else "", row=row + i, over="unit"))
        if multi: h.append(obj(text=getattr(t, "line_head", "") if i == 0 else "", row=row + i, over="line"))
        for text, a, b in hr:
            h.append(obj(text=text, row=row + i, over=a if a == b else [a, b]))
    lines.append("  header:")
    lines += h
    # detail and summary
    cellfmt = getattr(t, "cellfmt", {})
    linefmt = getattr(t, "linefmt", {})
    def cell(cname, expr, r, named, band):
        fmt = cellfmt.get(cname, linefmt.get(r, t.fmt))
        e = expr if band == "detail" else summed(expr, colnames)
        kw = dict(format=fmt, align="right")
        if band == "detail" and named:
            if expr in colnames: return obj(column=expr, name=cname, format=fmt, align="right", row=r)
            return obj(expression=e, name=cname, format=fmt, align="right", row=r)
        return obj(expression=e, format=fmt, align="right", row=r, over=cname)
    d = [obj(column="unitname" if L["unit"] else "statname", name="unit")]
    s_ = []
    for i, (label, cells) in enumerate(t.lines):
        if multi: d.append(obj(text=label, name="line", row=i) if i == 0 else obj(text=label, row=i, over="line"))
        for cname, expr in cells:
            d.append(cell(cname, expr, i, i == 0, "detail"))
        if L["summary"]:
            s_.append(obj(text=L["summary"] if i == 0 else "", row=i, over="unit"))
            if multi: s_.append(obj(text=label, row=i, over="line"))
            for cname, expr in cells:
                s_.append(cell(cname, expr, i, False, "summary"))
    lines.append("  detail:")
    lines += d
    # the notes at the end of the report: free lines after the totals (a report of one row
    # has no totals, only its notes), each line a list of texts
    notes = [[f["note"]]] if f.get("note") else f.get("notes", [])
    totals = bool(L["summary"]) and not f.get("no_totals")
    if totals or notes:
        lines.append("  summary:")
        if totals: lines += s_
        first = len(t.lines) if totals else 0
        for i, texts in enumerate(notes):
            lines += [obj(text=text, row=first + i) for text in texts]
    lines += footer()
    key = "unitname A" if f.get("sort_by_name") else "unitcd A"
    lines.append("sort: " + q(key if L["unit"] else "statname A"))
    return name, f["lib"], "\n".join(lines) + "\n"

def all_layouts():
    # every leaf of the enrolment dispatchers whose name is a family's stem and one of its members'
    # suffixes (with a management group's "_g" where the leaf is a group's)
    named = leaves.by_layout("enr", "enr40")
    out, laid = [], {}
    for f in FAMILIES:
        stem = f["stem"].lower()
        for key, of_name in named.items():
            if key != stem and not key.startswith(stem + "_"):
                continue
            group = any(l.variant == "group" for l in of_name)
            core = "_".join(t for t in key[len(stem) + 1:].split("_") if t and not (group and t == "g"))
            if core not in f["members"]:
                continue
            name = f["stem"] + key[len(stem):]
            if key in laid:
                raise SystemExit(f"host_layouts.py: {name} is laid out by two families ({laid[key]} and {f['lib']})")
            laid[key] = f["lib"]
            level = f["members"][core]
            out.append(layout(f, name, level, leaf_args(f, level, of_name)))
    return out

if __name__ == "__main__":
    for name, lib, text in all_layouts():
        kit.write(lib, name, text)
