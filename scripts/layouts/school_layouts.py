#!/usr/bin/env python3
# Writes host/school.families into the generated layouts (generate.py runs it at build time): the
# school report layouts of the host, as a table of families that the program fills in at lookup
# (host/generated_layouts.cpp). A family is a base name with what its schools must pass and what
# it counts; its members are the names the school dispatcher builds from that base name, read
# with their arguments from the dispatcher's leaves (build/leaves/sch.tsv, leaves.py), and each
# shows what its suffix names (SHAPES). The tests that the block-level layouts of blockcard apply
# are taken from block_tables.py, so a family counts the same schools at every level.
#   TAVO_LEAVES=build/leaves python3 scripts/layouts/school_layouts.py ROOT     (writes ROOT/host/school.families)
import os, re, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import AREA, q, obj, footer, span_down, place_text
import block_tables as bt
import families
import leaves

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# blockcard's files, hand-written and generated (block_*.py write theirs beside this output first)
BLOCKCARD = [os.path.join(ROOT, "layouts", "blockcard"), os.path.join(kit.root(), "blockcard")]
GEN = kit.stamp("school_layouts.py")

ENR, ENR912, TCH, CLS, nv, yes, no = bt.ENR, bt.ENR912, bt.TCH, bt.CLS, bt.nv, bt.yes, bt.no

# ---------------------------------------------------------------- the members
# What a member shows, by the suffix the dispatcher appended to the base name (without the "_G"
# or "_Ts" of a group or a time series, which the leaf's variant tells): its shape and flavour.
# Shapes: one (the state in one row), dst (a row per district), blk (per block of a district),
# blkall (per block of every district), cls (per cluster of a block), pan (per panchayat of a
# district), sch (a list of schools), ts (a row per year: every time series). Flavours: abs
# figures, pct percentages, grp a graph. Which names exist and what each is passed come from the
# dispatcher's leaves (build/leaves/sch.tsv), never from here.
SHAPES = {"_State": ("one", "abs"), "_Dst": ("dst", "abs"), "_Dst_P": ("dst", "pct"), "_Dst_Grp": ("dst", "grp"),
          "_Sch": ("sch", "abs"), "_Blk_All": ("blkall", "abs"), "_Blk": ("blk", "abs"), "_Blk_P": ("blk", "pct"),
          "_Cls": ("cls", "abs"), "_Cls_P": ("cls", "pct"), "_List": ("sch", "abs"), "_List_P": ("sch", "pct"),
          "_Pan": ("pan", "abs"), "": ("sch", "abs")}
PLACE = {"one": "State", "dst": "District", "blk": "Block", "blkall": "Block", "cls": "Cluster", "pan": "Panchayat",
         "sch": "School", "ts": "Year"}
SUBTITLE = {"one": "State", "dst": "District wise", "blk": "Block wise", "blkall": "Block wise (All Districts)",
            "cls": "Cluster wise", "pan": "Panchayat wise", "sch": "List of Schools", "ts": "Time Series"}

def member_shape(leaf):
    """(shape, flavour) of the layout a leaf retrieves."""
    suffix = leaf.layout[len(leaf.base):]
    core = suffix[:suffix.rfind("_")] if leaf.variant != "plain" else suffix
    if core not in SHAPES:
        raise SystemExit(f"school_layouts.py: {leaf.layout} (code {leaf.code}): no layout is designed for the suffix "
                         f"'{core}' the dispatcher appends to {leaf.base}")
    shape, flavour = SHAPES[core]
    return ("ts" if leaf.variant == "time series" else shape), flavour

# ---------------------------------------------------------------- the argument lists
# Each list is what the dispatcher passes at the level, in its order; @C@ is the alias whose codes
# the filters test.
CAT, MGT, RUR = kit.selection_filters("@C@")
MGTS = kit.mgt_filter("@C@.SchMgt", group=True)
YEAR = "@C@.Ac_Year = :TYear"
CATDESC = "(SELECT SchCat_Desc FROM KARVO_SchCat WHERE SchCat_Id = COALESCE(CAST(:TCat AS INTEGER), 0))"
MGTDESC = "(SELECT SchMgt_Desc FROM KARVO_SchMgt WHERE SchMgt_Id = COALESCE(CAST(:TMgt AS INTEGER), 0))"
ALLCAT = "(SELECT SchCat_Desc FROM KARVO_SchCat WHERE SchCat_Id = 0)"
ALLMGT = "(SELECT SchMgt_Desc FROM KARVO_SchMgt WHERE SchMgt_Id = 0)"
LOCNAME = {"blk": "TDistCd", "blkall": "TDistCd", "pan": "TDistCd", "cls": "TBlkCd", "one": "TCode", "sch": "TCode"}

def loc_test(a):
    # a location code of any level: the state (2 characters), a district (4), a block (6) or a
    # cluster (10); null or empty means every school (the state level passes the first two
    # characters of an empty district code)
    return (f"(COALESCE(CAST(:{a} AS VARCHAR(10)), '') = '' OR SUBSTR(@C@.SchCd, 1, 2) = :{a} OR SUBSTR(@C@.SchCd, 1, 4) = :{a}"
            f" OR k.BlkCd = :{a} OR k.CluCd = :{a})")

def argset(items, where):
    """items: (name, type) in order; where: the conditions; the header's texts follow the list."""
    names = [n for n, _ in items]
    return {"ARGS": "\n".join(f"  - {{name: {n}, type: {t}}}" for n, t in items),
            "WHERE": " AND ".join(where) if where else "1 = 1",
            "CATDESC": CATDESC if "TCat" in names else ALLCAT,
            "MGTDESC": ("''" if dict(items).get("TMgt") == "number list" else MGTDESC) if "TMgt" in names else ALLMGT,
            "AREA": AREA if "TRur" in names else "'All Areas'",
            # the place the page is of: the district of a block summary, the block of a cluster
            # summary, the place of a list; every district where no place is passed
            # (the code passed may be of any level, whatever the rows)
            "PLACETEXT": next((place_text(a) for a in ("TDistCd", "TBlkCd", "TCode") if a in names), "'All Districts'"),
            "YEARTEXT": "TYear" if "TYear" in names else "'Time Series'",
            # the year a row's ages and spans are counted from: the one asked for, or the row's own
            # where the years are the rows
            "YEARNUM": "CAST(SUBSTR(:TYear, 1, 4) AS INTEGER)" if "TYear" in names
                       else "CAST(SUBSTR(@C@.Ac_Year, 1, 4) AS INTEGER)"}

def args_for(leaves_of_name, shape, profile):
    """The argument list of a layout, in the order the dispatcher passes it, and its conditions,
    from the leaves that retrieve it (every leaf of a name passes the same types). The names are
    the kit's, the place passed first named by the rows' shape, a constant the family's threshold."""
    kinds = {tuple(t for _, t in l.args) for l in leaves_of_name}
    if len(kinds) != 1:
        raise SystemExit(f"school_layouts.py: {leaves_of_name[0].layout} is passed different argument lists: {sorted(kinds)}")
    loc = LOCNAME.get(shape, "TCode")
    items = leaves.arguments(leaves_of_name, kit.names(loc, only=READ), constants=(THRESHOLD.get(profile, "TLimit"),))
    where = [CONDITION[name](typ) if name in CONDITION else loc_test(name) for name, typ in items
             if name in CONDITION or name == loc]
    return items, where

# The selection values a dispatcher passes that the layouts read, and the condition each argument
# puts on the schools (a management group is a list of managements).
READ = ("isyear", *kit.FILTER_VALUES, "gitchsubject")
CONDITION = {"TYear": lambda t: YEAR, "TCat": lambda t: CAT, "TMgt": lambda t: MGTS if t == "number list" else MGT,
             "TRur": lambda t: RUR}

THRESHOLD = {"enr": "TotEnr", "tch": "TotTch"}

# ---------------------------------------------------------------- the texts of the members
SCHOOL = ["COALESCE(r.Enr_B, 0) Enr_B", "COALESCE(r.Enr_G, 0) Enr_G", "COALESCE(r.Enr9_B, 0) Enr9_B",
          "COALESCE(r.Enr9_G, 0) Enr9_G", "COALESCE(r.Tch_M, 0) Tch_M", "COALESCE(r.Tch_F, 0) Tch_F",
          "COALESCE(r.Tch_Nr, 0) Tch_Nr", f"{TCH} Tot_Tch", f"{CLS} Tot_Cls"]

def inner(shape, dist, measure=False, pct=False):
    pred = {"pan": "@PRED_PAN@", "blkall": "@PRED_ALL@", "ts": "@PRED_TS@"}.get(shape, "@PRED@")
    fields = (["@MEASURE@ Measure"] if measure else []) + ["SUBSTR(@C@.SchCd, 1, 2) StatCd", "SUBSTR(@C@.SchCd, 1, 4) DistCd", "k.BlkCd", "k.CluCd", "k.PanCd",
              "@C@.SchCd SchCd", "k.SchName", "@C@.Ac_Year Ac_Year", "@C@.SchCat SchCat", "@C@.SchMgt SchMgt",
              f"CASE WHEN {pred} THEN 1 ELSE 0 END P"] + SCHOOL
    if dist: fields += ["@BASE@ Base", "@BAND_FIELDS@" + ("@BAND_FIELDS_PCT@" if pct else "")]
    return ("SELECT " + ",\n        ".join(fields) + "\n      FROM @SOURCE@\n      WHERE @STATUS@ AND @WHERE@")

# what the place columns are, how the inner rows join their names, how they group
PLACE_SQL = {
    "one": (["s.StatCd place_code", "MAX(d.StatName) place_name"], kit.join("dst", "s.DistCd", outer=True), "s.StatCd"),
    "dst": (["s.DistCd place_code", "MAX(d.DistName) place_name"], kit.join("dst", "s.DistCd", outer=True), "s.DistCd"),
    "blk": (["s.BlkCd place_code", "MAX(b.BlkName) place_name"], kit.join("blk", "s.BlkCd", outer=True), "s.BlkCd"),
    "blkall": (["MAX(d.DistName) district_name", "s.BlkCd place_code", "MAX(b.BlkName) place_name"],
               f"{kit.join('blk', 's.BlkCd', outer=True)}\n    {kit.join('dst', 's.DistCd', outer=True)}", "s.BlkCd"),
    "cls": (["s.CluCd place_code", "MAX(c.CluName) place_name"], kit.join("cls", "s.CluCd", outer=True), "s.CluCd"),
    "pan": (["s.PanCd place_code", "MAX(p.PanName) place_name"], kit.join("pan", "s.PanCd", outer=True), "s.PanCd"),
    "ts": (["s.Ac_Year place_code", "MAX(d.StatName) place_name"], kit.join("dst", "s.DistCd", outer=True), "s.Ac_Year"),
}

