#!/usr/bin/env python3
# Writes the block-level school layouts of the blockcard library that share the common shapes: the
# block summary (one row per block, or per panchayat: schools, enrolment, teachers, classrooms of
# the schools that pass the family's test), the distribution over eight bands of one measure per
# school and the breakdown of a block's schools by a code of their building.
# The build runs it (generate.py) into the generated root's blockcard/ (build/layouts/blockcard/);
# nothing it writes is committed: edit this script and build.
#   block_tables.py ROOT      (writes ROOT/blockcard/<name>.yaml)
import os, re, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import AREA, q, obj, footer, span_down, column_line
import leaves


def spaced(title):
    # the block tables' titles: words four blanks apart
    return kit.spaced(title, 4)

# ---------------------------------------------------------------- what a school contributes
# Aliases of the inner selection: r the base table of the year, k the key variables, e the
# building and equipment (outer: a school without a row reads every value as null), sm the school
# master (outer, likewise).
ENR = "(COALESCE(r.Enr_B, 0) + COALESCE(r.Enr_G, 0))"
ENR912 = "(COALESCE(r.Enr9_B, 0) + COALESCE(r.Enr9_G, 0))"
TCH = "(COALESCE(r.Tch_M, 0) + COALESCE(r.Tch_F, 0) + COALESCE(r.Tch_Nr, 0))"
CLS = "COALESCE(r.Tot_Cls, 0)"

def nv(col, n):
    return f"COALESCE({col}, {n})"

def yes(col, tbl="e"):     # a yes/no flag, null read as 9, answered yes
    return f"{nv(tbl + '.' + col, 9)} = 1"

def no(col, tbl="e"):      # answered no or not answered
    return f"{nv(tbl + '.' + col, 9)} IN (2, 9)"

HM = "EXISTS (SELECT 1 FROM KARVO_Teacher t WHERE t.SchCd = r.SchCd AND t.Ac_Year = r.Ac_Year AND t.Category = 1)"
SEC = "COALESCE(k.SchMgtS, 0) = 0 AND COALESCE(k.SchMgtHS, 0) = 0"
GIRLS_TYPE = "k.SchType IN (2, 3)"

# stem: (code, title, {variant: predicate}); a predicate of None lets every school in operation
# count. Variants of one family that test differently keep their own test.
def both(pred, variants):
    return {v: pred for v in variants}

