#!/usr/bin/env python3
# Writes the block-level school layouts of the blockcard library that have shapes of their own: the
# facility counts per block, the classroom conditions, the pupils and teachers of the primary and
# upper primary classes, the schools established since 1994, by kind of building, by grade and
# with items not recorded, the lists of closed schools and of schools that need more classrooms
# or teachers, and the district report card.
# The build runs it (generate.py) into the generated root's blockcard/ (build/layouts/blockcard/);
# nothing it writes is committed: edit this script and build.
#   block_shapes.py ROOT      (writes ROOT/blockcard/<name>.yaml)
import os, re, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import AREA, q, obj, footer, span_down, column_line
import block_tables as bt
import leaves
from block_tables import ENR, ENR912, TCH, CLS, spaced


# A census item the census tables do not hold (yet): read as not recorded, as a school without a
# row of its table is.
NOCOL = "CAST(NULL AS INTEGER)"

# ---------------------------------------------------------------- the schools of a layout
# Aliases: r the base table of the year, k the key variables, e building and equipment, e9 its
# 2009 companion, sm the school master, m9 its 2009 companion, mdm the midday meal, rte the school
# rights record, te the pupils by class; each outer-joined when used, so a school without a row
# there reads its values as null.
OUTER = {
    "e": "KARVO_BldEqp", "e9": "KARVO_BldEqp09", "sm": "KARVO_Master", "m9": "KARVO_Master09",
    "mdm": "KARVO_MDM", "rte": "KARVO_RTEInfo", "te": "KARVO_TotEnrolment",
}

def uses(text, alias):
    return re.search(r"\b" + alias + r"\.", text) is not None

def filters(alias, area=True, group=False):
    return kit.selection_filters(alias, ("TCat", "TMgt", "TRur") if area else ("TCat", "TMgt"), group)