SUM_ABS = [  # column, aggregate over the inner rows, heading line 1 (group), heading line 2
    ("total_schools", "COUNT(*)", "All Schools", ""),
    ("schools", "SUM(s.P)", "Schools", ""),
    ("total_boys", "SUM(s.P * s.Enr_B)", "Enrolment Class I - VIII", "Boys"),
    ("total_girls", "SUM(s.P * s.Enr_G)", None, "Girls"),
    ("total_enrolment", "SUM(s.P * (s.Enr_B + s.Enr_G))", None, "Total"),
    ("total_boys912", "SUM(s.P * s.Enr9_B)", "Enrolment Class IX - XII", "Boys"),
    ("total_girls912", "SUM(s.P * s.Enr9_G)", None, "Girls"),
    ("teachers_male", "SUM(s.P * s.Tch_M)", "Teachers", "Male"),
    ("teachers_female", "SUM(s.P * s.Tch_F)", None, "Female"),
    ("teachers_noresponse", "SUM(s.P * s.Tch_Nr)", None, "No Response"),
    ("total_teachers", "SUM(s.P * s.Tot_Tch)", None, "Total"),
    ("total_classrooms", "SUM(s.P * s.Tot_Cls)", "Classrooms", ""),
]
# percentages: (column, numerator, denominator, heading group, heading)
SUM_PCT_BASE = [("total_schools", "COUNT(*)"), ("schools", "SUM(s.P)"), ("all_enrolment", "SUM(s.Enr_B + s.Enr_G)"),
                ("total_enrolment", "SUM(s.P * (s.Enr_B + s.Enr_G))"), ("all_teachers", "SUM(s.Tot_Tch)"),
                ("total_teachers", "SUM(s.P * s.Tot_Tch)")]
SUM_PCT_COLS = [("total_schools", "Schools", "All"), ("schools", None, "@SHORT@"), ("pct_schools", None, "%"),
                ("all_enrolment", "Enrolment Class I - VIII", "All"), ("total_enrolment", None, "@SHORT@"),
                ("pct_enrolment", None, "%"),
                ("all_teachers", "Teachers", "All"), ("total_teachers", None, "@SHORT@"), ("pct_teachers", None, "%")]
PCTS = [("pct_schools", "schools", "total_schools"), ("pct_enrolment", "total_enrolment", "all_enrolment"),
        ("pct_teachers", "total_teachers", "all_teachers")]
LIST_COLS = [("total_boys", "s.Enr_B", "Enrolment Class I - VIII", "Boys"), ("total_girls", "s.Enr_G", None, "Girls"),
             ("total_enrolment", "s.Enr_B + s.Enr_G", None, "Total"),
             ("total_enrolment912", "s.Enr9_B + s.Enr9_G", "Class IX - XII", ""),
             ("teachers_male", "s.Tch_M", "Teachers", "Male"), ("teachers_female", "s.Tch_F", None, "Female"),
             ("teachers_noresponse", "s.Tch_Nr", None, "No Response"), ("total_teachers", "s.Tot_Tch", None, "Total"), ("total_classrooms", "s.Tot_Cls", "Classrooms", "")]
LIST_PCT = [("total_enrolment", "s.Enr_B + s.Enr_G", "Enrolment Class I - VIII", "Total"),
            ("total_girls", "s.Enr_G", None, "Girls"), ("pct_girls", None, None, "% Girls"),
            ("total_teachers", "s.Tot_Tch", "Teachers", "Total"), ("teachers_female", "s.Tch_F", None, "Female"),
            ("pct_female", None, None, "% Female")]
LIST_PCTS = [("pct_girls", "total_girls", "total_enrolment"), ("pct_female", "teachers_female", "total_teachers")]

def pct_expr(num, den, agg=False):
    n, d = (f"sum({num})", f"sum({den})") if agg else (num, den)
    return f"If({d} = 0, 0, {n} * 100 / {d})"

def header(shape):
    # the title: a text, or, where the family's title follows its threshold, an expression
    h = [kit.table_no(), '    - {@TITLEKEY@: "@SPACED@", name: "title_t"@TITLEFONT@, align: "center"}',
         obj(text="@LEAD@" + SUBTITLE[shape], name="subtitle_t", align="center", row=1), obj(column="place_text", row=2)]
    h += kit.category(2, "schcat_desc") + kit.management(2, "schmgt_desc", mark=True)
    return h + kit.area(3, expression="@AREA@") + kit.year(3, "@YEARTEXT@")

# What a save heads the texts every page of a family carries with: the place line over the table
# ("District : Chanira"), the category and the management.
PAGE_LABELS = {"place_text": "Place", "schcat_desc": "Category", "schmgt_desc": "Management"}

def label_cells(shape):
    if shape == "blkall":
        return [obj(column="district_name"), obj(column="place_code"), obj(column="place_name")], \
               ["district_name", "place_code", "place_name"], ["District", "Block Code", "Block Name"]
    if shape == "ts":
        return [obj(column="place_code"), obj(column="place_name")], ["place_code", "place_name"], ["Year", "State"]
    if shape == "sch":
        return [obj(column="cluster_name"), obj(column="place_code"), obj(column="place_name")], \
               ["cluster_name", "place_code", "place_name"], ["Cluster", "School Code", "School Name"]
    p = PLACE[shape]
    return [obj(column="place_code"), obj(column="place_name")], ["place_code", "place_name"], [f"{p} Code", f"{p} Name"]

def label_columns(shape):
    return [(c, "string") for c in label_cells(shape)[1]]

def headings(labels, heads, cols):
    """Two heading lines: groups over their figures (a group spans the figures up to the next
    group), then each figure; a figure without a group takes its heading on the first line."""
    h = [obj(text=t, row=4, over=n) for t, n in zip(heads, labels)]
    h += [obj(text="", row=5, over=n) for n in labels]
    i = 0
    while i < len(cols):
        c, grp, sub = cols[i]
        j = i + 1
        while j < len(cols) and cols[j][1] is None: j += 1
        span = [c, cols[j - 1][0]] if j - 1 > i else c
        h.append(obj(text=grp if grp is not None else sub, row=4, over=span))
        for k in range(i, j):
            ck, _, sk = cols[k]
            h.append(obj(text=sk if j - 1 > i or grp is None else "", row=5, align="right", over=ck))
        i = j
    return h

def layout(shape, flavour, sql, cols, heads_cols, computed=(), sums=None, sort=None, groups=()):
    """A tabular member: cols are (name, type); heads_cols (name, group, heading) of the figures;
    groups the lines of its groups, if any."""
    cells, labels, heads = label_cells(shape)
    figures = [c for c, _, _ in heads_cols]
    lines = [GEN, "name: @NAME@", "style: tabular", "orientation: landscape", "arguments:", "@ARGS@", "sql: |"]
    lines += ["  " + l for l in sql.split("\n")]
    # each figure carries its headings (its group's and its own) as its label (saves head it so)
    label, group = {**LIST_LABELS, **dict(zip(labels, heads)), **PAGE_LABELS}, None
    for c, g, h in heads_cols:
        if g is not None: group = g
        label[c] = " ".join(x for x in (group, h) if x)
    lines.append("columns:")
    for c, t in cols:
        lines.append(f"  - {{name: {c}, type: {t}" + (', format: "#,##0"' if t == "number" else "")
                     + (f", label: {q(label[c])}" if label.get(c) else "") + "}")
    if computed:
        lines.append("computed:")
        for n, e in computed: lines.append(f"  - {{name: {n}, expression: {q(e)}, format: \"0.00\"}}")
    lines.append("grid: [" + ", ".join(labels + figures) + "]")
    lines += ["bands:", "  header:"] + span_down(header(shape) + headings(labels, heads, heads_cols))
    lines += ["  detail:"] + cells
    comp = {n for n, _ in computed}
    lines += [obj(column=c, format="0.00", align="right") if c in comp else obj(column=c, align="right") for c in figures]
    # the years as rows have no total: a school open in two years would count twice
    if shape != "ts":
        total = {"sch": "All Schools", "one": "Total"}.get(shape, f"All {PLACE[shape]}s")
        lines += ["  summary:", obj(text=total, over=[labels[0], labels[-1]])]
        sums = sums or {}
        for c in figures:
            if c == "measure": continue   # a school's days: no sum
            e = sums.get(c, f"sum({c})")
            lines.append(obj(expression=e, name=f"s_{c}", format="0.00" if c in comp else "#,##0", align="right", over=c))
    lines += footer()
    lines += list(groups)
    lines.append(f"sort: {q(sort or ('district_name A, place_name A' if shape == 'blkall' else 'place_code A'))}")
    return "\n".join(lines) + "\n"

def grouped(shape, aggs, where_outer=""):
    place, join, by = PLACE_SQL[shape]
    sel = place + ["@CATDESC@ schcat_desc", "@MGTDESC@ schmgt_desc", "@PLACETEXT@ place_text"] + [f"COALESCE({e}, 0) {c}" if e != "COUNT(*)" else f"{e} {c}" for c, e in aggs]
    return ("SELECT " + ",\n    ".join(sel) + f"\n  FROM (\n      {inner(shape, False)}\n    ) s\n    {join}"
            + where_outer + f"\n  GROUP BY {by}")

def school_list(fields, dist=False, measure=False):
    sel = ["s.SchCd place_code", "s.SchName place_name", "c.CluName cluster_name", "@CATDESC@ schcat_desc",
           "@MGTDESC@ schmgt_desc", "@PLACETEXT@ place_text"] + [f"{e} {c}" for c, e in fields] + \
          ["s.CluCd cluster_code", "b.BlkName block_name", "d.DistName district_name"]
    return ("SELECT " + ",\n    ".join(sel) + f"\n  FROM (\n      {inner('sch', dist, measure)}\n    ) s\n"
            f"    {kit.join('cls', 's.CluCd', outer=True)}\n    {kit.join('blk', 's.BlkCd', outer=True)}\n"
            f"    {kit.join('dst', 's.DistCd', outer=True)}\n  WHERE s.P = 1")

# The schools of a list stand in groups of one cluster each, by its code (clusters of two blocks
# or districts may share a name), headed by the cluster's name, its block and its district.
LIST_PLACE = [("cluster_code", "string"), ("block_name", "string"), ("district_name", "string")]
LIST_LABELS = {"cluster_code": "Cluster Code", "block_name": "Block", "district_name": "District"}
LIST_GROUPS = ["groups:", "  - by: [cluster_code]", "    header:",
               "  " + obj(text="Cluster :"), "  " + obj(column="cluster_name", name="g_cluster_name"),
               "  " + obj(text="Block :"), "  " + obj(column="block_name", name="g_block_name"),
               "  " + obj(text="District :"), "  " + obj(column="district_name", name="g_district_name")]