BA = ("blk", "blk_all")
BAG = ("blk", "blk_all", "blk_g")
SUMMARY = {
    "enrtch_summary": (1, "Enrolment and Teachers", both(None, BAG)),
    "schwithoutbldg": (15, "Schools without Building", {"blk": f"{nv('e.BldStatus', 9)} IN (5, 9)",
                                                         "blk_all": f"{nv('e.BldStatus', 5)} = 5"}),
    "schwithppf": (17, "Schools with Pre-Primary Section", both(yes("PPSec_Yn", "sm"), BA)),
    "schwithoutppf": (17, "Schools without Pre-Primary Section", both(no("PPSec_Yn", "sm"), BA)),
    "schwithshift": (18, "Schools running in Shifts", both(yes("SchShi_Yn", "sm"), BA)),
    "schwithoutshift": (18, "Schools not running in Shifts", both(no("SchShi_Yn", "sm"), BA)),
    "schwithresidential": (19, "Residential Schools", both(yes("SchRes_Yn", "sm"), BA)),
    "schwithoutresidential": (19, "Non Residential Schools", {"blk": f"{nv('sm.SchRes_Yn', 9)} IN (0, 2, 9)",
                                                              "blk_all": no("SchRes_Yn", "sm")}),
    "schwith1classroom": (20, "Schools with One Classroom", both(f"{CLS} = 1", BA)),
    "schwith1teacher": (21, "Single Teacher Schools", both(f"{TCH} = 1", BA)),
    "schwithptrmore100": (22, "Schools with Pupil Teacher Ratio 100 and above",
                          both(f"{TCH} > 0 AND ({ENR} + {ENR912}) >= 100 * {TCH}", BA)),
    "schwithenrless50": (23, "Schools with Small Enrolment", {"blk": f"{ENR} <= :TotEnr AND {SEC}",
                                                             "blk_all": f"{ENR} <= :TotEnr"}),
    "schwithscrmore60": (24, "Schools with Student Classroom Ratio 60 and above",
                         both(f"{CLS} > 0 AND ({ENR} + {ENR912}) >= 60 * {CLS}", BA)),
    "schwithbboard": (25, "Schools with Blackboard", both(f"{nv('e.BlackBoard', 0)} > 0", BA)),
    "schwithoutbboard": (25, "Schools without Blackboard", both(f"{nv('e.BlackBoard', 0)} = 0", BA)),
    "schwithwater": (26, "Schools with Drinking Water", both(f"{nv('e.Water', 9)} NOT IN (5, 9)", BA)),
    "schwithoutwater": (26, "Schools without Drinking Water", both(f"{nv('e.Water', 9)} IN (5, 9)", BA)),
    "schwithtoiletc": (27, "Schools with Common Toilet", both(yes("Toilet_C"), BA)),
    "schwithouttoiletc": (27, "Schools without Common Toilet", both(no("Toilet_C"), BA)),
    "schwithtoiletg": (28, "Schools with Girls Toilet", both(f"{yes('Toilet_G')} AND {GIRLS_TYPE}", BA)),
    "schwithouttoiletg": (28, "Schools without Girls Toilet", {"blk": f"{nv('e.Toilet_G', 9)} = 0 AND {GIRLS_TYPE}",
                                                              "blk_all": f"{no('Toilet_G')} AND {GIRLS_TYPE}"}),
    "schwithelectricity": (29, "Schools with Electricity", both(yes("Electric_Yn"), BA)),
    "schwithoutelectricity": (29, "Schools without Electricity", both(no("Electric_Yn"), BA)),
    "schwithramps": (30, "Schools with Ramps", {"blk": f"{yes('Ramps_Yn')} AND {nv('e.RampsNeeded_Yn', 9)} = 2",
                                               "blk_all": yes("Ramps_Yn")}),
    "schwithoutramps": (30, "Schools without Ramps", {"blk": f"{no('Ramps_Yn')} AND {nv('e.RampsNeeded_Yn', 9)} = 1",
                                                     "blk_all": no("Ramps_Yn")}),
    "schwithbookbank": (31, "Schools with Book Bank", both(yes("BookBank_Yn"), BA)),
    "schwithoutbookbank": (31, "Schools without Book Bank", both(no("BookBank_Yn"), BA)),
    "schwithcomp": (32, "Schools with Computers", both(f"{nv('e.Computer', 0)} > 0", BA)),
    "schwithoutcomp": (32, "Schools without Computers", both(f"{nv('e.Computer', 0)} = 0", BA)),
    "schwithpground": (33, "Schools with Playground", both(yes("PGround_Yn"), BA)),
    "schwithoutpground": (33, "Schools without Playground", both(no("PGround_Yn"), BA)),
    "schwithmedcheckup": (34, "Schools with Medical Checkup", both(yes("MedChk_Yn"), BA)),
    "schwithoutmedcheckup": (34, "Schools without Medical Checkup", both(no("MedChk_Yn"), BA)),
    "schrecdsdg": (37, "Schools received School Development Grant", {"blk": f"{nv('sm.Conti_R', 0)} > 0"}),
    "schnotrecdsdg": (37, "Schools not received School Development Grant", {"blk": f"{nv('sm.Conti_R', 0)} = 0"}),
    "schrecdtlm": (38, "Schools received TLM Grant", {"blk": f"{nv('sm.Tlm_R', 0)} > 0"}),
    "schnotrecdtlm": (38, "Schools not received TLM Grant", {"blk": f"{nv('sm.Tlm_R', 0)} = 0"}),
    "schwithgrndlvlbboard": (39, "Schools with Ground Level Blackboard", {"blk": f"{nv('e.AnandClass', 0)} > 0"}),
    "schwithoutgrndlvlbboard": (39, "Schools without Ground Level Blackboard", {"blk": f"{nv('e.AnandClass', 0)} = 0"}),
    "schinspected": (40, "Schools Inspected", {"blk": f"{nv('sm.NoInspect', 0)} > 0"}),
    "schnotinspected": (40, "Schools not Inspected", {"blk": f"{nv('sm.NoInspect', 0)} = 0"}),
    # the teacher floor passed: 2 for "teachers in school >= 2" (code 42), 0 for "> 0" (code 47)
    "schwith0femtch": (42, "Schools without Female Teacher",
                       {"blk": f"{TCH} >= :TotTch AND {TCH} > 0 AND COALESCE(r.Tch_F, 0) = 0"}),
    "schfundssdg": (43, "School Development Grant", {"blk": None}),
    "schfundstlm": (44, "TLM Grant", {"blk": None}),
    "schwithhm": (49, "Schools with Head Master", {"blk": HM}),
    "schwithfurnstu": (51, "Schools with Furniture for Students", {"blk": f"{nv('e.FurnStu', 9)} IN (1, 2)"}),
    "schwithoutfurnstu": (51, "Schools without Furniture for Students", {"blk": f"{nv('e.FurnStu', 9)} IN (3, 9)"}),
    "schwithfurntch": (52, "Schools with Furniture for Teachers", {"blk": f"{nv('e.FurnTch', 9)} IN (1, 2)"}),
    "schwithoutfurntch": (52, "Schools without Furniture for Teachers", {"blk": f"{nv('e.FurnTch', 9)} IN (3, 9)"}),
    "schwithkitshed": (53, "Schools with Kitchen Shed", {"blk": yes("KitShed")}),
    "schwithoutkitshed": (53, "Schools without Kitchen Shed", {"blk": no("KitShed")}),
    "schwithoutteacher": (56, "Schools without Teacher", {"blk": f"{TCH} = 0"}),
    "schwithoutclassroom": (57, "Schools without Classroom", {"blk": f"{CLS} = 0"}),
}
# The layouts' name for the threshold a family's leaves pass after the selection (the dispatcher
# passes it where the family takes one).
CONSTANT = {"schwithenrless50": "TotEnr", "schwith0femtch": "TotTch"}