def schools(fields, conds=(), district="one", area=True, group=False, base="r", labels=True):
    """One row per school of the year in operation: block code, school code and fields.
    district: "one" the schools of :TDistCd, "all" every district, "any" :TDistCd or every
    district when it is null or empty. base: "r" the base table (with the key variables), "sm" the school
    master (its own status and codes; the base table outer-joined)."""
    text = " ".join(list(fields) + list(conds))
    if base == "sm":
        src = ["KARVO_Master sm"]
        if uses(text, "r"): src.append("LEFT JOIN KARVO_R_AnaRepByMCR r ON r.SchCd = sm.SchCd AND r.Ac_Year = sm.Ac_Year")
        where = ["sm.Ac_Year = :TYear", "COALESCE(sm.SchStatus, 1) = 0"] + (filters("sm", area, group) if labels else [])
        blk, on = "sm.BlkCd", "sm"
    else:
        src = ["KARVO_R_AnaRepByMCR r", "JOIN KARVO_KeyVar k ON k.SchCd = r.SchCd AND k.Ac_Year = r.Ac_Year"]
        where = ["r.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + (filters("r", area, group) if labels else [])
        blk, on = "k.BlkCd", "r"
    for a, t in OUTER.items():
        if a != base and uses(text, a):
            src.append(f"LEFT JOIN {t} {a} ON {a}.SchCd = {on}.SchCd AND {a}.Ac_Year = {on}.Ac_Year")
    if district == "one": where.insert(1, f"SUBSTR({on}.SchCd, 1, 4) = :TDistCd")
    if district == "any": where.insert(1, f"(COALESCE(CAST(:TDistCd AS VARCHAR(4)), '') = '' OR SUBSTR({on}.SchCd, 1, 4) = :TDistCd)")
    return (f"SELECT {blk} BlkCd, {on}.SchCd,\n      " + ",\n      ".join(fields) + "\n    FROM "
            + "\n      ".join(src) + "\n    WHERE " + "\n      AND ".join(where + list(conds)))

def flag(pred):
    return f"CASE WHEN {pred} THEN 1 ELSE 0 END"

# A figure: (column, what one school adds, heading, group heading or None). A school adds a sum
# term, or 0/1 when the term is a test (it holds a comparison).
def fig(col, term, head, group=None):
    return (col, term, head, group)

def is_test(term):   # a count from a query of its own is a sum, whatever its query tests
    return term is not None and not term.startswith("(SELECT") and re.search(r"(<|>|=| IN | IS )", term) is not None

def per_school(f):
    col, term, _, _ = f
    return f"{flag(term) if is_test(term) else term} {col}"

def block_rows(shape, inner_sql, figures, labels=True, every_block=False):
    """One row per block: shape "blk" every block of :TDistCd (a block without a school at
    zero), "all" the blocks with a school of every district (every block when every_block)."""
    sums = [(c, "COUNT(DISTINCT s.SchCd)" if term is None else f"SUM(s.{c})") for c, term, _, _ in figures]
    return bt.outer("blk_all" if shape == "all" else shape, inner_sql, sums, every_block, True, labels)

# ---------------------------------------------------------------- arguments and headings
# Which of these layouts exist and the arguments each declares are the leaves that name them, of
# the school dispatcher and the comparison one (build/leaves/sch.tsv, compare.tsv; the comparison
# passes the year before where the school dispatcher passes the year: both are the layout's TYear).
LEAVES = leaves.by_layout("sch", "compare")
NAMES = kit.names(renamed=dict(bt.RENAMED, prevyear="TYear"), only=bt.READ)

def arguments(name, last=None):
    """The argument lines of the layout `name`: what its leaves pass, up to `last` (the last one
    the layout reads)."""
    if name not in LEAVES:
        raise SystemExit(f"block_shapes.py: no leaf of the school dispatcher names {name}")
    return bt.arguments(LEAVES[name], NAMES, last=last)

def header(title, district=True, labels=True, group=False, area=True, district_col="district_name"):
    h = [kit.table_no(), obj(text=spaced(title), name="title_t", align="center")]
    if district: h += [obj(text=kit.caption("dst"), row=1), obj(column=district_col, row=1)]
    if labels: h += kit.category(2, "schcat_desc") + kit.management(2, None if group else "schmgt_desc", mark=group)
    return h + (kit.area(3) if area else []) + kit.year(3)

def headings(figures, row=4):
    """Two heading lines over the figures: a group's heading spanning its figures, then each
    figure's own; a figure without a group is headed on the first line."""
    top, low, i = [], [], 0
    while i < len(figures):
        col, _, head, grp = figures[i]
        if grp is None:
            top.append(obj(text=head, row=row, over=col))
            low.append(obj(text="", row=row + 1, over=col))
            i += 1
            continue
        j = i
        while j + 1 < len(figures) and figures[j + 1][3] == grp: j += 1
        top.append(obj(text=grp, row=row, over=[col, figures[j][0]] if j > i else col))
        low += [obj(text=f[2], row=row + 1, align="right", over=f[0]) for f in figures[i:j + 1]]
        i = j + 1
    return top + low

def write(name, args, sql, columns, grid, head, bands, extra=(), sort=None, paper=None, orientation="landscape",
          style="tabular", font=None):
    lines = [f"name: {name}", f"style: {style}", f"orientation: {orientation}"]
    if paper: lines.append(f"paper: {paper}")
    if font: lines.append(f"font: {font}")
    lines += ["arguments:"] + args + ["sql: |"] + sql.split("\n") + ["columns:"]
    for c, t, *label in columns:   # a column's label, where given, follows its type
        lines.append(column_line(c, t, "#,##0" if t == "number" else None, *label))
    lines += list(extra)
    if grid: lines.append("grid: [" + ", ".join(grid) + "]")
    lines += ["bands:"]
    if head is not None: lines += ["  header:"] + span_down(head)
    for band, objs in bands:
        lines += [f"  {band}:"] + objs
    lines += footer()
    if sort: lines.append(f"sort: {q(sort)}")
    kit.write("blockcard", name, lines)
    return name

# ---------------------------------------------------------------- block tables
def held(items):
    """Per item (figure column: census table, column), a figure counting the schools of a block when
    the census of the year holds the item, that is when some school of the year records it (one
    test over the year's table, the same for every school)."""
    return [fig(f"held_{c}", f"EXISTS (SELECT 1 FROM {t} h WHERE h.Ac_Year = :TYear AND h.{col} IS NOT NULL)", "")
            for c, (t, col) in items.items()]

def block_table(name, title, shape, figures, conds=(), district="one", base="r", area=True, labels=True,
                paper=None, every_block=False, label_names=("blkcd", "blkname"), heads=("Block Code", "Block Name"),
                items=None):
    """A block-level table: one row per block, the figures summed over its schools. `items`
    (figure column: census table, column) marks the figures whose item the census of the year
    does not hold."""
    group = shape == "blk_g"
    checks = held(items or {})
    fields = [per_school(f) for f in figures + checks if f[1] is not None]
    inner = schools(fields, conds, district, area, group, base, labels)
    sql = block_rows("all" if shape == "all" else shape, inner, figures + checks, labels, every_block)
    if label_names != ("blkcd", "blkname"):   # the layout's own names of the block's code and name
        sql = sql.replace("b.BlkName Blkname", f"b.BlkName {label_names[1]}").replace("b.BlkCd Blkcd", f"b.BlkCd {label_names[0]}")
    many = shape == "all"
    cols = [("district_code", "string"), ("district_name", "string"), ("state_name", "string"),
            (label_names[1], "string"), (label_names[0], "string")]
    if labels: cols.append(("schcat_desc", "string"))
    if labels and not group: cols.append(("schmgt_desc", "string"))
    marked = items or {}

    def label(f):  # the heading of a figure, for the saves of a column its cell does not name
        return " ".join(p for p in ((f[3] or "") + " " + f[2]).replace("-\r", "-").replace("\r", " ").split())
    cols += [(f[0], "number", label(f)) if f[0] in marked else (f[0], "number") for f in figures]
    cols += [(f[0], "number", "Census holds the item (schools): " + label(next(x for x in figures if "held_" + x[0] == f[0])))
             for f in checks]
    names = (["distname_c"] if many else []) + list(label_names)
    cells = ([obj(column="district_name", name="distname_c")] if many else []) + [obj(column=n) for n in label_names]
    lead = (["District"] if many else []) + list(heads)
    head = header(title, district=not many, labels=labels, group=group, area=area)
    head += [obj(text=t, row=4, over=n) for t, n in zip(lead, names)]
    head += [obj(text="", row=5, over=n) for n in names]
    head += headings(figures, 4)
    def cell(c, value):  # the value, or the mark of an item the census of the year does not hold
        return f"If(Sum(held_{c} for all) > 0, String({value}, '#,##0'), '{NOT_HELD}')"
    detail = cells + [obj(expression=cell(f[0], f[0]), name=f[0], align="right") if f[0] in marked
                      else obj(column=f[0], align="right") for f in figures]
    summary = [obj(text="All Blocks", over=[names[0], names[-1]])]
    summary += [obj(expression=cell(f[0], f"sum({f[0]})"), name=f"s_{f[0]}", align="right", over=f[0]) if f[0] in marked
                else obj(expression=f"sum({f[0]})", name=f"s_{f[0]}", format="#,##0", align="right", over=f[0])
                for f in figures]
    if marked:
        summary.append(obj(text=NOT_HELD_NOTE, name="notheld_t", row=1,
                           visible=" Or ".join(f"Sum(held_{c}) = 0" for c in marked)))
    args = arguments(name, None if labels and area else "TMgt" if labels else "TYear")
    sort = ("district_name A, " if many else "") + f"{label_names[1]} A"
    return write(name, args, sql, cols, names + [f[0] for f in figures], head,
                 [("detail", detail), ("summary", summary)], sort=sort, paper=paper)

SCHOOLS = fig("totalschools", None, "Total\rSchools")
SUMMARY = [  # the block summary's figures
    fig("schools", None, "Schools"),
    fig("total_boys", "COALESCE(r.Enr_B, 0)", "Boys", "Enrolment Class I - VIII"),
    fig("total_girls", "COALESCE(r.Enr_G, 0)", "Girls", "Enrolment Class I - VIII"),
    fig("total_enrolment", ENR, "Total", "Enrolment Class I - VIII"),
    fig("total_boys912", "COALESCE(r.Enr9_B, 0)", "Boys", "Enrolment Class IX - XII"),
    fig("total_girls912", "COALESCE(r.Enr9_G, 0)", "Girls", "Enrolment Class IX - XII"),
    fig("teachers_male", "COALESCE(r.Tch_M, 0)", "Male", "Teachers"),
    fig("teachers_female", "COALESCE(r.Tch_F, 0)", "Female", "Teachers"),
    fig("teachers_noresponse", "COALESCE(r.Tch_Nr, 0)", "No Response", "Teachers"),
    fig("total_teachers", TCH, "Total", "Teachers"),
    fig("total_classrooms", CLS, "Classrooms"),
]

def has(col, tbl="e"):      # a count of items above zero
    return f"COALESCE({tbl}.{col}, 0) > 0"

def lacks(col, tbl="e"):    # a count of items at zero
    return f"COALESCE({tbl}.{col}, 0) = 0"

def yes(col, tbl="e"):      # a yes/no flag answered yes
    return f"{tbl}.{col} = 1"

def no(col, tbl="e"):       # a yes/no flag answered no or not answered (null read as 9)
    return f"COALESCE({tbl}.{col}, 9) IN (2, 9)"

FURN = "Furniture for Pupils", "Furniture for Teachers"
# The items of the facility counts: column, census column, a count (True) or a yes/no flag, heading.
BOARDS = [("schwithbboard", "Blackboard", True, "Black-\rboard"),
          ("schwithanandclass", "AnandClass", True, "Ground\rLevel\rBlackboard")]
TOILETS = [("schwithtoilet_c", "Toilet_C", False, "Common\rToilet"), ("schwithtoilet_g", "Toilet_G", False, "Girls\rToilet")]
ITEMS = [("schwithelectricity", "Electric_YN", False, "Electri-\rcity"), ("schwithbookbank", "BookBank_YN", False, "Book\rBank"),
         ("schwithpground", "PGround_YN", False, "Play-\rground"), ("schwithramps", "Ramps_YN", False, "Ramps"),
         ("schwithmedchk_yn", "MedChk_YN", False, "Medical\rCheck-up"), ("schwithcomp", "Computer", True, "Compu-\rter")]

def items(table, having=True):
    return [fig(c, (has if count else yes)(col) if having else (lacks if count else no)(col), h)
            for c, col, count, h in table]

def furniture(tests):   # pupils' and teachers' furniture for all and for some, by the tests of each
    return [fig(f"schwithfurn{who}{part}", tests[i * 2 + j], "All" if part == "all" else "Some", FURN[i])
            for i, who in enumerate(("stu", "tch")) for j, part in enumerate(("all", "some"))]

KITCHEN = "Kitchen\rShed"
FACILITIES = ([SCHOOLS] + items(BOARDS + TOILETS + ITEMS)   # with the item
              + furniture(["e.FurnStu = 1", "e.FurnStu = 2", "e.FurnTch = 1", "e.FurnTch = 2"])
              + [fig("schwithkitchenshed", yes("KitShed"), KITCHEN)])
WITHOUT = ([SCHOOLS] + items(BOARDS + TOILETS + ITEMS, False)   # the same columns counting the schools without it
           + [fig("schwithwater", "COALESCE(e.Water, 9) IN (5, 9)", "Drinking\rWater")]
           + furniture([f"COALESCE(e.{c}, 9) IN ({v})" for c in ("FurnStu", "FurnTch") for v in ("2, 9", "3, 9")])
           + [fig("schwithkitchenshed", no("KitShed"), KITCHEN)])
# toilets by their number, the boys' toilets, water and building, the midday meal's kitchen
FACILITIES09 = ([SCHOOLS] + items(BOARDS)
                + [fig(c, has(col), h, "Toilets") for c, col, h in (("schwithtoilet_c", "Toilet_C", "Common"),
                                                                   ("schwithtoilet_g", "Toilet_G", "Girls"))]
                + [fig("schwithtoilet_b", has("ToiletB", "e9"), "Boys", "Toilets")] + items(ITEMS)
                + FACILITIES[-5:-1] + [fig("schwithkitchenshed", yes("KitShed", "mdm"), KITCHEN),
    # a school without a building row has no known water or building
    fig("schwithwater", "COALESCE(e.Water, 9) NOT IN (5, 9)", "Drinking\rWater"),
    fig("schwithbuilding", "e.SchCd IS NOT NULL AND COALESCE(e.BldStatus, 9) NOT IN (5, 9)", "Building")])
WITHOUT2012A = [  # every column counts the schools that lack the item
    SCHOOLS,
    fig("hostelb_yn", no("HostelB_YN"), "Boys", "Hostel"),
    fig("hostelg_yn", no("HostelG_YN"), "Girls", "Hostel"),
    fig("schwithbooks", "e9.Library_YN = 1 AND COALESCE(e.BookInLib, 0) = 0", "Library\rwithout\rBooks"),
    fig("schwithurinals", "COALESCE(e.Urinals_B, 0) + COALESCE(e.Urinals_G, 0) = 0", "Urinals"),
    fig("schwithtoiletfunc", "COALESCE(e9.ToiletB_Func, 0) + COALESCE(e9.ToiletG_Func, 0) = 0", "Functional\rToilets"),
    fig("smc_yn", no("Smc_YN", "m9"), "SMC", "School Management Committee"),
    fig("smcbankac_yn", f"m9.Smc_YN = 1 AND {no('SMCBANKAC_YN', 'rte')}", "Bank\rAccount", "School Management Committee"),
    fig("waterfunc_yn", no("Water_Func_YN"), "Functional\rWater"),
    fig("cce_yn", no("Cce_YN", "rte"), "CCE"),
    fig("handrails", f"e.Ramps_YN = 1 AND {no('HandRails')}", "Hand-\rrails"),
    # a school without a building row is not counted as lacking its building or wall
    fig("schwithbuilding", "e.BldStatus IN (5, 9)", "Building"),
    fig("schwithbndrywall", "e.BndryWall IN (5, 9)", "Boundary\rWall"),
]
# The census item each of those columns reads (the one it is about, where it reads two), by its
# table: an item that no school of the year records in its table is one the census of that year
# does not hold, and the column is marked "n.a." instead of counting every school as lacking it.
WITHOUT2012A_ITEMS = {
    "hostelb_yn": ("KARVO_BldEqp", "HostelB_YN"), "hostelg_yn": ("KARVO_BldEqp", "HostelG_YN"),
    "schwithbooks": ("KARVO_BldEqp", "BookInLib"), "schwithurinals": ("KARVO_BldEqp", "Urinals_B"),
    "schwithtoiletfunc": ("KARVO_BldEqp09", "ToiletB_Func"), "smc_yn": ("KARVO_Master09", "Smc_YN"),
    "smcbankac_yn": ("KARVO_RTEInfo", "SMCBANKAC_YN"), "waterfunc_yn": ("KARVO_BldEqp", "Water_Func_YN"),
    "cce_yn": ("KARVO_RTEInfo", "Cce_YN"), "handrails": ("KARVO_BldEqp", "HandRails"),
    "schwithbuilding": ("KARVO_BldEqp", "BldStatus"), "schwithbndrywall": ("KARVO_BldEqp", "BndryWall"),
}
NOT_HELD = "n.a."
NOT_HELD_NOTE = (f"{NOT_HELD} : the census of the year records this item for no school; no school is counted as "
                 "lacking it.")

def pupils(fr, to, sex):
    return " + ".join(f"COALESCE(te.C{c}_Tot{sex}, 0)" for c in range(fr, to + 1))

def teachers_taught(codes):
    return ("(SELECT COUNT(*) FROM KARVO_Teacher t WHERE t.SchCd = r.SchCd AND t.Ac_Year = r.Ac_Year "
            f"AND t.Cls_Taught IN ({codes}))")

PTR = SUMMARY + [
    fig("total_boys1to5", pupils(1, 5, "B"), "Boys", "Class I - V"),
    fig("total_girls1to5", pupils(1, 5, "G"), "Girls", "Class I - V"),
    fig("total_boys6to8", pupils(6, 8, "B"), "Boys", "Class VI - VIII"),
    fig("total_girls6to8", pupils(6, 8, "G"), "Girls", "Class VI - VIII"),
    fig("tch_prm", teachers_taught("1, 3"), "Primary", "Teachers Teaching"),
    fig("tch_uprm", teachers_taught("2, 4"), "Upper\rPrimary", "Teachers Teaching"),
    fig("tch_prnr", teachers_taught("5, 9"), "Not\rRecorded", "Teachers Teaching"),
]

def rooms(col, kinds):   # the rooms of a condition: the plain column and its companions, where held
    return " + ".join(f"COALESCE({'e.' + col + k if k == '' else NOCOL}, 0)" for k in kinds)

def with_rooms(figures):  # the summary with the building's classrooms in place of the base table's
    return [fig("total_classrooms", "COALESCE(e.ClRooms, 0)", "Classrooms") if f[0] == "total_classrooms" else f
            for f in figures]

COND = "Condition of Classrooms"
CLROOMS = with_rooms(SUMMARY) + [
    fig("total_clssec", "COALESCE(e.TotCls9, 0) + COALESCE(e.TotCls10, 0)", "Secon-\rdary", "Classrooms of"),
    fig("total_clshsec", "COALESCE(e.TotCls11, 0) + COALESCE(e.TotCls12, 0)", "Higher\rSec.", "Classrooms of"),
    fig("good_classrooms", rooms("ClGood", ["", "_PPU", "_KUC"]), "Good", COND),
    fig("major_classrooms", rooms("ClMajor", ["", "_PPU", "_KUC"]), "Major\rRepair", COND),
    fig("minor_classrooms", rooms("ClMinor", ["", "_PPU", "_KUC"]), "Minor\rRepair", COND),
    fig("goods", f"COALESCE({NOCOL}, 0)", "Good", "Secondary Rooms"),
    fig("majors", f"COALESCE({NOCOL}, 0)", "Major", "Secondary Rooms"),
    fig("minors", f"COALESCE({NOCOL}, 0)", "Minor", "Secondary Rooms"),
    fig("goodhs", f"COALESCE({NOCOL}, 0)", "Good", "Higher Secondary Rooms"),
    fig("majorhs", f"COALESCE({NOCOL}, 0)", "Major", "Higher Secondary Rooms"),
    fig("minorhs", f"COALESCE({NOCOL}, 0)", "Minor", "Higher Secondary Rooms"),
]
CLROOMS_ALL = with_rooms(SUMMARY) + [
    fig("good_classrooms", "COALESCE(e.ClGood, 0)", "Good", COND),
    fig("major_classrooms", "COALESCE(e.ClMajor, 0)", "Major\rRepair", COND),
    fig("minor_classrooms", "COALESCE(e.ClMinor, 0)", "Minor\rRepair", COND),
]

AREA9 = "COALESCE(r.RurUrb, 9)"
NEW = "COALESCE(sm.EstdYear, 0) > 1993"
ESTD1994 = [
    fig("total_schools", None, "Total", "Schools"),
    fig("totenrol1to8", ENR, "I - VIII", "Enrolment"),
    fig("totenrol9to12", ENR912, "IX - XII", "Enrolment"),
    fig("rural_schools", f"{AREA9} = 1", "Rural", "Schools by Area"),
    fig("urban_schools", f"{AREA9} = 2", "Urban", "Schools by Area"),
    fig("noresponse_schools", f"{AREA9} = 9", "No\rResponse", "Schools by Area"),
    fig("rural1994_schools", f"{AREA9} = 1 AND {NEW}", "Rural", "Schools Established since 1994"),
    fig("urban1994_schools", f"{AREA9} = 2 AND {NEW}", "Urban", "Schools Established since 1994"),
    fig("noresponse1994_schools", f"{AREA9} = 9 AND {NEW}", "No\rResponse", "Schools Established since 1994"),
    fig("total1994_schools", NEW, "Total", "Schools Established since 1994"),
]

BUILDINGS = SUMMARY + [
    fig("puccabldblk", has("BldPucca"), "Pucca", "Schools with Building Blocks"),
    fig("partlypuccabldblk", has("BldPPucca"), "Partly\rPucca", "Schools with Building Blocks"),
    fig("kucchabldblk", has("BldKuccha"), "Kuccha", "Schools with Building Blocks"),
    fig("tentbldblk", has("BldTent"), "Tent", "Schools with Building Blocks"),
]

NR = "Schools with Item Not Recorded"
def unrecorded(col, tbl="e"):
    return f"COALESCE({tbl}.{col}, 9) = 9"
NORESPONSE = [
    SCHOOLS,
    fig("schcat9", unrecorded("SchCat", "k"), "Cate-\rgory", NR),
    fig("schmgt9", unrecorded("SchMgt", "k"), "Manage-\rment", NR),
    fig("rururb9", unrecorded("RurUrb", "k"), "Area", NR),
    fig("schtype9", unrecorded("SchType", "k"), "School\rType", NR),
    fig("schwithtoilet_c", unrecorded("Toilet_C"), "Common\rToilet", NR),
    fig("schwithtoilet_g", unrecorded("Toilet_G"), "Girls\rToilet", NR),
    fig("schwithelectricity", unrecorded("Electric_YN"), "Electri-\rcity", NR),
    fig("schwithbookbank", unrecorded("BookBank_YN"), "Book\rBank", NR),
    fig("schwithpground", unrecorded("PGround_YN"), "Play-\rground", NR),
    fig("schwithramps", unrecorded("Ramps_YN"), "Ramps", NR),
    fig("schwithwater", unrecorded("Water"), "Water", NR),
    fig("schwithmedchk_yn", unrecorded("MedChk_YN"), "Medical\rCheck-up", NR),
    fig("schwithfurnstuall", unrecorded("FurnStu"), "Pupils'\rFurni-\rture", NR),
    fig("schwithfurntchall", unrecorded("FurnTch"), "Teachers'\rFurni-\rture", NR),
    fig("schwithkitchenshed", unrecorded("KitShed"), "Kitchen\rShed", NR),
]

def grade_layout():
    """Schools by grade: the key variables of the district's open schools joined to their grades."""
    figures = [SCHOOLS] + [fig(f"{g.lower()}_grades", f"gr.Grade = '{g}'", g) for g in "OABCDE"]
    fields = [per_school(f) for f in figures[1:]]
    inner = ("SELECT k.BlkCd BlkCd, k.SchCd,\n      " + ",\n      ".join(fields)
             + "\n    FROM KARVO_KeyVar k\n      JOIN KARVO_R_SchGrade gr ON gr.SchCd = k.SchCd AND gr.Ac_Year = k.Ac_Year"
             + "\n    WHERE k.Ac_Year = :TYear\n      AND k.DistCd = :TDistCd\n      AND COALESCE(k.SchStatus, 1) = 0\n      AND "
             + "\n      AND ".join(filters("k")))
    return inner, figures

# ---------------------------------------------------------------- school lists
def district_labels(group):
    j = [kit.join("dst", ":TDistCd"), kit.code_join("SchCat", "c", "TCat")]
    if not group: j.append(kit.code_join("SchMgt", "m", "TMgt"))
    return j

def list_layout(name, title, group, sel, src, where, cols, grid_cells, heads, totals, extra=(), sort="blkname A",
                trailer=None):
    """A list of schools grouped by block, with each block's totals and the district's."""
    sel_all = ["d.StatName State_Name", "d.DistCd District_Code", "d.DistName District_Name", "c.SchCat_Desc"]
    if not group: sel_all.append("m.SchMgt_Desc")
    sql = ("  SELECT " + ",\n    ".join(sel_all + sel) + "\n  FROM " + "\n    ".join(src + district_labels(group))
           + "\n  WHERE " + "\n    AND ".join(where))
    columns = [("state_name", "string"), ("district_code", "string"), ("district_name", "string"),
               ("schcat_desc", "string")] + ([] if group else [("schmgt_desc", "string")]) + cols
    grid = [n for n, _ in grid_cells]
    head = header(title, group=group)
    head += [obj(text=h, row=4, over=n) for (n, _), h in zip(grid_cells, heads)]
    detail = [c for _, c in grid_cells]
    label_to = grid[grid.index(totals[0]) - 1]   # the label stands left of the first total
    def total_line(label, scope):
        line = [obj(text=label, over=[grid[0], label_to])]
        for c in totals:
            line.append(obj(expression=f"sum({c} for {scope})", name=f"{'s' if scope == 'all' else 'g'}_{c}",
                            format="#,##0", align="right", over=c))
        return line
    groups = ["groups:", "  - by: [blkcd]", "    header:",
              "  " + obj(text=kit.caption("blk")), "  " + obj(column="blkname", name="g_blkname"),
              "    trailer:"] + ["  " + o for o in total_line("Block Total", "group 1")]
    summary = total_line("All Blocks", "all")
    return write(name, arguments(name), sql, columns, grid, head, [("detail", detail), ("summary", summary)],
                 extra=list(extra) + groups, sort=sort)

ONE_SCHOOL = ["computed:", '  - {name: n_schools, expression: "1", format: "#,##0"}']  # counted by the totals

def closed_layout(variant):
    group = variant == "blk_g"
    sel = ["sm.SchMgt", "sm.SchCat", "sm.RurUrb", "sm.SchType", "b.BlkCd Blkcd", "b.BlkName Blkname",
           "cl.CluName", "cl.CluCd", "v.VilName",
           "CAST(NULL AS VARCHAR(20)) CenCd",   # the village's census code is not held by the census tables
           "sm.SchCd", "sch.SchName",
           f"{ENR} Enrolment", f"{ENR912} Enrolment912", f"{TCH} Teachers", f"{CLS} Classrooms"]
    src = ["KARVO_Master sm", kit.join("sch", "sm.SchCd", alias="sch"),
           kit.join("blk", "sm.BlkCd", outer=True),
           "LEFT JOIN KARVO_R_AnaRepByMCR r ON r.SchCd = sm.SchCd AND r.Ac_Year = sm.Ac_Year",
           kit.join("cls", "sm.CluCd", alias="cl", outer=True),
           kit.join("vil", "SUBSTR(sm.SchCd, 1, 9)", outer=True)]
    # a school whose status is not recorded is not in operation, and is listed
    where = ["sm.Ac_Year = :TYear", "SUBSTR(sm.SchCd, 1, 4) = :TDistCd", "COALESCE(sm.SchStatus, 1) = 1"] + \
            filters("sm", True, group)
    cols = [("schmgt", "number"), ("schcat", "number"), ("rururb", "number"), ("schtype", "number"),
            ("blkcd", "string"), ("blkname", "string"), ("cluname", "string"), ("clucd", "string"),
            ("vilname", "string"), ("cencd", "string"), ("schcd", "string"), ("schname", "string"),
            ("enrolment", "number"), ("enrolment912", "number"), ("teachers", "number"), ("classrooms", "number")]
    cells = [("sl_no", obj(expression="GetRow()", name="sl_no", align="right")),
             ("schcd", obj(column="schcd")), ("schname", obj(column="schname")),
             ("cluname", obj(column="cluname")), ("vilname", obj(column="vilname")),
             ("schcat", obj(column="schcat", align="right")), ("schmgt", obj(column="schmgt", align="right")),
             ("rururb", obj(column="rururb", align="right")), ("schtype", obj(column="schtype", align="right")),
             ("n_schools", obj(column="n_schools", align="right")),
             ("enrolment", obj(column="enrolment", align="right")),
             ("enrolment912", obj(column="enrolment912", align="right")),
             ("teachers", obj(column="teachers", align="right")),
             ("classrooms", obj(column="classrooms", align="right"))]
    heads = ["Sl.\rNo.", "School Code", "School Name", "Cluster", "Village", "Cate-\rgory", "Manage-\rment",
             "Area", "School\rType", "Schools", "Enrolment\rI - VIII", "Enrolment\rIX - XII", "Teachers", "Class-\rrooms"]
    return list_layout(f"dw_rep_closedschools_{variant}", "List of Closed Schools", group, sel, src, where, cols,
                       cells, heads, ["n_schools", "enrolment", "enrolment912", "teachers", "classrooms"],
                       extra=ONE_SCHOOL, sort="blkname A, cluname A, schcd A")

def requirement_layout(stem, variant):
    """Schools whose pupils per classroom (acr) or per teacher (atr) pass 40, with what they need:
    the shortfall against 40 pupils each, rounded to one decimal and then up to a whole number."""
    group = variant == "blk_g"
    rooms = stem == "acr"
    per, per_col, per_head = (CLS, "classrooms", "Class-\rrooms") if rooms else (TCH, "teachers", "Teachers")
    sel = ["b.BlkCd Blkcd", "b.BlkName Blkname", "cl.CluName", "r.SchCd", "k.SchName",
           f"{ENR} Enrolment", f"{per} {per_col.capitalize()}"]
    src = ["KARVO_R_AnaRepByMCR r", "JOIN KARVO_KeyVar k ON k.SchCd = r.SchCd AND k.Ac_Year = r.Ac_Year",
           kit.join("blk", "k.BlkCd"), kit.join("cls", "r.CluCd", alias="cl", outer=True)]
    where = ["r.Ac_Year = :TYear", "SUBSTR(r.SchCd, 1, 4) = :TDistCd", "COALESCE(k.SchStatus, 1) = 0"] + filters("r", True, group)
    cols = [("blkcd", "string"), ("blkname", "string"), ("cluname", "string"), ("schcd", "string"),
            ("schname", "string"), ("enrolment", "number"), (per_col, "number")]
    computed = ONE_SCHOOL + [
                f"  - {{name: scr, expression: \"enrolment / {per_col}\", format: \"0.00\"}}",
                f"  - {{name: required, expression: \"If(scr > 40, Ceiling(Round(enrolment / 40 - {per_col}, 1)), 0)\", format: \"#,##0\"}}"]
    cells = [("sl_no", obj(expression="GetRow()", name="sl_no", align="right")),
             ("cluname", obj(column="cluname")), ("schcd", obj(column="schcd")), ("schname", obj(column="schname")),
             ("n_schools", obj(column="n_schools", align="right")),
             ("enrolment", obj(column="enrolment", align="right")), (per_col, obj(column=per_col, align="right")),
             ("scr_c", obj(column="scr", name="scr_c", align="right")),
             ("required", obj(column="required", align="right"))]
    ratio = "Pupil\rClassroom\rRatio" if rooms else "Pupil\rTeacher\rRatio"
    need = "Additional\rClassrooms\rRequired" if rooms else "Additional\rTeachers\rRequired"
    heads = ["Sl.\rNo.", "Cluster", "School Code", "School Name", "Schools", "Enrolment\rI - VIII", per_head, ratio, need]
    title = "Additional Classrooms Required" if rooms else "Additional Teachers Required"
    return list_layout(f"dw_rep_{stem}_{variant}", title, group, sel, src, where, cols, cells, heads,
                       ["n_schools", "enrolment", per_col, "required"],
                       extra=computed + ['filter: "scr > 40"'], sort="blkname A, cluname A, schcd A")

# ---------------------------------------------------------------- the district report card
# The card's categories: the code table's, with the card's own shorter headings of three of them.
CATS = [(str(c), t) for c, t in kit.category_heads(
    short=[("Secondary/Higher Secondary", "Sec.")], only=(1, 2, 3, 4, 5, 9),
    lines={2: "Primary with|Upper Primary", 5: "Upper Primary|with Sec.", 9: "No|Response"},
    own={1: "Primary", 3: "Primary with\rUp. Pr. && Sec.", 4: "Upper\rPrimary"})] + [("all", "All\rSchools")]
CASTES = [("G", "General"), ("C", "SC"), ("T", "ST"), ("O", "OBC")]

def drc_layout():
    """One row per district and management: the district's places, and the schools, pupils,
    teachers, rooms and facilities of each school category."""
    measures = [  # (name, what one school adds, label)
        ("sch", "1", "Schools"),
        ("sch1cls", f"CASE WHEN {CLS} = 1 THEN 1 ELSE 0 END", "Single-classroom schools"),
        ("sch1tch", f"CASE WHEN {TCH} = 1 THEN 1 ELSE 0 END", "Single-teacher schools"),
        ("sch0ftch", "CASE WHEN COALESCE(r.Tch_F, 0) = 0 THEN 1 ELSE 0 END", "Schools without female teacher"),
        ("enrb", "COALESCE(r.Enr_B, 0)", "Enrolment I - VIII: boys"),
        ("enrg", "COALESCE(r.Enr_G, 0)", "Enrolment I - VIII: girls"),
        ("enr", ENR, "Enrolment I - VIII: total"),
        ("enr912", ENR912, "Enrolment IX - XII"),
        ("tchf", "COALESCE(r.Tch_F, 0)", "Female teachers"),
        ("tch", TCH, "All teachers"),
        ("cls", CLS, "Classrooms"),
        ("clgood", "COALESCE(e.ClGood, 0)", "Classrooms in good condition"),
        ("clmajor", "COALESCE(e.ClMajor, 0)", "Classrooms needing major repair"),
        ("clminor", "COALESCE(e.ClMinor, 0)", "Classrooms needing minor repair"),
        ("othrooms", "COALESCE(e.OthRooms, 0)", "Other rooms"),
        ("scr60", f"CASE WHEN {CLS} > 0 AND {ENR} > 60 * {CLS} THEN 1 ELSE 0 END", "Schools with SCR above 60"),
        ("ptr100", f"CASE WHEN {TCH} > 0 AND {ENR} > 100 * {TCH} THEN 1 ELSE 0 END", "Schools with PTR above 100"),
        ("enr50", f"CASE WHEN {ENR} < 50 THEN 1 ELSE 0 END", "Schools with enrolment below 50"),
        ("toiletc", "CASE WHEN COALESCE(e.Toilet_C, 0) > 0 THEN 1 ELSE 0 END", "Schools with common toilet"),
        ("toiletg", "CASE WHEN COALESCE(e.Toilet_G, 0) > 0 THEN 1 ELSE 0 END", "Schools with girls' toilet"),
        ("water", "CASE WHEN COALESCE(e.Water, 9) NOT IN (5, 9) THEN 1 ELSE 0 END", "Schools with drinking water"),
        ("bboard", "CASE WHEN COALESCE(e.Blackboard, 0) > 0 THEN 1 ELSE 0 END", "Schools with blackboard"),
        ("estd94", "CASE WHEN COALESCE(sm.EstdYear, 0) > 1993 THEN 1 ELSE 0 END", "Schools established after 1993"),
        ("enr1tch", f"CASE WHEN {TCH} = 1 THEN {ENR} ELSE 0 END", "Enrolment in single-teacher schools"),
        ("ppsec", "CASE WHEN sm.PPSec_YN = 1 THEN 1 ELSE 0 END", "Schools with pre-primary section"),
        ("sdg", "CASE WHEN COALESCE(sm.Conti_R, 0) > 0 THEN 1 ELSE 0 END", "Schools that received the development grant"),
        ("tlm", "CASE WHEN COALESCE(sm.Tlm_R, 0) > 0 THEN 1 ELSE 0 END", "Schools that received the teaching-material grant"),
    ]
    # pupils of each class and sex by caste group, repeaters, new admissions and disabled pupils
    def enr09(c, x, g):
        return (f"(SELECT COALESCE(SUM(q.C{c}_{x}), 0) FROM KARVO_Enrolment09 q WHERE q.SchCd = r.SchCd AND "
                f"q.Ac_Year = r.Ac_Year AND q.ItemIdGroup = 1 AND q.CasteId = {g})")
    def item(tbl, c, x, cond=""):
        return (f"(SELECT COALESCE(SUM(q.C{c}_{x}), 0) FROM {tbl} q WHERE q.SchCd = r.SchCd AND q.Ac_Year = r.Ac_Year{cond})")
    fields = [f"{t} {n}" for n, t, _ in measures] + ["COALESCE(r.SchCat, 9) SchCat"]
    classes = []
    for c in range(1, 9):
        for x in "BG":
            for gi, (g, _) in enumerate(CASTES):
                classes.append((f"c{c}{g.lower()}{x.lower()}", enr09(c, x, gi + 1)))
            classes.append((f"rep{c}{x.lower()}", item("KARVO_Repeaters09", c, x, " AND q.ItemIdGroup = 1")))
            classes.append((f"new{c}{x.lower()}", f"COALESCE(nw.C{c}_CurNew{x}, 0)"))
            classes.append((f"dis{c}{x.lower()}", item("KARVO_Disability09", c, x)))
    fields += [f"{t} {n}" for n, t in classes]
    inner = ("SELECT r.SchCd,\n      " + ",\n      ".join(fields)
             + "\n    FROM KARVO_R_AnaRepByMCR r\n      JOIN KARVO_KeyVar k ON k.SchCd = r.SchCd AND k.Ac_Year = r.Ac_Year"
             + "\n      LEFT JOIN KARVO_BldEqp e ON e.SchCd = r.SchCd AND e.Ac_Year = r.Ac_Year"
             + "\n      LEFT JOIN KARVO_Master sm ON sm.SchCd = r.SchCd AND sm.Ac_Year = r.Ac_Year"
             + "\n      LEFT JOIN KARVO_NewAdd nw ON nw.SchCd = r.SchCd AND nw.Ac_Year = r.Ac_Year"
             + "\n    WHERE r.Ac_Year = :TYear\n      AND SUBSTR(r.SchCd, 1, 4) = :TDistCd\n      AND COALESCE(k.SchStatus, 1) = 0\n      AND "
             + "\n      AND ".join(filters("r")))
    sel = ["d.DistCd District_Code", "d.DistName District_Name", "d.StatName State_Name", "c.SchCat_Desc", "m.SchMgt_Desc"]
    places = [
        ("totvil", "(SELECT COUNT(*) FROM KARVO_Village v WHERE SUBSTR(v.VilCd, 1, 4) = :TDistCd)", "Villages"),
        ("totclu", "(SELECT COUNT(*) FROM KARVO_Cluster cl WHERE SUBSTR(cl.CluCd, 1, 4) = :TDistCd)", "Clusters"),
        ("totpnc", "(SELECT COUNT(DISTINCT v.PanCd) FROM KARVO_Village v WHERE SUBSTR(v.VilCd, 1, 4) = :TDistCd)", "Panchayats"),
        ("totblk", "(SELECT COUNT(*) FROM KARVO_Block bl WHERE SUBSTR(bl.BlkCd, 1, 4) = :TDistCd)", "Blocks"),
        ("totsch", "COUNT(s.SchCd)", "Schools"),
        # habitations are not held by the census tables
        ("tothab", NOCOL, "Habitations"),
    ]
    sel += [f"{t} {n}" for n, t, _ in places]
    for n, _, _ in measures:
        for k, _ in CATS:
            sel.append(f"COALESCE(SUM(s.{n}), 0) {n}_{k}" if k == "all" else
                       f"COALESCE(SUM(CASE WHEN s.SchCat = {k} THEN s.{n} ELSE 0 END), 0) {n}_{k}")
    sel += [f"COALESCE(SUM(s.{n}), 0) {n}" for n, _ in classes]
    prior = []
    for g, _ in CASTES:
        for x in "BG":
            col = f"enr{g.lower()}{x.lower()}_pryr"
            terms = " + ".join(f"COALESCE(p.C{c}_{g}{x}, 0)" for c in range(1, 9))
            prior.append(col)
            # the district's pupils of 2005-06, the year the later ones are measured against
            sel.append(f"(SELECT COALESCE(SUM({terms}), 0) FROM KARVO_Enrolment p WHERE p.Ac_Year = '2005-06' "
                       f"AND SUBSTR(p.SchCd, 1, 4) = :TDistCd) {col}")
    sql = ("  SELECT " + ",\n    ".join(sel) + f"\n  FROM {kit.source('dst')}\n    "
           + "\n    ".join([kit.code_join("SchCat", "c", "TCat"), kit.code_join("SchMgt", "m", "TMgt"),
                            f"LEFT JOIN ({inner}) s ON 1 = 1"])
           + "\n  WHERE d.DistCd = :TDistCd\n  GROUP BY d.DistCd, d.DistName, d.StatName, c.SchCat_Desc, m.SchMgt_Desc")
    # The labels are the card's words for each figure: its line's caption, then its headings.
    def words(t):
        return " ".join(t.replace("\r", " ").replace("&&", "&").split())
    sexes = {"b": "Boys", "g": "Girls"}
    kinds = {"rep": "Repeaters", "new": "New Adm.", "dis": "Disabled"}
    def class_label(n):   # c<class><caste><sex> or <kind><class><sex>
        m = re.fullmatch(r"c(\d)([a-z])([bg])", n)
        if m:
            caste = dict((g.lower(), gt) for g, gt in CASTES)[m.group(2)]
            return f"Enrolment Class {kit.roman(m.group(1))} {caste} {sexes[m.group(3)]}"
        m = re.fullmatch(r"([a-z]+)(\d)([bg])", n)
        return f"Enrolment Class {kit.roman(m.group(2))} {kinds[m.group(1)]} {sexes[m.group(3)]}"
    cols = [("district_code", "string"), ("district_name", "string", "District"), ("state_name", "string"),
            ("schcat_desc", "string", "Category"), ("schmgt_desc", "string", "Management")]
    cols += [(n, "number", t) for n, _, t in places]
    cols += [(f"{n}_{k}", "number", f"{t} {words(kt)}") for n, _, t in measures for k, kt in CATS]
    cols += [(n, "number", class_label(n)) for n, _ in classes]
    cols += [(c, "number", f"Pupils 2005-06 {dict(CASTES)[c[3].upper()]} {sexes[c[4]]}") for c in prior]
    sections = ["sections:", "  - {name: title}", "  - {name: ident, widths: [3, 5, 3, 5, 3, 5]}",
                "  - {name: places, title: \"Places and Schools\", widths: [3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2]}",
                "  - {name: bycat, title: \"Schools by Category\", widths: [8, 2, 2, 2, 2, 2, 2, 2]}",
                "  - {name: enrol, title: \"Enrolment by Class, Sex and Caste Group\", widths: [3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2]}",
                "  - {name: prior, title: \"Enrolment of Classes I - VIII in 2005-06\", widths: [3, 2, 2, 2, 2, 2, 2, 2, 2]}"]
    def at(o, section, row):
        return o[:-1] + f", section: {section}, row: {row}}}"
    detail = [at(kit.table_no(), "title", 0),
              at(obj(expression="'DISTRICT REPORT CARD : ' + TYear", name="title_c", font="Arial 10 bold", align="center"), "title", 1)]
    ident = [("State", "state_name"), ("District", "district_name"), ("Category", "schcat_desc")]
    for t, c in ident: detail += [at(obj(text=t), "ident", 0), at(obj(column=c, font="bold"), "ident", 0)]
    detail += [at(obj(text="Management"), "ident", 1), at(obj(column="schmgt_desc", font="bold"), "ident", 1),
               at(obj(text="Area"), "ident", 1), at(obj(expression=AREA, name="rururb_c"), "ident", 1)]
    for n, _, t in places:
        detail += [at(obj(text=t), "places", 0), at(obj(column=n, align="right"), "places", 0)]
    detail.append(at(obj(text="", name="bycat_h"), "bycat", 0))
    detail += [at(obj(text=t, align="right"), "bycat", 0) for _, t in CATS]
    for i, (n, _, t) in enumerate(measures):
        detail.append(at(obj(text=t), "bycat", i + 1))
        detail += [at(obj(column=f"{n}_{k}", align="right"), "bycat", i + 1) for k, _ in CATS]
    detail.append(at(obj(text="Class"), "enrol", 0))
    for g, gt in CASTES:
        detail += [at(obj(text=f"{gt} Boys", align="right"), "enrol", 0), at(obj(text=f"{gt} Girls", align="right"), "enrol", 0)]
    for h in ("Repeaters", "New Adm.", "Disabled"):
        detail += [at(obj(text=f"{h} B", align="right"), "enrol", 0), at(obj(text=f"{h} G", align="right"), "enrol", 0)]
    for c in range(1, 9):
        detail.append(at(obj(text=kit.roman(c)), "enrol", c))
        for g, _ in CASTES:
            detail += [at(obj(column=f"c{c}{g.lower()}{x}", align="right"), "enrol", c) for x in "bg"]
        for p in ("rep", "new", "dis"):
            detail += [at(obj(column=f"{p}{c}{x}", align="right"), "enrol", c) for x in "bg"]
    detail.append(at(obj(text=""), "prior", 0))
    for g, gt in CASTES:
        detail += [at(obj(text=f"{gt} Boys", align="right"), "prior", 0), at(obj(text=f"{gt} Girls", align="right"), "prior", 0)]
    detail.append(at(obj(text="Pupils"), "prior", 1))
    detail += [at(obj(column=c, align="right"), "prior", 1) for c in prior]
    # what the dispatcher passes: district, year, category, management, area
    return write("dw_rep_drc_blk", arguments("dw_rep_drc_blk"), sql, cols, None, None, [("detail", detail)], extra=sections,
                 orientation="portrait", style="freeform", paper="a3", font="Arial 7", sort="district_code A")

# ---------------------------------------------------------------- the layouts
def block_layouts():
    w = []
    for v, shape in (("blk", "blk"), ("blk_all", "all")):
        w.append(block_table(f"dw_rep_facilities_{v}", "Schools with Facilities", shape, FACILITIES,
                             district="one" if v == "blk" else "all"))
    w.append(block_table("dw_rep_withoutfacilities_blk", "Schools without Facilities", "blk", WITHOUT))
    w.append(block_table("dw_rep_facilities09_blk", "Schools with Facilities", "all", FACILITIES09, district="any",
                         paper="a3"))
    for v in ("blk", "blk_g"):
        w.append(block_table(f"dw_rep_withoutfacilities2012a_{v}", "Schools without Facilities", v, WITHOUT2012A,
                             base="sm", items=WITHOUT2012A_ITEMS))
    for v, shape in (("blk", "blk"), ("blk_all", "all")):
        w.append(block_table(f"dw_rep_ptrprupr_{v}", "Pupils and Teachers of Primary and Upper Primary Classes",
                             shape, PTR, district="one" if v == "blk" else "all", paper="a3"))
    w.append(block_table("dw_rep_clroomsbycondition_blk", "Classrooms by Condition", "blk", CLROOMS, paper="a3"))
    w.append(block_table("dw_rep_clroomsbycondition_blk_all", "Classrooms by Condition", "all", CLROOMS_ALL,
                         district="all"))
    for v, shape in (("blk", "blk"), ("blk_all", "all")):
        w.append(block_table(f"dw_rep_schestd1994_{v}", "Schools Established since 1994", shape, ESTD1994,
                             district="one" if v == "blk" else "all", area=False))
    w.append(block_table("dw_rep_schbytypeofbldg_blk", "Schools by Type of Building", "blk", BUILDINGS, paper="a3"))
    w.append(block_table("dw_rep_schwithnoresponse_blk", "Schools with Items Not Recorded", "blk", NORESPONSE,
                         labels=False, area=False, label_names=("block_code", "blkname"), paper="a3"))
    return w

def grade_table():
    inner, figures = grade_layout()
    sql = block_rows("blk", inner, figures)
    name = "dw_rep_schbygrade_blk"
    cols = [("district_code", "string"), ("district_name", "string"), ("state_name", "string"), ("blkname", "string"),
            ("blkcd", "string"), ("schcat_desc", "string"), ("schmgt_desc", "string")] + [(f[0], "number") for f in figures]
    names = ["blkcd", "blkname"]
    head = header("Schools by Grade")
    head += [obj(text=t, row=4, over=n) for t, n in zip(("Block Code", "Block Name", figures[0][2]), names + [figures[0][0]])]
    head += [obj(text="", row=5, over=n) for n in names + [figures[0][0]]]
    head += [obj(text="Number of Schools by Grade", row=4, over=[figures[1][0], figures[-1][0]])]
    head += [obj(text=f[2], row=5, align="right", over=f[0]) for f in figures[1:]]
    detail = [obj(column=n) for n in names] + [obj(column=f[0], align="right") for f in figures]
    summary = [obj(text="All Blocks", over=["blkcd", "blkname"])]
    summary += [obj(expression=f"sum({f[0]})", name=f"s_{f[0]}", format="#,##0", align="right", over=f[0]) for f in figures]
    return write(name, arguments(name), sql, cols, names + [f[0] for f in figures], head,
                 [("detail", detail), ("summary", summary)], sort="blkname A")

if __name__ == "__main__":
    written = block_layouts() + [grade_table()]
    for v in ("blk", "blk_g"):
        written += [closed_layout(v), requirement_layout("acr", v), requirement_layout("atr", v)]
    written.append(drc_layout())
    print(len(written), "layouts written to", os.path.join(kit.root(), "blockcard"))