LIST_SORT = "cluster_name A, cluster_code A, place_code A"

def graph(shape, value, value_head, bands=False):
    """A column chart of the places: of one figure, or with bands, of each band of the family (a
    series each, the family's @BAND_SERIES@ rows crossed with the schools, @BAND_PICK@ the band's
    figure of a school)."""
    place, join, by = PLACE_SQL[shape]
    series = ["bs.band_head series", "bs.band_no band_no"] if bands else []
    sql = ("SELECT " + ",\n    ".join(place + ["@CATDESC@ schcat_desc", "@MGTDESC@ schmgt_desc", "@PLACETEXT@ place_text"] + series +
                                      [f"COALESCE({value}, 0) figure"])
           + f"\n  FROM (\n      {inner(shape, bands or 's.B' in value)}\n    ) s\n"
           + ("    CROSS JOIN (@BAND_SERIES@) bs\n" if bands else "")
           + f"    {join}\n  GROUP BY {by}" + (", bs.band_no, bs.band_head" if bands else ""))
    lines = [GEN, "name: @NAME@", "style: graph", "orientation: landscape", "arguments:", "@ARGS@", "sql: |"]
    lines += ["  " + l for l in sql.split("\n")]
    # the chart's category, series and value take the names of its axes
    label = dict(zip(label_cells(shape)[1], label_cells(shape)[2]), **PAGE_LABELS, band_no="@BANDHEAD@ No.")
    names = ["place_code", "place_name", "schcat_desc", "schmgt_desc", "place_text"] + (["series", "band_no"] if bands else [])
    lines += ["columns:"] + [f"  - {{name: {c}, type: {'number' if c == 'band_no' else 'string'}"
                             + (f", label: {q(label[c])}" if c in label else "") + "}" for c in names]
    lines += ["  - {name: figure, type: number}"]
    # The chart sums its rows by category: a time series is charted by its years (each row one
    # year of the same place), every other shape by its places' names.
    category = "place_code" if shape == "ts" else "place_name"
    lines.append(f"graph: {{type: column, title: {q('@TITLE@')}, category: \"{category}\", value: \"figure\", "
                 + ("series: \"series\", seriesaxis: \"@BANDHEAD@\", " if bands else "")
                 + f"categoryaxis: {q(PLACE[shape])}, valueaxis: {q(value_head)}}}")
    lines += ["bands:", "  header:"] + header(shape) + footer()
    lines.append('sort: "place_code A' + (', band_no A"' if bands else '"'))
    return "\n".join(lines) + "\n"

# A list of the schools of a family of counts by a measure (the days a school works) shows each
# school's measure, headed @MEASUREHEAD@, before its pupils.
MEASURE_COL = [("measure", "s.Measure", "@MEASUREHEAD@", "")]

def summary_text(shape, flavour, measure=False):
    if flavour == "grp":
        return graph(shape, "SUM(s.P)", "@SHORT@")
    if shape == "sch":
        if flavour == "pct":
            f = [(c, e) for c, e, _, _ in LIST_PCT if e]
            cols = [(c, "string") for c in ["place_code", "place_name", "cluster_name", "schcat_desc", "schmgt_desc", "place_text"]] + \
                   [(c, "number") for c, _ in f]
            comp = [(n, pct_expr(a, b)) for n, a, b in LIST_PCTS]
            sums = {n: pct_expr(a, b, True) for n, a, b in LIST_PCTS}
            return layout(shape, flavour, school_list(f), cols + LIST_PLACE, [(c, g, h) for c, _, g, h in LIST_PCT], comp,
                          sums, LIST_SORT, LIST_GROUPS)
        listed = (MEASURE_COL if measure else []) + LIST_COLS
        f = [(c, e) for c, e, _, _ in listed]
        cols = [(c, "string") for c in ["place_code", "place_name", "cluster_name", "schcat_desc", "schmgt_desc", "place_text"]] + \
               [(c, "number") for c, _ in f]
        return layout(shape, flavour, school_list(f, measure=measure), cols + LIST_PLACE,
                      [(c, g, h) for c, _, g, h in listed], sort=LIST_SORT, groups=LIST_GROUPS)
    if flavour == "pct":
        cols = label_columns(shape) + [("schcat_desc", "string"), ("schmgt_desc", "string"), ("place_text", "string")] + [(c, "number") for c, _ in SUM_PCT_BASE]
        comp = [(n, pct_expr(a, b)) for n, a, b in PCTS]
        sums = {n: pct_expr(a, b, True) for n, a, b in PCTS}
        return layout(shape, flavour, grouped(shape, SUM_PCT_BASE), cols, SUM_PCT_COLS, comp, sums)
    cols = label_columns(shape) + [("schcat_desc", "string"), ("schmgt_desc", "string"), ("place_text", "string")] + [(c, "number") for c, _, _, _ in SUM_ABS]
    return layout(shape, flavour, grouped(shape, [(c, e) for c, e, _, _ in SUM_ABS]), cols,
                  [(c, g, h) for c, _, g, h in SUM_ABS])

# The columns (school-level figures added up per place) of a family of counts: @BAND_*@ places
# are filled from the family, which has up to MAXB of them; a family with fewer leaves the rest
# out through its own @BAND_...@ values.
def dist_text(shape, flavour, measure=False):
    if flavour == "grp":
        return graph(shape, "SUM(s.P * (@BAND_PICK@))", "@BASEHEAD@", bands=True)
    if shape == "sch":
        return summary_text(shape, flavour, measure)
    place, join, by = PLACE_SQL[shape]
    pct = flavour == "pct"
    # the percentage form's own counts (@BAND_*_PCT@, empty but in code 65) follow the bands'
    sel = place + ["@CATDESC@ schcat_desc", "@MGTDESC@ schmgt_desc", "@PLACETEXT@ place_text", "COALESCE(SUM(s.P * s.Base), 0) total_base",
                   "@BAND_SUMS@" + ("@BAND_SUMS_PCT@" if pct else "")]
    sql = ("SELECT " + ",\n    ".join(sel) + f"\n  FROM (\n      {inner(shape, True, pct=pct)}\n    ) s\n    {join}\n  GROUP BY {by}")
    cells, labels, heads = label_cells(shape)
    lines = [GEN, "name: @NAME@", "style: tabular", "orientation: landscape", "arguments:", "@ARGS@", "sql: |"]
    lines += ["  " + l for l in sql.split("\n")]
    lines.append("columns:")
    label = dict(zip(labels, heads), total_base="@BASEHEAD@", **PAGE_LABELS)
    for c, t in label_columns(shape) + [("schcat_desc", "string"), ("schmgt_desc", "string"), ("place_text", "string"), ("total_base", "number")]:
        lines.append(f"  - {{name: {c}, type: {t}" + (', format: "#,##0"' if t == "number" else "")
                     + (f", label: {q(label[c])}" if c in label else "") + "}")
    lines.append("@BAND_COLUMNS@" + ("@BAND_COLUMNS_PCT@" if pct else ""))
    if pct: lines += ["computed:", "@BAND_PCT_COMPUTED@"]
    lines.append("grid: [" + ", ".join(labels + ["total_base"]) + ", @BAND_GRID_" + ("PCT" if pct else "ABS") + "@]")
    lines += ["bands:", "  header:"] + span_down(
        header(shape) + [obj(text=t, row=4, over=n) for t, n in zip(heads, labels)] +
        [obj(text="", row=5, over=n) for n in labels] +
        [obj(text="@BASEHEAD@", row=4, over="total_base"), obj(text="", row=5, over="total_base"),
         "@BAND_HEAD_" + ("PCT" if pct else "ABS") + "@"])
    lines += ["  detail:"] + cells + [obj(column="total_base", align="right"), "@BAND_DETAIL_" + ("PCT" if pct else "ABS") + "@"]
    if shape != "ts":   # no total over the years (see layout())
        total = {"one": "Total"}.get(shape, f"All {PLACE[shape]}s")
        lines += ["  summary:", obj(text=total, over=[labels[0], labels[-1]]),
                  obj(expression="sum(total_base)", name="s_total_base", format="#,##0", align="right", over="total_base"),
                  "@BAND_SUMMARY_" + ("PCT" if pct else "ABS") + "@@BAND_NOTE@"]
    lines += footer()
    lines.append(f"sort: {q('district_name A, place_name A' if shape == 'blkall' else 'place_code A')}")
    return "\n".join(lines) + "\n"

CARD_ITEMS = [("COALESCE(e.Water, 9) NOT IN (5, 9)", "Drinking Water"), ("COALESCE(e.Electric_YN, 9) = 1", "Electricity"),
              ("COALESCE(e.Toilet_G, 0) > 0", "Girls Toilet"), ("COALESCE(e.ToiletB, 0) + COALESCE(e.Toilet_C, 0) > 0", "Boys Toilet"),
              ("COALESCE(e.Ramps_YN, 9) = 1", "Ramps"), ("COALESCE(e.PGround_YN, 9) = 1", "Playground"),
              ("COALESCE(e.BndryWall, 9) NOT IN (5, 9)", "Boundary Wall"), ("COALESCE(e.Computer, 0) > 0", "Computers")]