# The panchayat variants: the dispatcher passes no threshold at that level, so the enrolment
# ceiling is 50 and the teacher floor 0; the girls' toilets are counted (null 0), the kitchen shed
# is the midday meal's. "blk" takes the district variant's test.
BOYS_TYPE = "k.SchType IN (1, 3)"
PAN = {
    "enrtch_summary": "blk", "schwithoutbldg": "blk", "schwith1classroom": "blk", "schwith1teacher": "blk",
    "schwithptrmore100": "blk", "schwithenrless50": f"{ENR} <= 50 AND {SEC}", "schwithscrmore60": "blk",
    "schwithwater": "blk", "schwithoutwater": "blk",
    "schwithtoiletg": f"{nv('e.Toilet_G', 0)} > 0 AND {GIRLS_TYPE}",
    "schwithouttoiletg": f"{nv('e.Toilet_G', 0)} = 0 AND {GIRLS_TYPE}",
    "schwithelectricity": "blk", "schwithoutelectricity": "blk", "schwithramps": "blk", "schwithoutramps": "blk",
    "schwithcomp": "blk", "schwithoutcomp": "blk", "schwithpground": "blk", "schwithoutpground": "blk",
    "schwith0femtch": f"{TCH} > 0 AND COALESCE(r.Tch_F, 0) = 0", "schwithhm": "blk",
    "schwithfurnstu": "blk", "schwithoutfurnstu": "blk", "schwithfurntch": "blk", "schwithoutfurntch": "blk",
    "schwithkitshed": yes("KitShed", "mdm"), "schwithoutkitshed": no("KitShed", "mdm"),
    "schwithoutteacher": "blk", "schwithoutclassroom": "blk",
}
SUMMARY["schwithtoiletb"] = (72, "Schools with Boys Toilet", {})
SUMMARY["schwithouttoiletb"] = (72, "Schools without Boys Toilet", {})
PAN["schwithtoiletb"] = f"{nv('e.ToiletB', 0)} > 0 AND {BOYS_TYPE}"
PAN["schwithouttoiletb"] = f"{nv('e.ToiletB', 0)} = 0 AND {BOYS_TYPE}"
for stem, pred in PAN.items():
    preds = SUMMARY[stem][2]
    preds["pan"] = preds["blk"] if pred == "blk" else pred
FUNDS = ("schfundssdg", "schfundstlm")   # add the grant received and spent

SUMMARY_FIGURES = [  # column, inner expression, heading, grid name
    ("schools", "COUNT(DISTINCT s.SchCd)", "Schools"),
    ("total_boys", "SUM(s.Enr_B)", "Boys"),
    ("total_girls", "SUM(s.Enr_G)", "Girls"),
    ("total_enrolment", "SUM(s.Enr_B + s.Enr_G)", "Total"),
    ("total_boys912", "SUM(s.Enr9_B)", "Boys"),
    ("total_girls912", "SUM(s.Enr9_G)", "Girls"),
    ("teachers_male", "SUM(s.Tch_M)", "Male"),
    ("teachers_female", "SUM(s.Tch_F)", "Female"),
    ("teachers_noresponse", "SUM(s.Tch_Nr)", "No Response"),
    ("total_teachers", "SUM(s.Tot_Tch)", "Total"),
    ("total_classrooms", "SUM(s.Tot_Cls)", "Classrooms"),
]
FUND_FIGURES = [("tot_contir", "SUM(s.Conti_R)", "Grant\\rReceived"), ("tot_contie", "SUM(s.Conti_E)", "Grant\\rSpent")]
# The all-district lists of the facility families of codes 17 to 19 and 25 to 34 add the
# pre-primary teachers and pupils of the school master. The census holds no pre-primary teacher
# count: it reads as not recorded (0).
PRE_PRIMARY = {17, 18, 19} | set(range(25, 35))
PP_FIELDS = ["COALESCE(CAST(NULL AS INTEGER), 0) PPTeacher", "COALESCE(sm.PPStudent, 0) PPStudent"]
PP_FIGURES = [("ppteachers", "SUM(s.PPTeacher)", "Teachers"), ("ppstudent", "SUM(s.PPStudent)", "Pupils")]