def card_text():
    """One card per school that passes: where it is, its pupils, teachers and classrooms, and
    whether it has each of the items the card lists (@BAND_FIELDS@ of the family)."""
    n = len(CARD_ITEMS)
    sel = ["s.SchCd school_code", "s.SchName school_name", "s.Ac_Year ac_year", "d.DistName district_name",
           "b.BlkName block_name", "c.CluName cluster_name", "ct.SchCat_Desc category", "mg.SchMgt_Desc management",
           "s.Enr_B enr_b", "s.Enr_G enr_g", "s.Enr9_B enr9_b", "s.Enr9_G enr9_g", "s.Tch_M tch_m", "s.Tch_F tch_f",
           "s.Tch_Nr tch_nr", "s.Tot_Tch tot_tch", "s.Tot_Cls tot_cls"] + [f"s.B{i + 1} b{i + 1}" for i in range(n)]
    sql = ("SELECT " + ",\n    ".join(sel) + f"\n  FROM (\n      {inner('sch', True)}\n    ) s\n"
           f"    {kit.join('dst', 's.DistCd', outer=True)}\n    {kit.join('blk', 's.BlkCd', outer=True)}\n"
           f"    {kit.join('cls', 's.CluCd', outer=True)}\n    LEFT JOIN KARVO_SchCat ct ON ct.SchCat_Id = s.SchCat\n"
           "    LEFT JOIN KARVO_SchMgt mg ON mg.SchMgt_Id = s.SchMgt\n  WHERE s.P = 1")
    texts = ["school_code", "school_name", "ac_year", "district_name", "block_name", "cluster_name", "category", "management"]
    nums = ["enr_b", "enr_g", "enr9_b", "enr9_g", "tch_m", "tch_f", "tch_nr", "tot_tch", "tot_cls"] + [f"b{i + 1}" for i in range(n)]
    lines = [GEN, "name: @NAME@", "style: freeform", "arguments:", "@ARGS@", "sql: |"] + ["  " + l for l in sql.split("\n")]
    # a save heads each column as the card names it
    card = {"school_code": "School Code", "school_name": "School Name", "ac_year": "Year", "district_name": "District",
            "block_name": "Block", "cluster_name": "Cluster", "category": "Category", "management": "Management",
            "enr_b": "Enrolment Class I - VIII Boys", "enr_g": "Enrolment Class I - VIII Girls",
            "enr9_b": "Enrolment Class IX - XII Boys", "enr9_g": "Enrolment Class IX - XII Girls",
            "tch_m": "Teachers Male", "tch_f": "Teachers Female", "tch_nr": "Teachers No Response",
            "tot_tch": "Teachers Total", "tot_cls": "Classrooms"}
    card.update({f"b{i + 1}": label for i, (_, label) in enumerate(CARD_ITEMS)})
    lines += ["columns:"] + [f"  - {{name: {c}, type: string, label: {q(card[c])}}}" for c in texts] + \
             [f"  - {{name: {c}, type: number, format: \"#,##0\", label: {q(card[c])}}}" for c in nums]
    lines += ["computed:", "  - {name: ptr, expression: \"If(tot_tch = 0, 0, (enr_b + enr_g) / tot_tch)\", format: \"0.0\"}",
              "  - {name: scr, expression: \"If(tot_cls = 0, 0, (enr_b + enr_g) / tot_cls)\", format: \"0.0\"}"]
    lines += ["sections:", "  - {name: title}", "  - {name: ident, widths: [3, 5, 3, 5]}",
              "  - {name: figures, title: \"Pupils, Teachers and Classrooms\", widths: [5, 2, 2, 2, 2]}",
              "  - {name: items, title: \"Facilities\", widths: [3, 1, 3, 1, 3, 1, 3, 1]}"]
    det = ["    - {text: \"Table No. :\", name: \"t_tableno\", section: title, row: 0}",
           "    - {expression: \"'SCHOOL REPORT CARD : ' + ac_year\", name: \"title_c\", font: \"Arial 10 bold\", align: \"center\", section: title, row: 1}",
           "    - {text: \"\", name: \"t_mgt\", section: title, row: 2}"]
    ident = [("School Code", "school_code", "School Name", "school_name"), ("District", "district_name", "Block", "block_name"),
             ("Cluster", "cluster_name", "Category", "category"), ("Management", "management", "Year", "ac_year")]
    for r, (a, ca, b_, cb) in enumerate(ident):
        for t, c in ((a, ca), (b_, cb)):
            det += [f"    - {{text: {q(t)}, section: ident, row: {r}}}", f"    - {{column: {q(c)}, font: \"bold\", section: ident, row: {r}}}"]
    fig = [("", ["Boys", "Girls", "Total", ""]), ("Enrolment Class I - VIII", ["enr_b", "enr_g", "enr_b + enr_g", None]),
           ("Enrolment Class IX - XII", ["enr9_b", "enr9_g", "enr9_b + enr9_g", None]),
           ("", ["Male", "Female", "No Response", "Total"]), ("Teachers", ["tch_m", "tch_f", "tch_nr", "tot_tch"]),
           ("", ["Classrooms", "Pupils per Teacher", "Pupils per Classroom", ""]), ("Classrooms and Ratios", ["tot_cls", "ptr", "scr", None])]
    for r, (label, cells) in enumerate(fig):
        det.append(f"    - {{text: {q(label)}, section: figures, row: {r}}}")
        for c in cells:
            if c is None: det.append(f"    - {{text: \"\", section: figures, row: {r}}}")
            elif c[:1].isupper() or c in ("",): det.append(f"    - {{text: {q(c)}, align: \"right\", section: figures, row: {r}}}")
            elif "+" in c: det.append(f"    - {{expression: {q(c)}, format: \"#,##0\", align: \"right\", section: figures, row: {r}}}")
            else: det.append(f"    - {{column: {q(c)}, align: \"right\", section: figures, row: {r}}}")
    for i, (_, label) in enumerate(CARD_ITEMS):
        r = i // 4
        det += [f"    - {{text: {q(label)}, section: items, row: {r}}}",
                f"    - {{expression: \"If(b{i + 1} = 1, 'Yes', 'No')\", name: \"item{i + 1}_c\", font: \"bold\", section: items, row: {r}}}"]
    lines += ["bands:", "  detail:"] + det + footer()
    lines.append('sort: "school_code A"')
    return "\n".join(lines) + "\n"

def band_values(bands, share=None, base="1", held=None, note=None):
    """The family's @BAND_*@ values from (inner expression, heading) pairs; the group heading over
    them is @BANDHEAD@. The percentages are each column that is a part of the base (a 0/1 test of
    the schools, or any column where base is not the schools' 1) per 100 of the base, the other
    columns their sums; or with share (part,
    whole, heading: band numbers from 1) the columns themselves and then the part per 100 of the
    whole, by row and over the sums (0 where the whole is 0). held (group heading, [(0/1 test of a
    school, heading)]): the percentage form shows the bands' sums and then, under the group heading,
    the schools that pass each test per 100 of the base (its own counts w1 ...). note (text, when it
    shows): a line under the table, for bands or tests that are null (the census of the year does
    not hold the item: their sums stay empty)."""
    n = len(bands)
    cols = [f"b{i + 1}" for i in range(n)]
    pcols = [f"p{i + 1}" for i in range(n)]
    v = {"BAND_FIELDS": ",\n        ".join(f"{e} B{i + 1}" for i, (e, _) in enumerate(bands)),
         # a place's row has schools: a sum is null only where no school holds the item
         "BAND_SUMS": ",\n    ".join((f"SUM(s.P * s.B{i + 1})" if note else f"COALESCE(SUM(s.P * s.B{i + 1}), 0)") +
                                    f" b{i + 1}" for i in range(n)),
         "BAND_COLUMNS": "\n".join(f"  - {{name: {c}, type: number, format: \"#,##0\", label: {q('@BANDHEAD@ ' + h.replace(chr(92) + 'r', ' '))}}}"
                                   for c, (_, h) in zip(cols, bands)),
         "BAND_PCT_COMPUTED": "\n".join(f"  - {{name: {p}, expression: {q(pct_expr(c, 'total_base'))}, format: \"0.00\"}}"
                                        for c, p in zip(cols, pcols)),
         "BAND_GRID_ABS": ", ".join(cols), "BAND_GRID_PCT": ", ".join(pcols),
         # the chart's series: a row per band, and a school's figure of the band of the row
         "BAND_SERIES": " UNION ALL ".join(f"SELECT {i + 1} band_no, '{h.replace(chr(92) + 'r', ' ').replace(chr(39), chr(39) * 2)}' band_head"
                                           for i, (_, h) in enumerate(bands)),
         "BAND_PICK": "CASE bs.band_no " + " ".join(f"WHEN {i + 1} THEN s.B{i + 1}" for i in range(n)) + " END",
         "BAND_FIELDS_PCT": "", "BAND_SUMS_PCT": "", "BAND_COLUMNS_PCT": "",
         "BAND_NOTE": "\n" + obj(text=note[0], name="note_t", visible=note[1], row=1) if note else ""}
    for kind, names, fmt in (("ABS", cols, "#,##0"), ("PCT", pcols, "0.00")):
        span = [names[0], names[-1]] if n > 1 else names[0]
        v[f"BAND_HEAD_{kind}"] = "\n".join([obj(text="@BANDHEAD@" + (" (%)" if kind == "PCT" else ""), row=4, over=span)] +
                                           [obj(text=h, row=5, align="right", over=c) for c, (_, h) in zip(names, bands)])
        v[f"BAND_DETAIL_{kind}"] = "\n".join(obj(column=c, format=fmt, align="right") for c in names)
        v[f"BAND_SUMMARY_{kind}"] = "\n".join(
            obj(expression=f"sum({c})" if kind == "ABS" else pct_expr(b, "total_base", True), name=f"s_{c}", format=fmt,
                align="right", over=c) for c, b in zip(names, cols))
    # A band that is not a part of the base (pupils, teachers or toilets summed over schools
    # counted as the base) is no percentage of it: the percentage form shows its sum, and heads
    # only the shares with "(%)".
    parts = [base != "1" or (e.startswith("CASE WHEN ") and e.endswith(" THEN 1 ELSE 0 END")) for e, _ in bands]
    if not share and not all(parts):
        shown = [p if part else c for c, p, part in zip(cols, pcols, parts)]
        v.update(BAND_PCT_COMPUTED="\n".join(f"  - {{name: {p}, expression: {q(pct_expr(c, 'total_base'))}, format: \"0.00\"}}"
                                             for c, p, part in zip(cols, pcols, parts) if part) or "  []",
                 BAND_GRID_PCT=", ".join(shown),
                 BAND_HEAD_PCT="\n".join([obj(text="@BANDHEAD@", row=4, over=[shown[0], shown[-1]] if n > 1 else shown[0])] +
                                         [obj(text=h + (" (%)" if part else ""), row=5, align="right", over=c)
                                          for c, (_, h), part in zip(shown, bands, parts)]),
                 BAND_DETAIL_PCT="\n".join(obj(column=c, format="0.00", align="right") if part else obj(column=c, align="right")
                                           for c, part in zip(shown, parts)),
                 BAND_SUMMARY_PCT="\n".join(
                     obj(expression=pct_expr(b, "total_base", True) if part else f"sum({b})", name=f"s_{c}",
                         format="0.00" if part else "#,##0", align="right", over=c) for c, b, part in zip(shown, cols, parts)))
    if held:
        # the bands' sums, then the shares of the schools that hold each item
        head, tests = held
        w = [f"w{j + 1}" for j in range(len(tests))]
        qs = [f"q{j + 1}" for j in range(len(tests))]
        v.update(BAND_FIELDS_PCT="".join(f",\n        {t} W{j + 1}" for j, (t, _) in enumerate(tests)),
                 BAND_SUMS_PCT="".join(f",\n    SUM(s.P * s.W{j + 1}) w{j + 1}" for j in range(len(tests))),
                 BAND_COLUMNS_PCT="".join(f"\n  - {{name: {c}, type: number, format: \"#,##0\", label: {q(head + ' ' + h)}}}"
                                          for c, (_, h) in zip(w, tests)),
                 BAND_PCT_COMPUTED="\n".join(f"  - {{name: {p}, expression: {q(pct_expr(c, 'total_base'))}, format: \"0.00\"}}"
                                             for c, p in zip(w, qs)),
                 BAND_GRID_PCT=", ".join(cols + qs),
                 BAND_HEAD_PCT="\n".join([obj(text="@BANDHEAD@", row=4, over=[cols[0], cols[-1]] if n > 1 else cols[0]),
                                          obj(text=head + " (%)", row=4, over=[qs[0], qs[-1]] if len(qs) > 1 else qs[0])] +
                                         [obj(text=h, row=5, align="right", over=c) for c, (_, h) in zip(cols + qs, bands + tests)]),
                 BAND_DETAIL_PCT="\n".join([obj(column=c, align="right") for c in cols] +
                                           [obj(column=p, format="0.00", align="right") for p in qs]),
                 BAND_SUMMARY_PCT="\n".join(
                     [obj(expression=f"sum({c})", name=f"s_{c}", format="#,##0", align="right", over=c) for c in cols] +
                     [obj(expression=pct_expr(c, "total_base", True), name=f"s_{p}", format="0.00", align="right", over=p)
                      for c, p in zip(w, qs)]))
    if share:
        part, whole, heading = f"b{share[0]}", f"b{share[1]}", share[2]
        v.update(BAND_PCT_COMPUTED=f"  - {{name: p1, expression: {q(pct_expr(part, whole))}, format: \"0.00\"}}",
                 BAND_GRID_PCT=", ".join(cols + ["p1"]),
                 BAND_HEAD_PCT="\n".join([obj(text="@BANDHEAD@", row=4, over=[cols[0], "p1"])] +
                                         [obj(text=h, row=5, align="right", over=c) for c, (_, h) in zip(cols, bands)] +
                                         [obj(text=heading, row=5, align="right", over="p1")]),
                 BAND_DETAIL_PCT="\n".join([obj(column=c, align="right") for c in cols] +
                                           [obj(column="p1", format="0.00", align="right")]),
                 BAND_SUMMARY_PCT="\n".join(
                     [obj(expression=f"sum({c})", name=f"s_{c}", format="#,##0", align="right", over=c) for c in cols] +
                     [obj(expression=pct_expr(part, whole, True), name="s_p1", format="0.00", align="right", over="p1")]))
    return v

# ---------------------------------------------------------------- the families
# The titles of the school reports, as the report catalogue holds them (category 1)
TITLES = leaves.titles(1)
TITLES.update({54: "Schools by Grade", 55: "Schools with No Response in data items", 99: "District Report Card",
               138: "RTE Compliance Schools - All Criteria Merged"})
FAMILIES = []  # (base name, code, kind, values, profile: "enr" or "tch" names the threshold passed)
# Families that two codes share, telling them apart by the threshold they pass: the test of the
# threshold, the code whose title a page takes when it holds, the code otherwise. Codes 42 and 47
# count the schools without a female teacher among 2 teachers or more, and among any.
TITLE_BY_FLOOR = {"dw_rep_schwith0femtch": ("TotTch >= 2", 42, 47)}

def blk_preds(stem):
    """The block layouts' tests of a family: the district's, every district's, the panchayats'."""
    preds = bt.SUMMARY[stem][2]
    p = preds.get("blk") or "1 = 1"
    return p, preds.get("blk_all") or p, preds.get("pan") or p

def S(name, code, pred, short=None, profile="std", **values):
    """A count of the schools that pass pred (a stem of block_tables.py, or a test of its own)."""
    if pred in bt.SUMMARY:
        short = short or bt.SUMMARY[pred][1]
        p, pa, pp = blk_preds(pred)
    else:
        p = pa = pp = pred or "1 = 1"
    FAMILIES.append((name, code, "sum", dict(PRED=p, PRED_ALL=values.pop("PRED_ALL", pa), PRED_PAN=values.pop("PRED_PAN", pp),
                                             SHORT=short or TITLES[code], **values), profile))

def L(name, code, pred, short=None, profile="std", **values):
    """A list of the schools that pass pred."""
    S(name, code, pred, short, profile, **values)

def D(name, code, bands, bandhead, pred="1 = 1", base="1", basehead="Schools", profile="std", share=None, held=None,
      note=None, **values):
    """Per place, the sum over the schools that pass pred of each band's value (a 0/1 test or a
    figure); the percentages are of the sum of base, or the share of one band in another.
    MEASURE and MEASUREHEAD in values: the lists of schools show each school's measure."""
    v = dict(PRED=pred, PRED_ALL=pred, PRED_PAN=pred, SHORT=basehead, BASE=base, BASEHEAD=basehead, BANDHEAD=bandhead, **values)
    v.update(band_values(bands, share, base, held, note))
    FAMILIES.append((name, code, "dist", v, profile))

def flag(test):
    return f"CASE WHEN {test} THEN 1 ELSE 0 END"

def from_distribution(stem):
    code, title, variants, measure, bands, extra, *den = bt.DISTRIBUTION[stem]
    den = den[0] if den else None
    conds = [c for v, c in extra.items() if v in ("*", "blk")]
    return [(flag(bt.band_test(measure, den, b)), h) for b, h in bands], " AND ".join(conds) or "1 = 1", bt.BAND_HEADING[stem]

def Dstem(name, code, stem, profile="std"):
    bands, pred, head = from_distribution(stem)
    D(name, code, bands, head, pred, profile=profile)

def coded(col, codes, null=9):
    return [(flag(f"COALESCE({col}, {null}) = {c}"), t) for c, t in codes]

# the census code tables' own texts
WATER, WALL, BLDST = kit.codes("water"), kit.codes("boundaryWall"), kit.codes("buildingStatus")
# The school categories' column headings: the code table's texts, shortened where they run long;
# the golden pages of the family hold these.
CATS = kit.category_heads(short=[("Secondary/Higher Secondary", "Sec./H.Sec."), ("Secondary", "Sec.")])
DAYS = [((None, 125), "Upto 125"), ((126, 150), "126 - 150"), ((151, 175), "151 - 175"), ((176, 200), "176 - 200"),
        ((201, 225), "201 - 225"), ((226, 250), "226 - 250"), ((251, None), "Above 250")]

def days(col):
    out = []
    for (lo, hi), h in DAYS:
        t = [f"COALESCE({col}, 0) >= {lo}"] if lo is not None else []
        if hi is not None: t.append(f"COALESCE({col}, 0) <= {hi}")
        out.append((flag(" AND ".join(t)), h))
    return out

FAC = [("e.Blackboard", "> 0", "Blackboard"), ("e.AnandClass", "> 0", "Ground Level Blackboard"),
       ("e.Toilet_C", "= 1", "Common Toilet"), ("e.Toilet_G", "= 1", "Girls Toilet"), ("e.Electric_YN", "= 1", "Electricity"),
       ("e.BookBank_YN", "= 1", "Book Bank"), ("e.PGround_YN", "= 1", "Playground"), ("e.Ramps_YN", "= 1", "Ramps"),
       ("e.MedChk_YN", "= 1", "Medical Checkup"), ("e.Computer", "> 0", "Computers"), ("e.FurnStu", "IN (1, 2)", "Furniture for Students"),
       ("e.FurnTch", "IN (1, 2)", "Furniture for Teachers"), ("e.KitShed", "= 1", "Kitchen Shed")]
def facilities(with_, extra=()):
    out = []
    for col, test, h in list(FAC) + list(extra):
        null = 0 if test.startswith(">") else 9
        if with_: out.append((flag(f"COALESCE({col}, {null}) {test}"), h))
        else:
            neg = "= 0" if test.startswith(">") else ("IN (3, 9)" if "IN" in test else "IN (2, 9)")
            out.append((flag(f"COALESCE({col}, {null}) {neg}"), h))
    return out
FAC09 = [("e9.ToiletB", "> 0", "Boys Toilet"), ("e9.HandWash_YN", "= 1", "Handwash"), ("e9.Library_YN", "= 1", "Library")]
FAC12 = FAC09 + [("m9.Smc_YN", "= 1", "School Management Committee"), ("m9.Cce_YN", "= 1", "CCE"), ("e.HMRoom_YN", "= 1", "HM Room")]

def wn(name_with, name_without, code, stem_with, stem_without):
    S(name_with, code, stem_with)
    S(name_without, code, stem_without)

HM = bt.HM
ENR50 = f"{ENR} <= :TotEnr"
SUBJECT = "(t.Main_Taught1 = {s} OR t.Main_Taught2 = {s})"
def no_teacher_of(subjects):
    s = " OR ".join(SUBJECT.format(s=x) for x in subjects)
    return f"NOT EXISTS (SELECT 1 FROM KARVO_Teacher t WHERE t.SchCd = r.SchCd AND t.Ac_Year = r.Ac_Year AND ({s}))"
def required(per, have):
    # the rooms or teachers needed above `have` at `per` pupils each: Ceiling(Round(enr / per - have, 1))
    return f"CASE WHEN {ENR} > {per} * {have} THEN (({ENR} * 10 + {per} / 2) / {per} - 10 * {have} + 9) / 10 ELSE 0 END"

# codes 0 to 40
# the school report cards: one card per school of the place (every level's name shows the cards)
D("dw_rpt_schrepcrd_2012", 0, [(flag(t), h) for t, h in CARD_ITEMS], "Schools")
FAMILIES[-1] = FAMILIES[-1][:2] + ("card",) + FAMILIES[-1][3:]
S("dw_rep_enrtch_summary", 1, "enrtch_summary")
L("dw_rep_enrtch_summary2012_List", 1, None, "Schools")   # the list of code 3 too
L("dw_rep_enrtch_summary_Sch", 1, None, "Schools")
S("dw_rep_enrtch_summary_ClsAll", 1, None, "Schools")
for n, w in (("dw_rep_facilities", True), ("dw_rep_withoutfacilities", False)):
    D(n, 2, facilities(w), "Schools " + ("with" if w else "without"))
for n, w in (("dw_rep_facilities09", True), ("dw_rep_withoutfacilities09", False)):
    D(n, 2, facilities(w, FAC09), "Schools " + ("with" if w else "without"))
for n, w in (("dw_rep_facilities2012", True), ("dw_rep_withoutfacilities2012", False),
             ("dw_rep_facilities2012a", True), ("dw_rep_withoutfacilities2012a", False)):
    D(n, 2, facilities(w, FAC12), "Schools " + ("with" if w else "without"))