# ---------------------------------------------------------------- distribution bands
BAND_COLS = ["tot_enr0", "totenr_1_20", "totenr_21_60", "totenr_61_100", "totenr_101_140", "totenr_141_220",
             "totenr_221_300", "totenr_more300"]

def steps(edges, last):
    # whole-number bands: edges are (low, high) inclusive, high None for "over low - 1"
    return [((lo, hi), (f"{lo}" if lo == hi else f"{lo} - {hi}") if hi is not None else last) for lo, hi in edges]

COUNTS = steps([(0, 0), (1, 1), (2, 2), (3, 3), (4, 6), (7, 10), (11, 15), (16, None)], "Above 15")
DIST = steps([(0, 0), (1, 1), (2, 2), (3, 5), (6, 10), (11, 15), (16, 20), (21, None)], "Above 20")
ENROL = steps([(0, 0), (1, 20), (21, 60), (61, 100), (101, 140), (141, 220), (221, 300), (301, None)], "Above 300")
VISITS = steps([(0, 0), (1, 1), (2, 2), (3, 3), (4, 4), (5, 5), (6, 10), (11, None)], "Above 10")
AGE = [((1, 2), "Upto 2")] + steps([(3, 5), (6, 10), (11, 20), (21, 50), (51, 75), (76, 100), (101, None)], "Above 100")
# Ratios are banded unrounded, each school in one band: "21 - 40" holds 20.5 and 40.9, so the
# bands meet at 20, 41, 61, 81 and 100; (low, high) bounds with the comparison each one takes.
RATIO = [((None, "<=", 20), "Upto 20"), ((">", 20, "<", 41), "21 - 40"), ((">=", 41, "<", 61), "41 - 60"),
         ((">=", 61, "<", 81), "61 - 80"), ((">=", 81, "<=", 100), "81 - 100"), ((">", 100, None), "Above 100")]
RATIO_COLS = ["tot_enr0", "totenr_1_20", "totenr_21_60", "totenr_61_100", "totenr_101_140", "totenr_more300"]

AGE_M = "CAST(SUBSTR(:TYear, 1, 4) AS INTEGER) - COALESCE(sm.EstdYear, 0)"
# stem: (code, title, variants, measure, bands, extra condition per variant, [denominator])
DISTRIBUTION = {
    "schbyage": (3, "Schools by Age", BA, AGE_M, AGE, {"blk": "COALESCE(sm.EstdYear, 0) > 0"}),
    "schbydistcrc": (4, "Schools by Distance from CRC", BA, "COALESCE(sm.DistCRC, 0)", DIST, {}),
    "schbydisthq": (5, "Schools by Distance from Block Headquarters", BA, "COALESCE(sm.DistHQ, 0)", DIST, {}),
    "schbycls": (10, "Schools by Number of Classrooms", BAG, CLS, COUNTS, {}),
    "schbyptr": (11, "Schools by Pupil Teacher Ratio", BA, ENR, RATIO, {"*": f"{TCH} > 0"}, TCH),
    "schbyenr": (12, "Schools by Enrolment", BA, ENR, ENROL, {}),
    "schbytch": (14, "Schools by Number of Teachers", BAG, TCH, COUNTS, {}),
    "schbyscr": (36, "Schools by Student Classroom Ratio", ("blk",), ENR, RATIO, {"*": f"{CLS} > 0"}, CLS),
    "schbyvisitcrc": (41, "Schools by Visits of CRC Coordinator", ("blk",), "COALESCE(sm.VisitsCRC, 0)", VISITS, {}),
}
BAND_HEADING = {"schbyage": "Age in Years", "schbydistcrc": "Distance in Kms", "schbydisthq": "Distance in Kms",
                "schbycls": "Number of Classrooms", "schbyptr": "Pupil Teacher Ratio", "schbyenr": "Enrolment",
                "schbytch": "Number of Teachers", "schbyscr": "Student Classroom Ratio", "schbyvisitcrc": "Number of Visits"}

def band_test(m, den, band):
    if den:   # num / den against the bounds, multiplied out (den > 0 holds)
        t = []
        if band[0] is not None: t.append(f"{m} {band[0]} {band[1]} * {den}")
        if band[-1] is not None: t.append(f"{m} {band[-2]} {band[-1]} * {den}")
        return " AND ".join(t)
    a, b = band
    return " AND ".join([f"{m} >= {a}"] + ([f"{m} <= {b}"] if b is not None else []))

# ---------------------------------------------------------------- the selection
def filters(variant, alias="r"):
    return kit.selection_filters(alias, group=variant == "blk_g")

def inner(variant, fields, conds, master_alone=False, joins=()):
    """One row per school of the year in operation that passes conds."""
    if master_alone:   # the school master read alone, with its own status and codes
        src = "KARVO_Master sm"
        where = ["sm.Ac_Year = :TYear", "COALESCE(sm.SchStatus, 1) = 0"] + filters(variant, "sm")
        blk = "sm.BlkCd"
        if variant != "blk_all": where.insert(1, "SUBSTR(sm.SchCd, 1, 4) = :TDistCd")
        return f"SELECT {blk} BlkCd, sm.SchCd,\n      " + ",\n      ".join(fields) + f"\n    FROM {src}\n    WHERE " + "\n      AND ".join(where + conds)
    text = " ".join(fields + conds)
    uses = lambda a: re.search(r"\b" + a + r"\.", text)
    src = ["KARVO_R_AnaRepByMCR r", "JOIN KARVO_KeyVar k ON k.SchCd = r.SchCd AND k.Ac_Year = r.Ac_Year"]
    if uses("e"): src.append("LEFT JOIN KARVO_BldEqp e ON e.SchCd = r.SchCd AND e.Ac_Year = r.Ac_Year")
    if uses("sm"): src.append("LEFT JOIN KARVO_Master sm ON sm.SchCd = r.SchCd AND sm.Ac_Year = r.Ac_Year")
    if uses("mdm"): src.append("LEFT JOIN KARVO_MDM mdm ON mdm.SchCd = r.SchCd AND mdm.Ac_Year = r.Ac_Year")
    src += list(joins)
    where = ["r.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + filters(variant)
    if variant != "blk_all": where.insert(1, "SUBSTR(r.SchCd, 1, 4) = :TDistCd")
    lead = "k.BlkCd, k.PanCd, r.SchCd" if variant == "pan" else "k.BlkCd, r.SchCd"
    return (f"SELECT {lead},\n      " + ",\n      ".join(fields) + "\n    FROM " + "\n      ".join(src)
            + "\n    WHERE " + "\n      AND ".join(where + conds))

def outer(variant, inner_sql, figures, every_block, state=False, with_labels=True, by=()):
    """One row per block (per panchayat in "pan"), the inner rows summed; _blk and a listing of
    every block keep blocks without a school at zero, "pan" lists the panchayats with one. state
    adds the state's name; with_labels the category and management descriptions; by the inner
    columns of a further grouping level."""
    g = variant == "blk_g"
    descs = (["c.SchCat_Desc"] + ([] if g else ["m.SchMgt_Desc"])) if with_labels else []
    pan = variant == "pan"
    st = ["d.StatName"] if state or pan else []
    place = ["p.PanCd", "p.PanName"] if pan else []
    head = ["d.DistCd", "d.DistName"] + st + ["b.BlkName", "b.BlkCd"] + place + descs + [f"s.{c}" for c in by]
    sel = ["d.DistCd District_Code", "d.DistName District_Name"] + [f"{c} State_Name" for c in st] + \
          ["b.BlkName Blkname", "b.BlkCd Blkcd"] + ["p.PanCd Pancd", "p.PanName Panname"][:len(place)] + descs + \
          [f"s.{c}" for c in by]
    sel += [f"COALESCE({e}, 0) {c}" if not e.startswith("COUNT") else f"{e} {c}" for c, e in figures]
    labels = [kit.code_join("SchCat", "c", "TCat")] if with_labels else []
    if with_labels and not g: labels.append(kit.code_join("SchMgt", "m", "TMgt"))
    if pan:
        src = [f"({inner_sql}) s", kit.join("pan", "s.PanCd"), kit.join("blk", "s.BlkCd"),
               kit.join("dst", ":TDistCd")] + labels
        where = []
    elif variant == "blk_all" and not every_block:
        src = [f"({inner_sql}) s", kit.join("blk", "s.BlkCd"),
               kit.join("dst", kit.code("dst", "s.BlkCd"))] + labels
        where = []
    else:
        dist = kit.code("dst", "b.BlkCd") if variant == "blk_all" else ":TDistCd"
        src = [kit.source("blk"), kit.join("dst", dist)] + labels + \
              [f"LEFT JOIN ({inner_sql}) s ON s.BlkCd = b.BlkCd"]
        where = [] if variant == "blk_all" else ["SUBSTR(b.BlkCd, 1, 4) = :TDistCd"]
    sql = "  SELECT " + ",\n    ".join(sel) + "\n  FROM " + "\n    ".join(src)
    if where: sql += "\n  WHERE " + " AND ".join(where)
    sql += "\n  GROUP BY " + ", ".join(head)
    return sql

# ---------------------------------------------------------------- the layout
# The layouts' names for the selection values the school dispatcher passes (the kit's); the
# district passed first is null at the state level (every block of the state).
READ = ("isdistcd", "isyear", *kit.FILTER_VALUES)
RENAMED = {"null": "TDistCd"}
NAMES = kit.names(renamed=RENAMED, only=READ)

def arguments(of_name, names=NAMES, constants=(), last=None):
    """The argument lines of a layout: the arguments its leaves pass, in their order and types (up
    to `last`, where the layout reads no more)."""
    return leaves.declared(leaves.arguments(of_name, names, constants, last))

def header(variant, title, lead):
    g = variant == "blk_g"
    h = [kit.table_no(), obj(text=spaced(title), name="title_t", align="center")]
    if variant != "blk_all": h += [obj(text=kit.caption("dst"), row=1), obj(column="district_name", row=1)]
    h += kit.category(2, "schcat_desc") + kit.management(2, None if g else "schmgt_desc", mark=g)
    return h + kit.area(3) + kit.year(3)

def label_cells(variant):
    # the row's label: the block (and in the all-district list its district; in the panchayat
    # list the panchayat), left of the figures
    if variant == "pan":
        names, heads = ["blkname", "pancd", "panname"], ["Block Name", "Panchayat Code", "Panchayat Name"]
        return [obj(column=n) for n in names], names, heads
    cells = []
    if variant == "blk_all": cells.append(obj(column="district_name", name="distname_c"))
    cells += [obj(column="blkcd"), obj(column="blkname")]
    names = (["distname_c"] if variant == "blk_all" else []) + ["blkcd", "blkname"]
    heads = (["District"] if variant == "blk_all" else []) + ["Block Code", "Block Name"]
    return cells, names, heads

def write(name, args, sql, columns, grid, head, detail, summary, sort, extra=()):
    """extra: further top-level lines (computed fields, groups, filter) before the sort."""
    lines = [f"name: {name}", "style: tabular", "orientation: landscape", "arguments:"] + args
    lines += ["sql: |"] + sql.split("\n")
    lines.append("columns:")
    for c, t in columns:
        lines.append(column_line(c, t, "#,##0" if t == "number" else None))
    lines.append("grid: [" + ", ".join(grid) + "]")
    lines += ["bands:", "  header:"] + span_down(head) + ["  detail:"] + detail + ["  summary:"] + summary + footer()
    lines += list(extra)
    lines.append(f"sort: {q(sort)}")
    kit.write("blockcard", name, lines)
    return name

def label_columns(variant):
    c = [("district_code", "string"), ("district_name", "string")] + \
        ([("state_name", "string")] if variant == "pan" else []) + [("blkname", "string"), ("blkcd", "string")] + \
        ([("pancd", "string"), ("panname", "string")] if variant == "pan" else []) + [("schcat_desc", "string")]
    if variant != "blk_g": c.append(("schmgt_desc", "string"))
    return c

def sort_of(variant):
    return ("district_name A, " if variant == "blk_all" else "") + "blkname A" + (", panname A" if variant == "pan" else "")

# what a school contributes to a block summary
SCHOOL_FIELDS = ["COALESCE(r.Enr_B, 0) Enr_B", "COALESCE(r.Enr_G, 0) Enr_G", "COALESCE(r.Enr9_B, 0) Enr9_B",
                 "COALESCE(r.Enr9_G, 0) Enr9_G", "COALESCE(r.Tch_M, 0) Tch_M", "COALESCE(r.Tch_F, 0) Tch_F",
                 "COALESCE(r.Tch_Nr, 0) Tch_Nr", f"{TCH} Tot_Tch", f"{CLS} Tot_Cls"]

def summary_headings(funds, names, pre_primary=False):
    """The two heading lines over a block summary's figures: the groups, then the figures; the
    label columns (names) take a blank second line."""
    head = [obj(text="Schools", row=4, over="schools"),
            obj(text="Enrolment Class I - VIII", row=4, over=["total_boys", "total_enrolment"]),
            obj(text="Enrolment Class IX - XII", row=4, over=["total_boys912", "total_girls912"]),
            obj(text="Teachers", row=4, over=["teachers_male", "total_teachers"]),
            obj(text="Classrooms", row=4, over="total_classrooms")]
    if funds: head.append(obj(text="Grant", row=4, over=["tot_contir", "tot_contie"]))
    if pre_primary: head.append(obj(text="Pre-Primary", row=4, over=["ppteachers", "ppstudent"]))
    head += [obj(text="", row=5, over=n) for n in names] + [obj(text="", row=5, over="schools")]
    head += [obj(text=t, row=5, align="right", over=c) for c, _, t in SUMMARY_FIGURES[1:10]]
    head.append(obj(text="", row=5, over="total_classrooms"))
    if funds:
        head += [obj(text="Received", row=5, align="right", over="tot_contir"),
                 obj(text="Spent", row=5, align="right", over="tot_contie")]
    if pre_primary: head += [obj(text=t, row=5, align="right", over=c) for c, _, t in PP_FIGURES]
    return head

def summary_layout(stem, variant, name, args):
    code, title, preds = SUMMARY[stem]
    pred = preds[variant]
    fields = list(SCHOOL_FIELDS)
    figures = list(SUMMARY_FIGURES)
    if stem in FUNDS:
        # the development grant's or the teaching-material grant's receipt and spending, under
        # the same column names
        got, spent = ("Tlm_R", "Tlm_E") if stem == "schfundstlm" else ("Conti_R", "Conti_E")
        fields += [f"COALESCE(sm.{got}, 0) Conti_R", f"COALESCE(sm.{spent}, 0) Conti_E"]
        figures += FUND_FIGURES
    pre_primary = variant == "blk_all" and code in PRE_PRIMARY
    if pre_primary:
        fields += PP_FIELDS
        figures += PP_FIGURES
    sql = outer(variant, inner(variant, fields, [pred] if pred else []), [(c, e) for c, e, _ in figures],
                stem == "enrtch_summary")
    cols = label_columns(variant) + [(c, "number") for c, _, _ in figures]
    cells, names, heads = label_cells(variant)
    grid = names + [c for c, _, _ in figures]
    head = header(variant, title, names)
    head += [obj(text=t, row=4, over=n) for t, n in zip(heads, names)]
    head += summary_headings(stem in FUNDS, names, pre_primary)
    detail = cells + [obj(column=c, align="right") for c, _, _ in figures]
    summary = [obj(text="All Blocks", over=[names[0], names[-1]])]
    summary += [obj(expression=f"sum({c})", name=f"s_{c}", format="#,##0", align="right", over=c) for c, _, _ in figures]
    return write(name, args, sql, cols, grid, head, detail, summary, sort_of(variant))

def distribution_layout(stem, variant, name, args):
    code, title, variants, measure, bands, extra, *den = DISTRIBUTION[stem]
    den = den[0] if den else None
    cols_b = RATIO_COLS if den else BAND_COLS
    conds = [c for v, c in extra.items() if v in ("*", variant)]
    fields = [f"{measure} M"] + ([f"{den} D"] if den else [])
    alone = stem == "schbydistcrc" and variant == "blk"
    if alone:
        fields = ["COALESCE(sm.DistCRC, 0) M"]
    sql_in = inner(variant, fields, conds, master_alone=alone)
    figures = [("total_schools", "COUNT(DISTINCT s.SchCd)")]
    for col, (band, _) in zip(cols_b, bands):
        figures.append((col, f"SUM(CASE WHEN {band_test('s.M', 's.D' if den else None, band)} THEN 1 ELSE 0 END)"))
    sql = outer(variant, sql_in, figures, False)
    cols = label_columns(variant) + [(c, "number") for c, _ in figures]
    cells, names, heads = label_cells(variant)
    grid = names + [c for c, _ in figures]
    head = header(variant, title, names)
    head += [obj(text=t, row=4, over=n) for t, n in zip(heads, names)]
    head += [obj(text="Schools", row=4, over="total_schools"),
             obj(text=BAND_HEADING[stem], row=4, over=[cols_b[0], cols_b[-1]])]
    head += [obj(text="", row=5, over=n) for n in names + ["total_schools"]]
    head += [obj(text=t, row=5, align="right", over=c) for c, (_, t) in zip(cols_b, bands)]
    detail = cells + [obj(column=c, align="right") for c, _ in figures]
    summary = [obj(text="All Blocks", over=[names[0], names[-1]])]
    summary += [obj(expression=f"sum({c})", name=f"s_{c}", format="#,##0", align="right", over=c) for c, _ in figures]
    return write(name, args, sql, cols, grid, head, detail, summary, sort_of(variant))

# ---------------------------------------------------------------- code-table breakdowns
# stem: (code, title, the building's column, heading); the column's code table is KARVO_<column>
# with <column>_Id and <column>_Desc. A school without a building row, or with the column empty,
# counts under 9 ("No Response"), as the base tables and the state's table count it, so a
# district's blocks add up to its row at the state level; a value the code table does not hold
# drops out.
CODES = {
    "schbywater": (6, "Schools by Source of Drinking Water", "Water", "Drinking Water"),
    "schbybndrywall": (8, "Schools by Type of Boundary Wall", "BndryWall", "Boundary Wall"),
    "schbybldstatus": (9, "Schools by Status of Building", "BldStatus", "Status of Building"),
}

def code_layout(stem, variant, name, args):
    code, title, col, heading = CODES[stem]
    fields = SCHOOL_FIELDS + [f"{nv('e.' + col, 9)} {col}", f"ct.{col}_Desc {col}_Desc"]
    joins = [f"JOIN KARVO_{col} ct ON ct.{col}_Id = {nv('e.' + col, 9)}"]
    sql = outer(variant, inner(variant, fields, [], joins=joins), [(c, e) for c, e, _ in SUMMARY_FIGURES], False,
                by=(col, f"{col}_Desc"))
    value, desc = col.lower(), f"{col.lower()}_desc"
    cols = label_columns(variant) + [(value, "number"), (desc, "string")] + [(c, "number") for c, _, _ in SUMMARY_FIGURES]
    cells, names, heads = label_cells(variant)
    cells.append(obj(column=desc))
    grid = names + [desc] + [c for c, _, _ in SUMMARY_FIGURES]
    head = header(variant, title, names)
    head += [obj(text=t, row=4, over=n) for t, n in zip(heads + [heading], names + [desc])]
    head += summary_headings(False, names + [desc])
    detail = cells + [obj(column=c, align="right") for c, _, _ in SUMMARY_FIGURES]
    summary = [obj(text="All Blocks", over=[names[0], desc])]
    summary += [obj(expression=f"sum({c})", name=f"s_{c}", format="#,##0", align="right", over=c) for c, _, _ in SUMMARY_FIGURES]
    return write(name, args, sql, cols, grid, head, detail, summary, sort_of(variant) + f", {value} A")

# The members a family's tables lay out: (stem, variant) -> the writer. Which of them exist, and
# the arguments each declares, are the school dispatcher's leaves (build/leaves/sch.tsv).
def members():
    out = {}
    for stem, (_, _, preds) in SUMMARY.items():
        out.update({(stem, v): summary_layout for v in preds})
    for stem, family in DISTRIBUTION.items():
        out.update({(stem, v): distribution_layout for v in family[2]})
    for stem in CODES:
        out.update({(stem, v): code_layout for v in BA})
    return out

def laid_out(table, members):
    """Each leaf of the dispatcher's table named dw_rep_<stem>_<variant> for a member, laid out
    with the arguments its leaves pass (a family's other leaves are school_layouts.py's); a member
    no leaf names stops the build."""
    named = {f"dw_rep_{stem}_{v}": (stem, v) for stem, v in members}
    written, seen = [], set()
    for key, of_name in leaves.by_layout(table).items():
        if key in named:
            stem, v = named[key]
            seen.add((stem, v))
            constants = (CONSTANT[stem],) if stem in CONSTANT else ()
            written.append(members[stem, v](stem, v, key, arguments(of_name, constants=constants)))
    for stem, v in sorted(set(members) - seen):
        raise SystemExit(f"{os.path.basename(sys.argv[0])}: no leaf of {table} names dw_rep_{stem}_{v}")
    return written

if __name__ == "__main__":
    written = laid_out("sch", members())
    print(len(written), "layouts written to", os.path.join(kit.root(), "blockcard"))