L("dw_rep_schoollist_fac", 2, None, "Schools")
L("dw_rep_schoollist2012_fac", 2, None, "Schools")
Dstem("dw_rep_schbyage", 3, "schbyage")
L("dw_rep_schoollist_byage", 3, "COALESCE(sm.EstdYear, 0) > 0", "Schools")
Dstem("dw_rep_schbydistcrc", 4, "schbydistcrc")
Dstem("Dw_Rep_SchByDistHq", 5, "schbydisthq")
L("dw_rep_schoollist_bywater", 6, None, "Schools")
D("Dw_Rep_SchByWater_State", 6, coded("e.Water", WATER), "Source of Drinking Water")
D("Dw_Rep_SchByWater", 6, coded("e.Water", WATER), "Source of Drinking Water")
ESTD = "COALESCE(sm.EstdYear, 0) > 1993"
S("dw_rep_schestd1994", 7, ESTD, "Established since 1994")
L("dw_rep_schestd1994_2012_list", 7, ESTD)
L("dw_rep_schoollist_Estd1994", 7, ESTD)
D("Dw_Rep_SchByBndryWall_State", 8, coded("e.BndryWall", WALL), "Type of Boundary Wall")
D("Dw_Rep_SchByBndryWall", 8, coded("e.BndryWall", WALL), "Type of Boundary Wall")
L("dw_rep_schbybndrywall2012_list", 8, None, "Schools")
L("dw_rep_schbybndrywall_list", 8, None, "Schools")
D("Dw_Rep_SchByBldStatus_State", 9, coded("e.BldStatus", BLDST), "Status of Building")
D("Dw_Rep_SchByBldStatus", 9, coded("e.BldStatus", BLDST), "Status of Building")
L("dw_rep_schbybldstatus2012_list", 9, None, "Schools")
L("Dw_Rep_SchByBldStatus_list", 9, None, "Schools")
Dstem("Dw_Rep_SchByCls", 10, "schbycls")
L("dw_rep_schoollist_withtch", 10, None, "Schools")
Dstem("Dw_Rep_SchByPTR", 11, "schbyptr")
Dstem("Dw_Rep_SchByEnr", 12, "schbyenr")
D("dw_rep_ptrprupr", 13, [("r.Enr_B + r.Enr_G", "Enrolment I - VIII"), (TCH, "Teachers"),
                          (flag(f"{TCH} > 0 AND {ENR} > 30 * {TCH}"), "Schools with PTR > 30")], "Pupils and Teachers")
Dstem("Dw_Rep_SchByTch", 14, "schbytch")
S("Dw_Rep_SchWithoutBldg", 15, "schwithoutbldg")
L("dw_rep_schwithoutbld_2012_list", 15, blk_preds("schwithoutbldg")[0], "Schools without Building")
L("dw_rep_schoollist_wo_bldg", 15, blk_preds("schwithoutbldg")[0], "Schools without Building")
D("dw_rep_aggr", 16, coded("r.SchCat", CATS), "Schools by Category")
wn("Dw_Rep_SchWithPPF", "Dw_Rep_SchWithOutPPF", 17, "schwithppf", "schwithoutppf")
wn("Dw_Rep_SchWithShift", "Dw_Rep_SchWithOutShift", 18, "schwithshift", "schwithoutshift")
wn("Dw_Rep_SchWithResidential", "Dw_Rep_SchWithOutResidential", 19, "schwithresidential", "schwithoutresidential")
for code, name, lst, stem in ((20, "Dw_Rep_SchWith1Classroom", "dw_rep_schoollist_with1cls", "schwith1classroom"),
                              (21, "Dw_Rep_SchWith1Teacher", "dw_rep_schoollist_with1tch", "schwith1teacher"),
                              (22, "Dw_Rep_SchWithPtrMore100", "dw_rep_schoollist_withptrabove100", "schwithptrmore100"),
                              (24, "Dw_Rep_SchWithScrmore60", "dw_rep_schoollist_withscrabove60", "schwithscrmore60")):
    S(name, code, stem)
    L(lst, code, blk_preds(stem)[0], bt.SUMMARY[stem][1])
S("Dw_Rep_SchWithEnrLess50", 23, "schwithenrless50", profile="enr")
L("dw_rep_schoollist_withenrless50", 23, ENR50, "Schools with Small Enrolment", profile="enr")
wn("Dw_Rep_SchWithBBoard", "Dw_Rep_SchWithoutBBoard", 25, "schwithbboard", "schwithoutbboard")
wn("Dw_Rep_SchWithWater", "Dw_Rep_SchWithoutWater", 26, "schwithwater", "schwithoutwater")
wn("Dw_Rep_SchWithToiletC", "Dw_Rep_SchWithoutToiletC", 27, "schwithtoiletc", "schwithouttoiletc")
wn("Dw_Rep_SchWithToiletG", "Dw_Rep_SchWithoutToiletG", 28, "schwithtoiletg", "schwithouttoiletg")
L("dw_rep_schoollist_wo_toiletg_dst", 28, blk_preds("schwithouttoiletg")[0], "Schools without Girls Toilet")
wn("Dw_Rep_SchWithElectricity", "Dw_Rep_SchWithOutElectricity", 29, "schwithelectricity", "schwithoutelectricity")
wn("Dw_Rep_SchWithRamps", "Dw_Rep_SchWithOutRamps", 30, "schwithramps", "schwithoutramps")
wn("Dw_Rep_SchWithBookBank", "Dw_Rep_SchWithOutBookBank", 31, "schwithbookbank", "schwithoutbookbank")
L("dw_rep_schoollist_wo_bbank_dst", 31, blk_preds("schwithoutbookbank")[0], "Schools without Book Bank")
wn("Dw_Rep_SchWithComp", "Dw_Rep_SchWithOutComp", 32, "schwithcomp", "schwithoutcomp")
wn("Dw_Rep_SchWithPGround", "Dw_Rep_SchWithOutPGround", 33, "schwithpground", "schwithoutpground")
wn("Dw_Rep_SchWithMedCheckup", "Dw_Rep_SchWithOutMedCheckup", 34, "schwithmedcheckup", "schwithoutmedcheckup")
ROOMS = [("COALESCE(e.ClGood, 0)", "Good"), ("COALESCE(e.ClMajor, 0)", "Need Major Repair"),
         ("COALESCE(e.ClMinor, 0)", "Need Minor Repair")]
for n in ("dw_rep_clroomsbycondition", "dw_rep_clroomsbycondition_P"):
    D(n, 35, ROOMS, "Classrooms by Condition", base="COALESCE(e.ClRooms, 0)", basehead="Classrooms")
L("dw_rep_schoollist_condofcls_dst", 35, None, "Schools")
Dstem("dw_rep_schbyscr", 36, "schbyscr")
wn("dw_rep_schrecdsdg", "dw_rep_schnotrecdsdg", 37, "schrecdsdg", "schnotrecdsdg")
wn("dw_rep_schrecdtlm", "dw_rep_schnotrecdtlm", 38, "schrecdtlm", "schnotrecdtlm")
wn("dw_rep_schwithgrndlvlbboard", "dw_rep_schwithoutgrndlvlbboard", 39, "schwithgrndlvlbboard", "schwithoutgrndlvlbboard")
wn("dw_rep_schinspected", "dw_rep_schnotinspected", 40, "schinspected", "schnotinspected")
# codes 41 to 141
Dstem("dw_rep_schbyvisitcrc", 41, "schbyvisitcrc")
S("dw_rep_schwith0femtch", 42, "schwith0femtch", profile="tch")
# a grant's percentage is what was spent of what was received
SPENT = (2, 1, "% Spent")
D("dw_rep_schfundssdg", 43, [("COALESCE(sm.Conti_R, 0)", "Received"), ("COALESCE(sm.Conti_E, 0)", "Spent")],
  "School Development Grant", share=SPENT)
D("dw_rep_schfundstlm", 44, [("COALESCE(sm.Tlm_R, 0)", "Received"), ("COALESCE(sm.Tlm_E, 0)", "Spent")],
  "Teaching Learning Material Grant", share=SPENT)
D("dw_rep_schavginstrdayspr", 45, days("rte.WorkDays_Pr"), "Instructional Days (Primary)")
D("dw_rep_schavginstrdaysupr", 45, days("rte.WorkDays_Upr"), "Instructional Days (Upper Primary)")
D("Dw_Rep_SchByTypeOfBldg", 46, [(flag(f"COALESCE(e.{c}, 0) > 0"), h) for c, h in
                                 (("BldPucca", "Pucca"), ("BldPPucca", "Partly Pucca"), ("BldKuccha", "Kuccha"), ("BldTent", "Tent"))],
  "Schools with Building Blocks")
L("dw_rep_schoollist_bybldblock", 46, None, "Schools")
BLD = "COALESCE(e.BldStatus, 9) NOT IN (5, 9)"
S("Dw_Rep_SchEstd1994_withbldg2012", 48, f"{ESTD} AND {BLD}", "Established since 1994 with Building")
L("dw_rep_schestd1994bld_2012_list", 48, f"{ESTD} AND {BLD}", "Established since 1994 with Building")
S("Dw_Rep_SchWithHM", 49, "schwithhm")
S("Dw_Rep_SchWithoutHM", 49, f"NOT {HM}", "Schools without Head Master")
L("dw_rep_schwithoutenr1to8_list", 50, f"{ENR} = 0", "Schools without Enrolment in Classes 1 to 8")
L("dw_rep_schwithoutenr9to12_list", 50, f"{ENR912} = 0", "Schools without Enrolment in Classes 9 to 12")
L("dw_rep_schwithoutenr1to12_list", 50, f"{ENR} + {ENR912} = 0", "Schools without Enrolment in Classes 1 to 12")
wn("dw_rep_schwithfurnstu", "dw_rep_schwithoutfurnstu", 51, "schwithfurnstu", "schwithoutfurnstu")
L("dw_rep_schwithoutfurnstuList_dst", 51, blk_preds("schwithoutfurnstu")[0], "Schools without Furniture for Students")
wn("dw_rep_schwithfurntch", "dw_rep_schwithoutfurntch", 52, "schwithfurntch", "schwithoutfurntch")
wn("dw_rep_schwithkitshed", "dw_rep_schwithoutkitshed", 53, "schwithkitshed", "schwithoutkitshed")
D("dw_rep_schbygrade", 54, [(flag(f"gr.Grade = '{g}'"), f"Grade {g}") for g in "OABCDE"], "Schools by Grade")
D("dw_rep_schwithnoresponse", 55, [(flag(f"COALESCE({c}, 9) = 9"), h) for c, h in
                                   (("k.SchCat", "Category"), ("k.SchMgt", "Management"), ("k.RurUrb", "Area"),
                                    ("k.SchType", "School Type"), ("e.Water", "Drinking Water"), ("e.Electric_YN", "Electricity"),
                                    ("e.BookBank_YN", "Book Bank"), ("e.PGround_YN", "Playground"), ("e.Ramps_YN", "Ramps"),
                                    ("e.MedChk_YN", "Medical Checkup"), ("e.FurnStu", "Furniture for Students"),
                                    ("e.FurnTch", "Furniture for Teachers"), ("e.KitShed", "Kitchen Shed"))],
  "Schools with the item not recorded")
S("Dw_Rep_SchWithOutTeacher", 56, "schwithoutteacher")
S("Dw_Rep_SchWithOutClassroom", 57, "schwithoutclassroom")
S("Dw_Rep_ClosedSchools", 58, None, "Closed Schools", STATUS="COALESCE(k.SchStatus, 1) <> 0")
S("Dw_Rep_SchoolList", 59, None, "Schools")
D("Dw_Rep_ACR", 60, [(flag(f"{CLS} > 0 AND {ENR} > 40 * {CLS}"), "Schools with SCR > 40"), (required(40, CLS), "Additional Classrooms")],
  "Additional Classrooms Required")
D("Dw_Rep_ATR", 61, [(flag(f"{TCH} > 0 AND {ENR} > 40 * {TCH}"), "Schools with PTR > 40"), (required(40, TCH), "Additional Teachers")],
  "Additional Teachers Required")
S("dw_rep_schwithHMRoom", 62, yes("HMRoom_YN"), "Schools with HM Room")
S("dw_rep_schwithoutHMRoom", 62, no("HMRoom_YN"), "Schools without HM Room")
L("dw_rep_schoollist_wo_hmroom_dst", 62, no("HMRoom_YN"), "Schools without HM Room")
S("dw_rep_schwithAnganwadi", 63, f"{nv('sm.PPStudent', 0)} > 0", "Schools with Anganwadi / Pre-Primary Pupils")
S("dw_rep_schwithoutAnganwadi", 63, f"{nv('sm.PPStudent', 0)} = 0", "Schools without Anganwadi / Pre-Primary Pupils")
S("Dw_Rep_SchWithToiletT", 64, f"{nv('e9.ToiletT', 0)} > 0", "Schools with Toilet")
S("Dw_Rep_SchWithoutToiletT", 64, f"{nv('e9.ToiletT', 0)} = 0", "Schools without Toilet")
TOILETS = [("COALESCE(e.ToiletB, 0)", "Boys"), ("COALESCE(e.Toilet_G, 0)", "Girls"), ("COALESCE(e.Toilet_C, 0)", "Common"),
           ("COALESCE(e9.ToiletB_Func, 0)", "Boys Functional"), ("COALESCE(e9.ToiletG_Func, 0)", "Girls Functional")]
# The percentage form: the toilets' counts, and the schools with each kind (any toilet last) per
# 100 schools (a school has a toilet where its count is above 0).
HAS_TOILET = [(flag(f"{e} > 0"), h) for e, h in TOILETS] + [(flag(" + ".join(e for e, _ in TOILETS[:3]) + " > 0"), "Any")]
D("Dw_Rep_ToiletInfo2012", 65, TOILETS, "Toilets", held=("Schools with Toilet", HAS_TOILET))
# The census before 2009-10 records whether a school has a girls' or a common toilet (1 yes, 2 no,
# 9 not recorded), not how many, and no boys' toilets: those years' counts and boys' share are
# empty, the other shares count the schools that answered yes.
FORM09 = "k.Ac_Year >= '2009-10'"
OLDER_TOILETS = [(f"CASE WHEN {FORM09} THEN {e} END", h) for e, h in TOILETS[:3]]
OLDER_HAS = [(f"CASE WHEN {FORM09} THEN {HAS_TOILET[0][0]} END", "Boys")]
OLDER_HAS += [(flag(f"({FORM09} AND {e} > 0) OR (NOT {FORM09} AND {e} = 1)"), h) for e, h in TOILETS[1:3]]
OLDER_HAS.append((flag(f"({FORM09} AND {' + '.join(e for e, _ in TOILETS[:3])} > 0) OR "
                       f"(NOT {FORM09} AND (e.Toilet_G = 1 OR e.Toilet_C = 1))"), "Any"))
D("Dw_Rep_ToiletInfo", 65, OLDER_TOILETS, "Toilets", held=("Schools with Toilet", OLDER_HAS),
  note=("The census before 2009-10 records whether a school has a girls' or a common toilet, not how many, nor its "
        "boys' toilets: those figures are left empty.", "TYear < '2009-10'"))
S("Dw_Rep_SchWithoutTchMathSci", 66, no_teacher_of((3, 4)), "Schools without Maths and Science Teacher")
S("Dw_Rep_SchWithoutSubTch", 67, no_teacher_of((":TSubject",)), "Schools without the Subject Teacher",
  PRED_PAN="1 = 1")
PTR40 = f"{TCH} > 0 AND {ENR} > 40 * {TCH}"
for code in (68, 125): pass
S("Dw_Awp_SchWithPtrMore40", 68, PTR40, "Schools with PTR > 40")
D("Dw_Awp_ATR", 69, [(flag(f"{ENR} > 30 * {TCH}"), "Schools with PTR > 30"), (required(30, TCH), "Additional Teachers")],
  "Additional Teachers Required (PTR 30)")
for n in ("dw_awp_enrtch_rteRegu", "dw_awp_enrtch_rte", "dw_awp_enrtch_rteUpr"):
    per = 35 if n.endswith("Upr") else 30
    D(n, 70, [(ENR, "Enrolment"), (TCH, "Teachers"), (f"({ENR} + {per - 1}) / {per}", "Teachers Required"),
              (required(per, TCH), "Additional Teachers")], f"Teacher Requirement (PTR {per})")
D("dw_awp_enrtch_rtehm", 71, [(flag(f"{ENR} > 150"), "Schools with Enrolment > 150"), (flag(HM), "Schools with Head Master"),
                              (flag(f"{ENR} > 150 AND NOT {HM}"), "Head Masters Required")], "Head Master Requirement")
S("Dw_Rep_SchWithToiletB", 72, f"{nv('e.ToiletB', 0)} > 0 AND k.SchType IN (1, 3)", "Schools with Boys Toilet",
  PRED_PAN=bt.SUMMARY["schwithtoiletb"][2]["pan"])
S("Dw_Rep_SchWithoutToiletB", 72, f"{nv('e.ToiletB', 0)} = 0 AND k.SchType IN (1, 3)", "Schools without Boys Toilet",
  PRED_PAN=bt.SUMMARY["schwithouttoiletb"][2]["pan"])
L("dw_rep_schoollist_wo_toiletb_dst", 72, f"{nv('e.ToiletB', 0)} = 0 AND k.SchType IN (1, 3)", "Schools without Boys Toilet")
S("Dw_Rep_SchWithExcessCls", 73, f"{CLS} > 0 AND 40 * ({CLS} - 1) >= {ENR}", "Schools with Excess Classrooms")
S("Dw_Rep_SchWithExcessTch", 74, f"{TCH} > 0 AND 40 * ({TCH} - 1) >= {ENR}", "Schools with Excess Teachers")
SCR40 = f"{CLS} > 0 AND {ENR} + {ENR912} > 40 * {CLS}"
S("Dw_Rep_SchWithScrmore40", 75, SCR40, "Schools with SCR > 40")
L("dw_rep_schoollist_withscrabove40", 75, SCR40, "Schools with SCR > 40")
S("dw_rep_schwithfemtchmore2tch", 76, f"{TCH} >= 2 AND COALESCE(r.Tch_F, 0) > 0", "Schools with Female Teachers")
S("dw_rep_schwithless2tchenr15", 77, f"{TCH} < 2 AND {ENR} > 15", "Schools with less than 2 Teachers")
MEDIUM = [(flag(f"COALESCE(sm.Medinstr1, 0) = {c}"), f"Medium {c}") for c in range(1, 7)] + \
         [(flag("COALESCE(sm.Medinstr1, 0) NOT BETWEEN 1 AND 6"), "Others")]
D("Dw_Rep_SchByMedInstr_State", 78, MEDIUM, "Medium of Instruction")
D("Dw_Rep_SchByMedInstr", 78, MEDIUM, "Medium of Instruction")
for n in ("dw_rep_othroomsbycondition", "dw_rep_othroomsbycondition_P"):
    D(n, 79, [("COALESCE(e.OthRooms, 0)", "Other Rooms"), (flag("COALESCE(e.OthRooms, 0) = 0"), "Schools without Other Rooms")],
      "Other Rooms")
L("dw_rep_schoollist_condofoth_dst", 79, None, "Schools")
Dstem("Dw_Rep_SchByEnrRTE", 80, "schbyenr")
for n, col in (("Pr", "rte.WorkDays_Pr"), ("UPr", "rte.WorkDays_Upr"), ("Sec", "sm.WorkDays"), ("HSec", "sm.WorkDays")):
    code = 81 if n in ("Pr", "UPr") else 82
    shown = dict(MEASURE=f"COALESCE({col}, 0)", MEASUREHEAD="Instructional\\rDays")
    D(f"dw_rep_schbywrkdays_{n}", code, days(col), "Instructional Days", **shown)
    # its lists show each school's days, its summaries the schools by their days
    D(f"dw_rep_schoollist_byinstrdays_{n}", code, days(col), "Instructional Days", **shown)
# The census records no school hours: the days the school works stand for them.
for n, col, code in (("schbyschhrsstu_Pr", "rte.WorkDays_Pr", 83), ("schbyschhrsstu_UPr", "rte.WorkDays_Upr", 84),
                     ("schbyschhrsTch_Pr", "rte.WorkDays_Pr", 85), ("schbyschhrsTch_UPr", "rte.WorkDays_Upr", 86)):
    shown = dict(MEASURE=f"COALESCE({col}, 0)", MEASUREHEAD="Working\\rDays")
    D(f"dw_rep_{n}", code, days(col), "Working Days", **shown)
    D(f"dw_rep_schoollist_{n[3:]}", code, days(col), "Working Days", **shown)
S("dw_rep_schwithCCE", 87, yes("Cce_YN", "m9"), "Schools with CCE")
S("dw_rep_schwithoutCCE", 87, no("Cce_YN", "m9"), "Schools without CCE")
S("dw_rep_schwithSMC", 88, yes("Smc_YN", "m9"), "Schools with SMC")
S("dw_rep_schwithoutSMC", 88, no("Smc_YN", "m9"), "Schools without SMC")
S("Dw_Rep_SchWithHandWash", 89, yes("HandWash_YN", "e9"), "Schools with Handwashing")
S("Dw_Rep_SchWithoutHandwash", 89, no("HandWash_YN", "e9"), "Schools without Handwashing")
L("dw_rep_schoollist_wo_handwash_dst", 89, no("HandWash_YN", "e9"), "Schools without Handwashing")
D("dw_rep_schbyMdmStatus", 90, coded("mdm.Mdm_Status", [(1, "Provided"), (2, "Not Provided"), (9, "No Response")]), "Mid-day Meal")
D("dw_rep_schbykitshed", 91, coded("mdm.KitShed", [(1, "Available"), (2, "Not Available"), (9, "No Response")]), "Kitchen Shed")
S("Dw_Rep_Drc", 99, None, "Schools")
D("dw_awp_schbyptrAll", 129, from_distribution("schbyptr")[0], "Pupil Teacher Ratio", f"{TCH} > 0")
D("dw_awp_schbyptr", 129, from_distribution("schbyptr")[0], "Pupil Teacher Ratio", f"{TCH} > 0")
D("dw_awp_schbyscr", 130, from_distribution("schbyscr")[0], "Student Classroom Ratio", f"{CLS} > 0")
S("Dw_Rep_SchByAdversePTR_Pr", 131, f"{TCH} > 0 AND {ENR} > 30 * {TCH}", "Schools with PTR > 30")
S("Dw_Rep_SchByAdversePTR_UPr", 132, f"{TCH} > 0 AND {ENR} > 35 * {TCH}", "Schools with PTR > 35")
S("Dw_Rep_SchByAdverseSCR_Pr", 133, f"{CLS} > 0 AND {ENR} > 30 * {CLS}", "Schools with SCR > 30")
S("Dw_Rep_SchByAdverseSCR_UPr", 134, f"{CLS} > 0 AND {ENR} > 35 * {CLS}", "Schools with SCR > 35")
# The compliance norms, as the work table the dispatcher rebuilds applies them (pupils per teacher
# and per classroom up to 30 in primary schools, 35 in the others; toilets, water, ramps, boundary
# wall, playground, book bank), tested on the census itself.
NORM = "CASE WHEN r.SchCat = 1 THEN 30 ELSE 35 END"
RTE = [(f"{TCH} > 0 AND {ENR} <= {NORM} * {TCH}", "PTR"),
       (f"COALESCE(e.ClRooms, 0) > 0 AND {ENR} <= {NORM} * COALESCE(e.ClRooms, 0)", "SCR"),
       ("COALESCE(e.Toilet_C, 0) + COALESCE(e.ToiletB, 0) > 0", "Boys Toilet"), ("COALESCE(e.Toilet_G, 0) > 0", "Girls Toilet"),
       (f"{nv('e.Water', 9)} NOT IN (5, 9)", "Drinking Water"), ("COALESCE(e.Ramps_YN, 9) = 1", "Ramps"),
       ("COALESCE(e.BndryWall, 9) NOT IN (5, 9)", "Boundary Wall"), ("COALESCE(e.PGround_YN, 9) = 1", "Playground"),
       ("COALESCE(e.BookBank_YN, 9) = 1", "Book Bank")]
RTE_ALL = " AND ".join(f"({t})" for t, _ in RTE)
S("dw_rte_allcriteria", 135, RTE_ALL, "Schools meeting every criterion")
S("dw_rte_bndrywall", 136, RTE[6][0], "Schools with Boundary Wall")
S("dw_rte_toilet", 137, f"({RTE[2][0]}) AND ({RTE[3][0]})", "Schools with Boys and Girls Toilets")
D("dw_rte_allmerged", 138, [(flag(t), h) for t, h in RTE] + [(flag(RTE_ALL), "All Criteria")], "Schools meeting the criterion")
S("dw_rep_schwithMDM", 139, f"{nv('mdm.Mdm_Status', 9)} = 1", "Schools providing MDM")
S("dw_rep_schwithoutMDM", 139, f"{nv('mdm.Mdm_Status', 9)} IN (2, 9)", "Schools not providing MDM")
S("dw_rep_schwithKitShedByCat", 140, yes("KitShed", "mdm"), "Schools with Kitchen Shed")
S("dw_rep_schwithoutKitShedByCat", 140, no("KitShed", "mdm"), "Schools without Kitchen Shed")
S("dw_rep_rteinfralist", 141, None, "Schools")

# ---------------------------------------------------------------- the file
JOINS = [("e", "LEFT JOIN KARVO_BldEqp e ON e.SchCd = r.SchCd AND e.Ac_Year = r.Ac_Year"),
         ("e9", "LEFT JOIN KARVO_BldEqp09 e9 ON e9.SchCd = r.SchCd AND e9.Ac_Year = r.Ac_Year"),
         ("sm", "LEFT JOIN KARVO_Master sm ON sm.SchCd = r.SchCd AND sm.Ac_Year = r.Ac_Year"),
         ("m9", "LEFT JOIN KARVO_Master09 m9 ON m9.SchCd = r.SchCd AND m9.Ac_Year = r.Ac_Year"),
         ("mdm", "LEFT JOIN KARVO_MDM mdm ON mdm.SchCd = r.SchCd AND mdm.Ac_Year = r.Ac_Year"),
         ("rte", "LEFT JOIN KARVO_RTEInfo rte ON rte.SchCd = r.SchCd AND rte.Ac_Year = r.Ac_Year"),
         ("gr", "LEFT JOIN KARVO_R_SchGrade gr ON gr.SchCd = r.SchCd AND gr.Ac_Year = r.Ac_Year")]

def source(values):
    import re
    text = " ".join(v for k, v in values.items() if k in ("PRED", "PRED_ALL", "PRED_PAN", "BASE", "BAND_FIELDS", "BAND_FIELDS_PCT",
                                                             "MEASURE"))
    src = ["KARVO_R_AnaRepByMCR r", "JOIN KARVO_KeyVar k ON k.SchCd = r.SchCd AND k.Ac_Year = r.Ac_Year"]
    if values.get("STATUS"):   # closed schools have no compiled row: the key variables lead
        src = ["KARVO_KeyVar k", "LEFT JOIN KARVO_R_AnaRepByMCR r ON r.SchCd = k.SchCd AND r.Ac_Year = k.Ac_Year"]
    src += [j for a, j in JOINS if re.search(r"\b" + a + r"\.", text)]
    return "\n        ".join(src)

def blockcard_names():
    return {f[:-5].lower() for d in BLOCKCARD if os.path.isdir(d) for f in os.listdir(d) if f.endswith(".yaml")}

def params(values, shape):
    """The retrieval arguments (lower case) that a member's own conditions read."""
    pred = {"ts": "PRED_TS", "pan": "PRED_PAN", "blkall": "PRED_ALL"}.get(shape, "PRED")
    text = " ".join(values.get(k, "") for k in (pred, "BASE", "BAND_FIELDS", "BAND_FIELDS_PCT"))
    return {m.lower() for m in re.findall(r"(?<![:\w]):([A-Za-z_]\w*)", text)}

def main():
    held = blockcard_names()
    by_base = {}
    for leaf in leaves.read("sch"):
        if leaf.layout.lower() not in held:
            by_base.setdefault(leaf.base.lower(), {}).setdefault(leaf.layout.lower(), []).append(leaf)
    texts, argsets, fams = {}, {}, []
    for name, code, kind, values, profile in FAMILIES:
        members, used = {}, []
        for _, of_name in sorted(by_base.get(name.lower(), {}).items()):
            shape, flavour = member_shape(of_name[0])
            measure = "MEASURE" in values and shape == "sch" and flavour == "abs"
            key = "card" if kind == "card" else f"{kind}_{shape}_{flavour}" + ("_measure" if measure else "")
            if key not in texts:
                texts[key] = card_text() if kind == "card" else \
                    (dist_text if kind == "dist" else summary_text)(shape, flavour, measure)
            items, where = args_for(of_name, shape, profile)
            akey = "_".join([shape] + [f"{n}.{t.replace(' ', '')}" for n, t in items]).lower()
            if akey not in argsets: argsets[akey] = argset(items, where)
            members[of_name[0].layout[len(name):]] = (key, akey)
            used.append((of_name[0].layout, shape, items))
        if not members:
            print(f"school_layouts.py: no leaf of the school dispatcher retrieves {name}; left out")
            continue
        values = dict(values)
        title = TITLES[code]
        short = values["SHORT"]
        # The catalogue titles the schools with an item; a family of the schools without it (its
        # name says so) is titled for the schools it counts
        if kind == "sum" and re.search(r"without|_wo_", name.lower()) and not re.search(r"without|\bnot\b|\bnon\b", title.lower()):
            title = short + (" by Category" if title.lower().endswith(" by category") else "")
        values.update(TITLE=title, SPACED=bt.spaced(title), C="k" if "STATUS" in values else "r", TITLEKEY="text", TITLEFONT="")
        if name.lower() in TITLE_BY_FLOOR:
            # one family for two codes told apart by the threshold passed: each page is titled
            # with its own code's title (the chart with what both count)
            test, hit, miss = TITLE_BY_FLOOR[name.lower()]
            values.update(TITLE=short, TITLEKEY="expression", TITLEFONT=', font: "Arial 11 bold"',
                          SPACED=f"If({test}, '{bt.spaced(TITLES[hit])}', '{bt.spaced(TITLES[miss])}')")
        # a summary names the schools it counts over the level when the title does not
        values["LEAD"] = short + " - " if kind == "sum" and short.lower() != "schools" and not title.lower().startswith(short.lower()) else ""
        if "BAND_FIELDS" in values:
            values["BAND_FIELDS"] = values["BAND_FIELDS"].replace("CAST(SUBSTR(:TYear, 1, 4) AS INTEGER)", "@YEARNUM@")
        values["SOURCE"] = source(values)
        values.setdefault("STATUS", "COALESCE(k.SchStatus, 1) = 0")
        # the panchayats get no threshold and no subject, the years no subject: the panchayat
        # list's own ceiling and floor (50 pupils, 0 teachers), and no subject chosen
        nosub = "CAST(NULL AS INTEGER)"
        values["PRED_TS"] = values["PRED"].replace(":TSubject", nosub)
        values["PRED_PAN"] = values["PRED_PAN"].replace(":TotEnr", "50").replace(":TotTch", "0").replace(":TSubject", nosub)
        for layout_name, shape, items in used:
            unpassed = params(values, shape) - {n.lower() for n, _ in items}
            if unpassed:
                raise SystemExit(f"school_layouts.py: {layout_name} reads {', '.join(sorted(unpassed))}, which the dispatcher "
                                 "does not pass it")
        fams.append((name, values, members))
    path, n = families.write("host", "school", ["# The school report layouts of the host: texts with @KEY@ places, the argument lists and the",
                              "# families (host/generated_layouts.cpp fills them in when a layout is looked up)."],
                       {k: t.rstrip("\n") for k, t in texts.items()}, argsets, fams)
    print(len(fams), "families,", n, "layouts written to", path)

if __name__ == "__main__":
    main()
