#!/usr/bin/env python3
# Writes the host layouts of the teacher, master-list, consistency, secondary-support and
# development-index reports as one table of families, <root>/host_lists/lists.families, that the
# program fills in at lookup (host/generated_layouts.cpp; docs/layouts.md). The build runs it
# (generate.py) with the generated root as its argument; edit this script, not its output.
#
# A layout is a family (the figures or list its report title promises) and a member (the rows'
# unit, absolute or percentage, a management group). The names written and the arguments each
# declares are the dispatchers' leaves (build/leaves/tch.tsv, relka, consistency, master, edi;
# leaves.py): the tables below say what a family and a member show, never which exist.
# Every summary cell is its detail expression over the sums of the columns, so a total is the sum
# of its rows and a percentage of a total is the ratio of the sums.
import json, os, re, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import AREA, q, obj, footer, place_text
from host_layouts import CATS as SCHCATS, AGE_COLS, cat_test
import families, leaves

FOLDER, TABLE = "host_lists", "lists"
HEADER = kit.stamp("host_lists.py")


def s(expr):
    return f"SUM(COALESCE({expr}, 0))"

def pct(num, den):
    return f"( {num} ) / ( {den} ) * 100"

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")

def summed(expr, cols):
    return IDENT.sub(lambda m: f"Sum( {m.group(0)} )" if m.group(0) in cols else m.group(0), expr)

# ------------------------------------------------------------------------------------- arguments
# The layouts' names for the selection values a dispatcher passes; the location passed first is
# named by the member (TLoc, TDistCd, TBlkCd), the constants by the family.
RENAMED = {"prevyear": "TPrevYear"}
READ = ("isyear", *kit.FILTER_VALUES, "state code", "iientityid")

def leaf_args(of_name, loc=None, constants=(), last=None):
    # the arguments of a layout from the leaves that retrieve it; `loc` names the location passed
    return leaves.Args(leaves.arguments(of_name, kit.names(loc, RENAMED, READ), constants, last))

def own_leaf(of_name):
    # the leaf of a layout's own family (its name begins with the leaf's base): a list that other
    # reports also retrieve at a level (the teachers' list) is named by its own
    own = [l for l in of_name if l.layout.lower().startswith(l.base.lower())]
    if not own:
        raise SystemExit(f"host_lists.py: {of_name[0].layout}: no leaf names it after its base")
    return own[0]

def member_core(leaf):
    # the member's suffix without the "_G" or "_Ts" of a group or a time series (the leaf's variant)
    member = leaf.layout[len(leaf.base):]
    return member[:member.rfind("_")] if leaf.variant != "plain" else member

def unplaced(table, made):
    # a leaf of the table that no family here lays out stops the build
    for name, of_name in leaves.by_layout(table).items():
        if name not in made:
            raise SystemExit(f"host_lists.py: {of_name[0].layout} (code {of_name[0].code}): no layout is designed for it")

# ------------------------------------------------------------------------------------- filters

def filters(args, g, k="k"):
    return kit.selection_filters(k, args, g)

# The location argument passed first: a district, block or cluster code (null: every school).
LOC = "(COALESCE(CAST(:TLoc AS VARCHAR(11)), '') = '' OR SUBSTR(k.SchCd, 1, 4) = :TLoc OR k.BlkCd = :TLoc OR k.CluCd = :TLoc)"

# The rows' units: the columns naming a row, the joins they need, their heading and the totals label.
UNITS = {
    "state": dict(code="SUBSTR(k.SchCd, 1, 2)", name="MAX(d.StatName)", group="SUBSTR(k.SchCd, 1, 2)", head="State", total=None, join=[]),
    "dist": dict(code="d.DistCd", name="d.DistName", group="d.DistCd, d.DistName", head="Districts", total="All Districts", join=[]),
    "blk": dict(code="b.BlkCd", name="b.BlkName", group="b.BlkCd, b.BlkName", head="Blocks", total="All Blocks",
                join=[kit.join("blk", "k.BlkCd")]),
    "clu": dict(code="cl.CluCd", name="cl.CluName", group="cl.CluCd, cl.CluName", head="Clusters", total="All Clusters",
                join=[kit.join("cls", "k.CluCd", alias="cl")]),
    "pan": dict(code="k.PanCd", name="COALESCE(pn.PanName, k.PanCd)", group="k.PanCd, pn.PanName", head="Panchayats",
                total="All Panchayats", join=[kit.join("pan", "k.PanCd", alias="pn", outer=True)]),
    "sch": dict(code="k.SchCd", name="k.SchName", group="k.SchCd, k.SchName", head="Schools", total="All Schools", join=[]),
    "year": dict(code="k.Ac_Year", name="k.Ac_Year", group="k.Ac_Year", head="Academic Year", total=None, join=[]),
}

# Where a member's rows come from: its unit, the location test on its first argument and the
# level text of the heading.
SCOPES = {
    "state": ("state", [], "State Level"),
    "dst": ("dist", [], "State Level"),
    "alldist": ("dist", [], "All Districts"),
    "blk": ("blk", ["SUBSTR(k.SchCd, 1, 4) = :TDistCd"], "District Level"),
    "blkall": ("blk", [], "All Blocks"),
    "allblk": ("blk", ["SUBSTR(k.SchCd, 1, 4) = SUBSTR(:TBlkCd, 1, 4)"], "All Blocks of the District"),
    "cls": ("clu", ["k.BlkCd = :TBlkCd"], "Block Level"),
    "list": ("sch", [LOC], "School List"),
    "sch": ("sch", [LOC], "School List"),
    "pan": ("pan", [LOC], "Panchayat Level"),
    "ts": ("year", [], "Time Series"),
}

class Table:
    # `cols` the SQL columns (name, aggregate SQL), `cells` the detail cells (name, expression over
    # the columns, format), `heads` heading rows over the cells [(text, first, last)].
    def __init__(self):
        self.cols, self.cells, self.heads = [], [], []
        self.labels = {}  # what a save heads a column with, where no cell shows it as it is
    def col(self, name, sql):
        if name not in [c for c, _ in self.cols]: self.cols.append((name, sql))
        return name

def place_of(scope, args):
    # the SQL of the place the rows are of, named in the header beside the level (None: the state's rows)
    if "TDistCd" in args: return place_text("TDistCd", "district")
    if "TBlkCd" in args: return place_text("TBlkCd", "district of block" if scope == "allblk" else "block")
    if "TLoc" in args: return place_text("TLoc")
    return None

def header(title, subtitle, args, level_text, g, place=False):
    h = [kit.table_no(), obj(text=title, name="title_t", align="center", row=1)]
    row = 2
    if subtitle:
        h.append(obj(text=subtitle, name="subtitle_t", align="center", row=row)); row += 1
    h += kit.state(row, "statname") + [obj(text=level_text, name="level_t", row=row)]
    if place: h.append(obj(column="placetext", row=row))
    row += 1
    if "TYear" in args:
        h += kit.year(row, format="[general]")
        if "TPrevYear" in args:
            h += [obj(text="Previous Year :", row=row), obj(expression=" TPrevYear ", format="[general]", name="pyear_c", row=row)]
        row += 1
    if "TCat" in args: h += kit.category(row)
    h += kit.management(row, "mgtdesc" if "TMgt" in args and not g else None, mark=True)
    if "TRur" in args: h += kit.area(row, "[general]")
    return h, row + 1

def labels(args, g):
    out = []
    if "TCat" in args:
        out.append((kit.CATEGORY_TEXT, "catdesc"))
    if "TMgt" in args and not g:
        out.append((kit.MANAGEMENT_TEXT, "mgtdesc"))
    return out

def arg_lines(args):
    return ["arguments:"] + [f"  - {{name: {a}, type: {args.types[a]}}}" for a in args]

# ------------------------------------------------------------------ layouts as a table of families
# A layout is written once as a template of its member (the rows' unit, the arguments, the header)
# with @KEY@ places for what its family decides (title, sources, the table's columns, cells and
# headings), and the family's values, which may hold places of the member in turn (the heading
# lines, the unit's heading, the teacher rows' test). host/generated_layouts.cpp fills them in at
# lookup; HostListsGenerator.EveryNameLoadsWithItsTexts (test_layout) loads every name filled in.
ROWMARK = 1000  # the heading lines of a family's table, marked while they are made

class Made:
    # template, the family's values, the member's values, and the layout's text in full
    def __init__(self, template, fam, mem, text):
        self.template, self.fam, self.mem, self.text = template, fam, mem, text

def plain(name, text):
    # a layout whose text is its own template (one member of its family)
    return Made(text.replace(f"\nname: {name}\n", "\nname: @NAME@\n", 1), {}, {}, text)

def inner(text):
    # a text as it stands inside a quoted band text
    return q(text)[1:-1]

def table_parts(t, uhead, row):
    # What a tabular layout's table decides: its SQL columns, cells, headings and totals. `row` is
    # the first heading line (None: the member's places @HROW0@, @HROW1@).
    colnames = [c for c, _ in t.cols]
    heads = []
    for i, hr in enumerate(t.heads):
        r = row + i if row is not None else ROWMARK + i
        heads.append(obj(text=uhead if i == 0 else "", row=r, over="unit"))
        for text, a, b in hr:
            heads.append(obj(text=text, row=r, over=a if a == b else [a, b]))
    heads = "\n".join(heads)
    if row is None:
        assert len(t.heads) <= 2
        for i in range(len(t.heads)): heads = heads.replace(f"row: {ROWMARK + i},", f"row: @HROW{i}@,")
    d = []
    for c, e, f in t.cells:
        if e in colnames: d.append(obj(column=e, name=c, format=f, align="right"))
        else: d.append(obj(expression=e, name=c, format=f, align="right"))
    # a column shown as it is carries the headings over its cell as its label (saves head it so);
    # one that a cell shows in an expression (a percentage of it) the headings over that cell but
    # the percentage's, unless the table names it
    label = {}
    names = [cc for cc, _, _ in t.cells]
    def over(col):
        words = [text.replace("\r", " ") for hr in t.heads for text, a, b in hr
                 if text and text != "%" and names.index(a) <= col <= names.index(b)]
        return " ".join(w for i, w in enumerate(words) if w not in words[:i])
    for i, (c, e, _) in enumerate(t.cells):
        if e in colnames and e not in label: label[e] = over(i)
    label.update(t.labels)
    for i, (c, e, _) in enumerate(t.cells):
        for n in re.findall(r"[a-z_][a-z0-9_]*", e):
            if n in colnames and n not in label: label[n] = over(i)
    def column(c):
        return f"  - {{name: {c}, type: number, label: {q(label[c])}}}" if label.get(c) else f"  - {{name: {c}, type: number}}"
    return {"SELCOLS": ",\n    ".join(f"{sql} {c}" for c, sql in t.cols),
            "COLUMNS": "\n".join(column(c) for c in colnames),
            "GRID": ", ".join(c for c, _, _ in t.cells),
            "HEADS": heads,
            "DETAIL": "\n".join(d),
            "SUMMARY": "\n".join(obj(expression=summed(e, colnames), format=f, align="right", over=c) for c, e, f in t.cells)}

def tabular_text(name, title, subtitle, args, g, scope, frm, where, parts):
    # `parts(uhead, row)`: what the table decides, given the unit's heading and the first heading line
    unit, locw, level_text = SCOPES[scope]
    U = UNITS[unit]
    place = place_of(scope, args)
    h, row = header(title, subtitle, args, level_text, g, place is not None)
    p = parts(U["head"], row)
    sel = [(U["code"], "unitcd"), (U["name"], "unitname"), ("MAX(d.StatName)", "statname")] + ([(place, "placetext")] if place else [])
    items = [f"{e} {a}" for e, a in sel + labels(args, g)] + [p["SELCOLS"]]
    lines = [HEADER, f"name: {name}", "style: tabular", "orientation: landscape"] + arg_lines(args)
    lines.append("sql: |")
    lines.append("  SELECT " + ",\n    ".join(items))
    lines += ["  " + f for f in frm + U["join"]]
    lines.append("  WHERE " + "\n    AND ".join(where + locw))
    if U["group"]: lines.append("  GROUP BY " + U["group"])
    lines.append("columns:")
    lines += [f"  - {{name: {a}, type: string" + (f", label: {q(PLACE_LABELS(unit)[a])}" if a in PLACE_LABELS(unit) else "") + "}"
              for _, a in sel + labels(args, g)]
    lines.append(p["COLUMNS"])
    lines.append("grid: [unit, " + p["GRID"] + "]")
    lines.append("bands:")
    lines.append("  header:")
    lines += h + [p["HEADS"]]
    lines.append("  detail:")
    lines += [obj(column="unitname", name="unit"), p["DETAIL"]]
    if U["total"]:
        lines.append("  summary:")
        lines.append(obj(text=U["total"], over="unit"))
        lines.append(p["SUMMARY"])
    lines += footer()
    lines.append("sort: " + q("unitcd A"))
    return "\n".join(lines) + "\n", U["head"], row

def PLACE_LABELS(unit):
    # What a save heads the place columns with that no cell shows: the rows' codes and the page's
    # place line ("District : Chanira"); the single row of a state names the state beside the
    # state's heading.
    one = {"Academic Year": "Year", "State": "State"}.get(UNITS[unit]["head"], UNITS[unit]["head"].rstrip("s"))
    out = {"unitcd": f"{one} Code", "placetext": "Place"}
    if UNITS[unit]["head"] == "State": out["unitname"] = "State Name"
    return out

def family_form(title, subtitle, sub_member, mem):
    # the values of the title and subtitle (the subtitle the member's or the family's) and their places
    fam, mem = {"TITLE": inner(title)}, dict(mem or {})
    if subtitle: (mem if sub_member else fam)["SUBTITLE"] = inner(subtitle)
    return fam, mem, "@TITLE@", "@SUBTITLE@" if subtitle else None

TABLE_KEYS = ("SELCOLS", "COLUMNS", "GRID", "HEADS", "DETAIL", "SUMMARY")

def tabular(name, title, subtitle, args, g, scope, frm, where, t, pct=False, sub_member=False, frm_family=None, mem=None):
    # A table of figures per unit (or a single row), with the totals line where the unit has one.
    # `frm_family` is the family's form of `frm` (with the member's places), `mem` their values;
    # `pct` tells a percentage member's table from the absolute one's.
    text, uhead, row = tabular_text(name, title, subtitle, args, g, scope, frm, where, lambda uh, r: table_parts(t, uh, r))
    fam, mem, ttitle, tsub = family_form(title, subtitle, sub_member, mem)
    sfx = "_P" if pct else ""
    fam["FROM"] = "\n  ".join(frm_family or frm)
    fam.update({k + sfx: v for k, v in table_parts(t, "@UHEAD@", None).items()})
    mem.update(UHEAD=inner(uhead), HROW0=str(row), HROW1=str(row + 1))
    template, _, _ = tabular_text("@NAME@", ttitle, tsub, args, g, scope, ["@FROM@"], where,
                                  lambda uh, r: {k: f"@{k}{sfx}@" for k in TABLE_KEYS})
    return Made(template, fam, mem, text)

def sql_text(text):
    return "'" + text.replace("'", "''") + "'"

def graph_parts(frm, where, series):
    # the selections of a chart's series, stacked by UNION ALL
    parts = []
    for text, sql in series:
        parts.append(f"SELECT d.DistCd unitcd, d.DistName unitname, MAX(d.StatName) statname, {sql_text(text)} series, {sql} figure"
                     + "".join("\n    " + f for f in frm) + "\n    WHERE " + where + "\n    GROUP BY d.DistCd, d.DistName")
    return "\n  UNION ALL\n  ".join(parts)

def graph_text(name, title, subtitle, args, g, inner_sql, value_head, chart_title=None):
    # the chart's title is the plain title (the page header keeps the letter-spaced one)
    lab = labels(args, g)
    lines = [HEADER, f"name: {name}", "style: graph", "orientation: landscape"] + arg_lines(args)
    lines.append("sql: |")
    extra = "".join(f", {e} {a}" for e, a in lab)
    lines.append(f"  SELECT u.unitcd, u.unitname, u.statname, u.series, u.figure{extra}\n  FROM (\n  {inner_sql}) u")
    lines.append("columns:")
    lines += ["  - {name: unitcd, type: string, label: \"District Code\"}", "  - {name: unitname, type: string}",
              "  - {name: statname, type: string}", "  - {name: series, type: string, label: \"Series\"}",
              "  - {name: figure, type: number}"]
    lines += [f"  - {{name: {a}, type: string}}" for _, a in lab]
    lines += ["graph:", "  type: column", f"  title: {q(chart_title or title)}", "  category: \"unitname\"", "  value: \"figure\"",
              "  series: \"series\"", "  categoryaxis: \"Districts\"", f"  valueaxis: {q(value_head)}"]
    lines.append("bands:")
    h, _ = header(title, subtitle, args, "State Level", g)
    lines.append("  header:")
    lines += h
    lines += footer()
    lines.append("sort: " + q("unitcd A"))
    return "\n".join(lines) + "\n"

def graph(name, title, subtitle, args, g, frm, where, series, value_head, sub_member=False, frm_family=None, mem=None,
          chart=None):
    # A column chart of the figures by district: one query per series. The member's filters are
    # the place @GWHERE@ of the family's selections. `chart`: the chart's title, when the page's
    # is letter-spaced.
    w = "\n      AND ".join(where)
    text = graph_text(name, title, subtitle, args, g, graph_parts(frm, w, series), value_head, chart)
    fam, mem, ttitle, tsub = family_form(title, subtitle, sub_member, mem)
    fam["GRAPH"] = graph_parts(frm_family or frm, "@GWHERE@", series)
    fam["CHARTTITLE"] = inner(chart or title)
    mem["GWHERE"] = w
    return Made(graph_text("@NAME@", ttitle, tsub, args, g, "@GRAPH@", value_head, "@CHARTTITLE@"), fam, mem, text)

def school_list(name, title, subtitle, args, g, scope, frm, where, cols, sort="unitcd A, schcd A", heads=None, total=True):
    # `total`: the count of the rows under them (not where the years are rows: a teacher of two
    # years is two rows)
    # One line per school (or teacher): the unit, the school and the listed columns.
    unit, locw, level_text = SCOPES[scope]
    U = UNITS["dist" if unit in ("state", "year", "sch") else unit]
    place = place_of(scope, args)
    sel = [(U["code"], "unitcd"), (U["name"], "unitname"), ("d.StatName", "statname"), ("k.SchCd", "schcd"), ("k.SchName", "schname")]
    sel += [(place, "placetext")] if place else []
    items = [f"{e} {a}" for e, a in sel + labels(args, g)] + [f"{sql} {c}" for c, sql, _, _ in cols]
    lines = [HEADER, f"name: {name}", "style: tabular", "orientation: landscape"] + arg_lines(args)
    lines.append("sql: |")
    lines.append("  SELECT " + ",\n    ".join(items))
    lines += ["  " + f for f in frm + U["join"]]
    lines.append("  WHERE " + "\n    AND ".join(where + locw))
    lines.append("columns:")
    placed = PLACE_LABELS("dist" if unit in ("state", "year", "sch") else unit)
    lines += [f"  - {{name: {a}, type: string" + (f", label: {q(placed[a])}" if a in placed and a != "unitname" else "") + "}"
              for _, a in sel + labels(args, g)]
    lines += [f"  - {{name: {c}, type: {ty}}}" for c, _, ty, _ in cols]
    lines.append("grid: [" + ", ".join(["sl_no", "unit", "schcd", "schname"] + [c for c, _, _, _ in cols]) + "]")
    lines.append("bands:")
    h, row = header(title, subtitle, args, level_text, g, place is not None)
    h += [obj(text="Sl. No.", row=row, over="sl_no"), obj(text=U["head"][:-1] if U["head"].endswith("s") else U["head"], row=row, over="unit"),
          obj(text="School Code", row=row, over="schcd"), obj(text="School Name", row=row, over="schname")]
    for c, _, _, text in cols: h.append(obj(text=text, row=row, over=c))
    lines.append("  header:")
    lines += h
    d = [obj(expression="GetRow()", name="sl_no", format="0"), obj(column="unitname", name="unit"), obj(column="schcd"), obj(column="schname")]
    for c, _, ty, _ in cols:
        d.append(obj(column=c, format="[general]", align="right") if ty == "number" else obj(column=c))
    lines.append("  detail:")
    lines += d
    if total:
        lines.append("  summary:")
        lines.append(obj(expression="'Total : ' + String( RowCount() )", over=["sl_no", "schname"]))
    lines += footer()
    lines.append("sort: " + q(sort))
    return "\n".join(lines) + "\n"

# ================================================================================== teachers
# A teacher family: the rows are schools' teachers summed by unit. Each item is a heading and a
# test on the teacher row (x) or on the school (k).
REGULAR = "COALESCE(x.Category, 9) NOT IN (4, 5, 6)"
PARA = "x.Category IN (4, 5, 6)"
# The teacher types by the part of the name after the stem: the test of the teachers counted, the subtitle
TCH_TYPES = {"": (None, None), "_Regu": (REGULAR, "( Regular Teachers )"), "_Para": (PARA, "( Para Teachers )")}

AGE = "CAST(SUBSTR(x.Ac_Year, 1, 4) AS INTEGER) - CAST(SUBSTR(CAST(x.DOB AS VARCHAR(10)), 1, 4) AS INTEGER)"

def coded(col, codes, other="Not Recorded"):
    items = [(f"v{c}", text, f"x.{col} = {c}") for c, text in codes]
    known = ", ".join(str(c) for c, _ in codes)
    items.append(("vnr", other, f"(x.{col} IS NULL OR x.{col} NOT IN ({known}))"))
    return items

UPTO = [(5, "Class V"), (6, "Class VI"), (7, "Class VII"), (8, "Class VIII"), (9, "Class IX"), (10, "Class X"),
        (11, "Class XI"), (12, "Class XII")]
SUBJECTS = [(i, f"Subject\r{i}") for i in range(1, 13)]
TCH_FAMILIES = [
    # report code (the leaves' code names the stems), catalogue title, kind, items
    (1, "Number of Teachers", "schcat", None),
    (2, "Average Number of Teacher Per School", "avg", None),
    (3, "No. of Teachers Recd. In-Service Training last Year", "count",
     [("brc", "Training\rat BRC", "x.Trn_BRC > 0"), ("crc", "Training\rat CRC", "x.Trn_CRC > 0"),
      ("diet", "Training\rat DIET", "x.Trn_DIET > 0"), ("oth", "Other\rTraining", "x.Trn_Other > 0"),
      ("any", "Any\rTraining", "(x.Trn_BRC > 0 OR x.Trn_CRC > 0 OR x.Trn_DIET > 0 OR x.Trn_Other > 0)")]),
    (4, "Teachers profile by Age", "count",
     [("a1", "Below 25", f"{AGE} < 25"), ("a2", "25 - 34", f"{AGE} BETWEEN 25 AND 34"), ("a3", "35 - 44", f"{AGE} BETWEEN 35 AND 44"),
      ("a4", "45 - 54", f"{AGE} BETWEEN 45 AND 54"), ("a5", "55 and\rabove", f"{AGE} >= 55"), ("anr", "Not Recorded", "x.DOB IS NULL")]),
    (5, "Teachers Profile by Caste", "count",
     coded("Caste", [(1, "General"), (2, "SC"), (3, "ST"), (4, "OBC")])),
    (6, "Teachers Profile by Teacher Category", "count",
     coded("Category", [(1, "Head\rMaster"), (2, "Category 2"), (3, "Category 3"), (4, "Para\rCategory 4"), (5, "Part-time\rCategory 5"),
                        (6, "Para\rCategory 6"), (7, "Category 7"), (8, "Category 8")])),
    (7, "Teachers profile by Educational Qualification", "count",
     coded("Qual_Acad", [(1, "Below\rSecondary"), (2, "Secondary"), (3, "Higher\rSecondary"), (4, "Graduate"), (5, "Post\rGraduate"),
                         (6, "M.Phil /\rPh.D."), (7, "Others")])),
    (8, "Teachers profile by Professional qualification", "count",
     coded("Qual_Prof", [(1, "JBT / PTC"), (2, "B.Ed."), (3, "M.Ed."), (4, "Other"), (5, "None"), (6, "Pursuing")])),
    (9, "Pupil Teacher Ratio by School Category", "ptr", None),
    (10, "Average No. of working days spent on non-teaching assignment", "days", "1 = 1"),
    (11, "No. of Teachers Positioned to Sanctioned", "sanpos", None),
    (12, "No. of Teachers by English Studied upto", "count", coded("Eng_Upto", UPTO)),
    (13, "No. of Teachers by Maths Studied upto", "count", coded("Math_Upto", UPTO)),
    (14, "No. of Teachers by Classes Taught", "count",
     coded("Cls_Taught", [(1, "Primary"), (2, "Upper\rPrimary"), (3, "Primary and\rUpper Primary"), (5, "Secondary"),
                          (6, "Higher\rSecondary")])),
    (15, "No. of Teachers by Subjects Taught", "count", coded("Main_Taught1", SUBJECTS)),
    (16, "Avg. working days spent (Involved Tch.) on non-teaching work", "days", "x.NonTch_Ass > 0"),
    (17, "Teachers List", "list", None),
    (18, "No. of Teachers by Type of Disability", "count",
     coded("Disability_Type", [(1, "Locomotor"), (2, "Visual"), (3, "Hearing"), (4, "Others")], "Not Disabled /\rNot Recorded")),
    (19, "No. of Teachers by Science Studied upto", "count", coded("ScienceUpto", UPTO)),
    (20, "No. of Teachers by CWSN Trained", "count", coded("CwsnTrained_YN", [(1, "Trained"), (2, "Not Trained")])),
    (21, "No. of Untrained Teachers", "count",
     [("untr", "Untrained\r(No Professional\rQualification)", "x.Qual_Prof = 5"), ("pur", "Pursuing\rTraining", "x.Qual_Prof = 6")]),
    (22, "No. of Teachers by language Studied@Grad", "count",
     coded("Stream", [(1, "Hindi"), (2, "English"), (3, "Regional\rLanguage"), (4, "Sanskrit"), (5, "Urdu"), (6, "Other\rLanguage")])),
    (23, "No. of Teachers Appointed for subject", "count", coded("AppointSub", SUBJECTS)),
    (24, "No. of Teachers by Nature of Appointment", "count",
     coded("Post_Status", [(1, "Regular"), (2, "Contract"), (3, "Part-time"), (4, "Deputation")])),
]

def tch_table(kind, items, pct_member):
    # the SQL columns over the per-school counts t.<item> and the cells
    t = Table()
    if kind in ("count", "schcat"):
        if kind == "schcat":
            for c, text in SCHCATS:
                t.col(f"n{c}", f"SUM(CASE WHEN {cat_test('k.SchCat', c)} THEN COALESCE(t.n_all, 0) ELSE 0 END)")
            keys = [(f"n{c}", text) for c, text in SCHCATS]
        else:
            for key, text, _ in items: t.col(f"n_{key}", s(f"t.n_{key}"))
            keys = [(f"n_{key}", text) for key, text, _ in items]
        t.col("n_all", s("t.n_all"))
        for c, text in keys:
            t.cells.append((f"c_{c}", pct(c, "n_all") if pct_member else c, "0.00" if pct_member else "#,##0"))
            t.labels[c] = text.replace("\r", " ")
        t.cells.append(("c_all", "n_all", "#,##0"))
        # where a teacher falls under one column each, the last is their total; where the columns
        # overlap or leave teachers out (trainings, the untrained) it counts every teacher
        whole = kind == "schcat" or any(key == "vnr" for key, _, _ in items) or items[-1][0] == "anr"
        t.heads = [[(text, f"c_{c}", f"c_{c}") for c, text in keys] + [("Total\rTeachers" if whole else "All\rTeachers", "c_all", "c_all")]]
        if pct_member: t.heads.append([("%" if c != "all" else "", f"c_{c}", f"c_{c}") for c, _ in keys + [("all", "")]])
        return t
    # per school category: a pair of figures and their ratio
    pair = {"avg": (("sch", "Schools", "1"), ("tch", "Teachers", "COALESCE(t.n_all, 0)"), "Average\rTeachers", "tch", "sch"),
            "ptr": (("enr", "Enrolment", "COALESCE(a.Enr_B, 0) + COALESCE(a.Enr_G, 0)"), ("tch", "Teachers", "COALESCE(t.n_all, 0)"), "PTR", "enr", "tch"),
            "days": (("tch", "Teachers", "COALESCE(t.n_sel, 0)"), ("days", "Days", "COALESCE(t.n_days, 0)"), "Average\rDays", "days", "tch")}[kind]
    (a, atext, asql), (b, btext, bsql), rtext, num, den = pair
    cells, top = [], []
    for c, text in SCHCATS + [(None, "All Schools")]:
        cond = cat_test("k.SchCat", c) if c is not None else "1 = 1"
        n = f"s{c or 'all'}"
        t.col(f"{n}_{a}", f"SUM(CASE WHEN {cond} THEN {asql} ELSE 0 END)")
        t.col(f"{n}_{b}", f"SUM(CASE WHEN {cond} THEN {bsql} ELSE 0 END)")
        t.labels.update({f"{n}_{a}": f"{text} {atext}", f"{n}_{b}": f"{text} {btext}"})
        if pct_member:
            row = [(f"c_{n}_r", f"{n}_{num} / {n}_{den}", "0.00")]
            top.append((text, row[0][0], row[0][0]))
        else:
            row = [(f"c_{n}_{a}", f"{n}_{a}", "#,##0"), (f"c_{n}_{b}", f"{n}_{b}", "#,##0"), (f"c_{n}_r", f"{n}_{num} / {n}_{den}", "0.00")]
            top.append((text, row[0][0], row[-1][0]))
        cells += row
    t.cells = cells
    sub = []
    for c, _, _ in cells:
        w = c.rsplit("_", 1)[1]
        sub.append(({a: atext, b: btext, "r": rtext}[w], c, c))
    t.heads = [top, sub]
    return t

def tch_where(tfilter, year_filter):
    # the test of the teacher rows counted: the year's, the teacher type's
    w = [c for c in (year_filter, tfilter) if c]
    return " WHERE " + " AND ".join(w) if w else ""

def tch_frm(kind, items, twhere):
    # the school rows of the year joined to their teachers counted per school (`twhere` the test
    # of the teacher rows, or the member's place of it)
    cnt = []
    if kind == "count":
        cnt = [f"SUM(CASE WHEN {p} THEN 1 ELSE 0 END) n_{key}" for key, _, p in items]
    if kind == "days":
        cnt = [f"SUM(CASE WHEN {items} THEN 1 ELSE 0 END) n_sel", f"SUM(CASE WHEN {items} THEN COALESCE(x.NonTch_Ass, 0) ELSE 0 END) n_days"]
    inner = ", ".join(["x.SchCd", "x.Ac_Year", "COUNT(*) n_all"] + cnt)
    f = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"),
         f"LEFT JOIN (SELECT {inner} FROM KARVO_Teacher x" + twhere + " GROUP BY x.SchCd, x.Ac_Year) t"
         " ON t.SchCd = k.SchCd AND t.Ac_Year = k.Ac_Year"]
    if kind == "ptr": f.append("LEFT JOIN KARVO_R_AnaRepByMCR a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year")
    if kind == "sanpos": f = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"),
                             "LEFT JOIN KARVO_Master m ON m.SchCd = k.SchCd AND m.Ac_Year = k.Ac_Year"]
    return f

def sanpos_table(pct_member, with_para):
    t = Table()
    t.col("san", s("m.TchSan")); t.col("pos", s("m.TchPos"))
    cells = [("c_san", "san", "#,##0"), ("c_pos", "pos", "#,##0")]
    heads = [("Sanctioned\rPosts", "c_san", "c_san"), ("Teachers in\rPosition", "c_pos", "c_pos")]
    if with_para:
        t.col("psan", s("m.ParaSanct_Ele")); t.col("ppos", s("m.ParaPos"))
        cells += [("c_psan", "psan", "#,##0"), ("c_ppos", "ppos", "#,##0")]
        heads += [("Para Posts\rSanctioned", "c_psan", "c_psan"), ("Para Teachers\rin Position", "c_ppos", "c_ppos")]
    cells.append(("c_pct", pct("pos", "san"), "0.00"))
    heads.append(("% Positioned\rto Sanctioned", "c_pct", "c_pct"))
    t.labels = {c: text.replace("\r", " ") for (_, c, _), (text, _, _) in zip(cells, heads) if c in dict(t.cols)}
    if pct_member:
        cells = [c for c in cells if c[0] == "c_pct" or c[0] == "c_san"]
        heads = [h for h in heads if h[1] in ("c_pct", "c_san")]
    t.cells, t.heads = cells, [heads]
    return t

# What a teacher member shows, by its suffix after the teacher type: the rows' scope and the name
# of the location passed first (none: the state's rows)
TCH_MEMBERS = {"_Dst": ("dst", None), "_Dst_P": ("dst", None), "_Dst_Grp": ("dst", None), "_State": ("state", None),
               "_Blk": ("blk", "TDistCd"), "_Blk_P": ("blk", "TDistCd"), "_AllDist": ("alldist", "TDistCd"),
               "_Cls": ("cls", "TBlkCd"), "_Cls_P": ("cls", "TBlkCd"), "_AllBlk": ("allblk", "TBlkCd"),
               # no level suffix: the schools of the unit passed first (all schools when null)
               "": ("list", "TLoc")}

def tch_member(leaf):
    # (teacher type, member suffix) of a leaf's layout
    core = member_core(leaf)
    for tsuf in sorted(TCH_TYPES, key=len, reverse=True):
        if core.startswith(tsuf) and core[len(tsuf):] in TCH_MEMBERS:
            return tsuf, core[len(tsuf):]
    raise SystemExit(f"host_lists.py: {leaf.layout} (code {leaf.code}): no layout is designed for the suffix '{core}'")

def tch_layouts():
    out = []
    fams = {f[0]: f for f in TCH_FAMILIES}
    for of_name in leaves.by_layout("tch").values():
        leaf = own_leaf(of_name)
        if leaf.code not in fams:
            raise SystemExit(f"host_lists.py: {leaf.layout}: no teacher family has the code {leaf.code}")
        _, title, kind, items = fams[leaf.code]
        st, name = leaf.base, leaf.layout
        member = name[len(st):]
        tsuf, suf = tch_member(leaf)
        tfilter, subtitle = TCH_TYPES[tsuf]
        scope, loc = TCH_MEMBERS[suf]
        args = leaf_args(of_name, loc, last="TRur")
        g, ts = args.grouped(), leaf.variant == "time series"
        sc = "ts" if ts else scope
        where = ([] if ts else ["k.Ac_Year = :TYear"]) + ["COALESCE(k.SchStatus, 1) = 0"] + filters(args, g)
        twhere = tch_where(tfilter, None if ts else "x.Ac_Year = :TYear")
        t_title = kit.spaced(title) if len(title) < 45 else title
        if kind == "list":
            out.append((st, member, plain(name, tch_list(name, t_title, subtitle, args, g, sc, tfilter, where))))
            continue
        # the family's sources name the member's test of the teacher rows
        frm, frm_family, mem = tch_frm(kind, items, twhere), tch_frm(kind, items, "@TWHERE@"), {"TWHERE": twhere}
        pctm = suf.endswith("_P")
        t = sanpos_table(pctm, st.endswith("2012")) if kind == "sanpos" else tch_table(kind, items, pctm)
        if suf == "_Dst_Grp" and not ts:
            out.append((st, member, graph(name, t_title, subtitle, args, g, frm, where, graph_series(t), "Teachers",
                                          sub_member=True, frm_family=frm_family, mem=mem, chart=title)))
        else:
            out.append((st, member, tabular(name, t_title, subtitle, args, g, sc, frm, where, t, pct=pctm,
                                            sub_member=True, frm_family=frm_family, mem=mem)))
    return out

def graph_series(t):
    # the series of a chart: the ratio of each group where the table shows ratios (not the
    # all-schools one), else each cell that shows one column (not the total), headed as in the table
    cols = dict(t.cols)
    top = t.heads[0]
    ratios = [(c, e) for c, e, _ in t.cells if c.endswith("_r") and not c.startswith("c_sall")]
    if ratios:
        out = []
        for (c, e), (text, _, _) in zip(ratios, top):
            num, den = [x.strip() for x in e.split("/")]
            out.append((text.replace("\r", " "), f"CAST({cols[num]} AS DOUBLE PRECISION) / NULLIF({cols[den]}, 0)"))
        return out
    heads = {a: text.replace("\r", " ") for text, a, b in top}
    return [(heads.get(c, c), cols[e]) for c, e, _ in t.cells if e in cols and c != "c_all"]

def tch_list(name, title, subtitle, args, g, scope, tfilter, where):
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)"),
           "JOIN KARVO_Teacher x ON x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year"]
    cols = [("tchname", "x.TchName", "string", "Teacher Name"),
            ("sex", "CASE x.Sex WHEN 1 THEN 'Male' WHEN 2 THEN 'Female' ELSE 'Not Recorded' END", "string", "Sex"),
            ("caste", "CASE x.Caste WHEN 1 THEN 'General' WHEN 2 THEN 'SC' WHEN 3 THEN 'ST' WHEN 4 THEN 'OBC' ELSE 'Others' END", "string", "Caste"),
            ("category", "x.Category", "number", "Teacher\rCategory"),
            ("qacad", "x.Qual_Acad", "number", "Academic\rQualification"),
            ("qprof", "x.Qual_Prof", "number", "Professional\rQualification"),
            ("yoj", "x.YOJ", "number", "Year of\rJoining")]
    if scope == "ts": cols.insert(0, ("acyear", "k.Ac_Year", "string", "Academic\rYear"))
    return school_list(name, title, subtitle, args, g, {"state": "dst", "ts": "dst"}.get(scope, scope), frm,
                       where + ([tfilter] if tfilter else []), cols,
                       sort=("acyear A, " if scope == "ts" else "") + "unitcd A, schcd A, tchname A", total=scope != "ts")

# ============================================================ secondary-system support lists
# A support layout declares the leading arguments of its leaves up to the last it reads (its
# family's `last`); the two constants passed are the item group and the item.
RELKA_CONSTANTS = ("TGrp", "TItem")
ROOMS = ["HM Room", "Auditorium", "Seperate common room for girls", "Staffroom for teachers", "ICT Lab", "Computer Room",
         "Room for indoor games", "Activity Room", "Guide Room", "Medical Room", "Straff Quarters", "Integrated Science Lab",
         "Library Room"]
EQUIPMENT = ["Television", "Audio/Visual/Public Address System", "VCR/CD/DVD  Player", "Tape Recorder", "LCD Projector",
             "Overhead Projector", "Radio", "Cable TV", "Musical Instruments", "School Band Set", "K-YN Equipment", "Type writer",
             "Xerox machine/Photocopier/Cyclostyle machine", "Fire Extinguisher", "Cooler and Water Filter", "Internet connection",
             "Building is used As Learning Aid (BALA)", "Is Rain Water Harvesting Implemented"]
LABS = ["Physics Lab", "Cheimstry Lab", "Biology Lab", "Computer Lab", "Mathematics Lab", "Language Lab", "Geography Lab",
        "Home Science Lab", "Psychology Lab"]
# item group -> its items (the group numbers of the census's facility rows)
GROUPS = {1: ROOMS, 2: LABS, 3: EQUIPMENT}

def item_name(group):
    whens = " ".join(f"WHEN {i + 1} THEN {sql_text(n)}" for i, n in enumerate(GROUPS[group]))
    return f"CASE CAST(:TItem AS INTEGER) {whens} ELSE '' END"

SCHOOLS = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)")]
ANA = "LEFT JOIN KARVO_R_AnaRepByMCR a ON a.SchCd = k.SchCd AND a.Ac_Year = k.Ac_Year"
ANA_PREV = "LEFT JOIN KARVO_R_AnaRepByMCR ap ON ap.SchCd = k.SchCd AND ap.Ac_Year = :TPrevYear"
ENR = "COALESCE(a.Enr_B, 0) + COALESCE(a.Enr_G, 0)"
TCH = "COALESCE(a.Tch_M, 0) + COALESCE(a.Tch_F, 0) + COALESCE(a.Tch_Nr, 0)"

def has_item(group, item="CAST(:TItem AS INTEGER)"):
    return (f"EXISTS (SELECT 1 FROM KARVO_Facilities f WHERE f.SchCd = k.SchCd AND f.Ac_Year = k.Ac_Year"
            f" AND f.ItemIdGroup = {group} AND f.ItemId = {item} AND f.ItemValue = 1)")

def school_where(args, g):
    return ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + filters(args, g)

# What a support list shows by its member's suffix: a list of the schools (by panchayat), or
# counts of them by the unit of the place passed first
RELKA_LIST_MEMBERS = {"_Sch": "sch", "": "list", "_Pan": "pan", "_State": "state", "_Dst": "dst", "_Blk": "blk", "_Cls": "cls"}

# (base name, title, the test a listed school passes, its columns, the last argument read, joins, item group)
def relka_lists():
    fams = []
    for group, base, what in ((1, "dw_rep_s3_schwithoutfac_list", "Facility"), (3, "dw_rep_s3_schwithouteqp_list", "Equipment"),
                              (2, "dw_rep_s3_schwithoutlab_list", "Laboratory")):
        fams.append((base, f"Schools without {what}", f"NOT {has_item(group)}",
                     [("item", item_name(group), "string", what)], "TItem", [ANA], group))
    enr_cols = [("enr", ENR, "number", "Enrolment"), ("tch", TCH, "number", "Teachers"), ("cls", "COALESCE(a.Tot_Cls, 0)", "number", "Class\rRooms")]
    fams += [
        ("dw_rep_s3_schwith0tch_list", "Schools without Teacher",
         "NOT EXISTS (SELECT 1 FROM KARVO_Teacher x WHERE x.SchCd = k.SchCd AND x.Ac_Year = k.Ac_Year)", enr_cols, "TRur", [ANA], None),
        ("dw_rep_s3_schwith0cls_list", "Schools without Classrooms", "COALESCE(a.Tot_Cls, 0) = 0", enr_cols, "TRur", [ANA], None),
        ("dw_rep_s3_schwith0enr_list", "Schools without Enrolment", f"{ENR} = 0", enr_cols, "TRur", [ANA], None),
        ("dw_rep_s3_schwithenrdecrease_list", "Schools with decrease in Enrolment",
         f"{ENR} < COALESCE(ap.Enr_B, 0) + COALESCE(ap.Enr_G, 0)",
         [("penr", "COALESCE(ap.Enr_B, 0) + COALESCE(ap.Enr_G, 0)", "number", "Enrolment\rPrevious Year"),
          ("enr", ENR, "number", "Enrolment\rCurrent Year"), ("dec", f"COALESCE(ap.Enr_B, 0) + COALESCE(ap.Enr_G, 0) - ({ENR})", "number", "Decrease")],
         "TPrevYear", [ANA, ANA_PREV], None),
        ("dw_rep_s3_tchinposcheck_list", "Schools with variation in Teachers in position",
         f"{TCH} <> COALESCE(ap.Tch_M, 0) + COALESCE(ap.Tch_F, 0) + COALESCE(ap.Tch_Nr, 0)",
         [("ptch", "COALESCE(ap.Tch_M, 0) + COALESCE(ap.Tch_F, 0) + COALESCE(ap.Tch_Nr, 0)", "number", "Teachers\rPrevious Year"),
          ("tch", TCH, "number", "Teachers\rCurrent Year")],
         "TPrevYear", [ANA, ANA_PREV], None),
    ]
    out, support = [], leaves.by_layout("relka")
    for base, title, test, cols, last, joins, group in fams:
        for of_name in support.values():
            leaf = own_leaf(of_name)
            if leaf.base.lower() != base.lower():
                continue
            name, member = leaf.layout, leaf.layout[len(leaf.base):]
            core = member_core(leaf)
            if core not in RELKA_LIST_MEMBERS:
                raise SystemExit(f"host_lists.py: {name} (code {leaf.code}): no layout is designed for the suffix '{core}'")
            scope = RELKA_LIST_MEMBERS[core]
            args = leaf_args(of_name, "TLoc", RELKA_CONSTANTS, last)
            g = args.grouped()
            where = school_where(args, g) + [test]
            if scope in ("state", "dst", "blk", "cls"):
                # counts of the schools without the item by unit, beside all schools
                t = Table()
                t.col("sch_all", "COUNT(k.SchCd)")
                t.col("sch", f"SUM(CASE WHEN {test} THEN 1 ELSE 0 END)")
                t.cells = [("c_all", "sch_all", "#,##0"), ("c_sch", "sch", "#,##0"), ("c_pct", pct("sch", "sch_all"), "0.00")]
                t.heads = [[("Total\rSchools", "c_all", "c_all"), ("Schools without\rthe Item", "c_sch", "c_sch"),
                            ("% of\rSchools", "c_pct", "c_pct")]]
                # the units of the place passed first (every district when null)
                sc = {"state": "state", "dst": "dstl", "blk": "blkl", "cls": "clsl"}[scope]
                out.append((base, member, tabular(name, kit.spaced(title), None, args, g, sc, SCHOOLS + joins, school_where(args, g) + [LOC], t)))
            else:
                out.append((base, member, plain(name, school_list(name, kit.spaced(title), None, args, g, "pan" if scope == "pan" else "list",
                                                                  SCHOOLS + joins, where, cols))))
    return out

def relka_details():
    # codes 46-48: schools with (or without) each item of the group, by the unit of the suffix
    out = []
    fams = [("dw_rep_facilities2012zabo", 1, True, "Facilities Detail - (Question 18)"),
            ("dw_rep_facilities2012zabowithout", 1, False, "Facilities Detail - (Question 18)"),
            ("dw_rep_facilities2012Lab", 2, True, "Laboratory Details - (Question 19)"),
            ("dw_rep_facilities2012equip", 3, True, "Equipments in Working condition - (Question 20)"),
            ("dw_rep_facilities2012equipwithout", 3, False, "Equipments in Working condition - (Question 20)")]
    # by the member's suffix: the rows' scope and the name of the location passed first
    members = {"_Dst": ("dst", "TLoc"), "_Dst_P": ("dst", "TLoc"), "_Dst_Grp": ("dst", "TLoc"), "_Sch": ("sch", "TLoc"),
               "_Blk_All": ("blkall", "TLoc"), "_Blk": ("blk", "TDistCd"), "_Blk_P": ("blk", "TDistCd"),
               "_Cls": ("cls", "TBlkCd"), "_Cls_P": ("cls", "TBlkCd"), "_List": ("sch", "TLoc"), "_List_P": ("sch", "TLoc"),
               "": ("sch", "TLoc"), "_Pan": ("pan", "TLoc")}
    support = leaves.by_layout("relka")
    for base, group, with_, title in fams:
        items = GROUPS[group]
        piv = ", ".join(f"MAX(CASE WHEN f.ItemId = {i + 1} AND f.ItemValue = 1 THEN 1 ELSE 0 END) i{i + 1}" for i in range(len(items)))
        frm = SCHOOLS + [f"LEFT JOIN (SELECT f.SchCd, f.Ac_Year, {piv} FROM KARVO_Facilities f WHERE f.Ac_Year = :TYear"
                         f" AND f.ItemIdGroup = {group} GROUP BY f.SchCd, f.Ac_Year) fc ON fc.SchCd = k.SchCd AND fc.Ac_Year = k.Ac_Year"]
        subtitle = "( Schools with the Item )" if with_ else "( Schools without the Item )"
        for of_name in support.values():
            leaf = own_leaf(of_name)
            if leaf.base.lower() != base.lower():
                continue
            name, member, suf = leaf.layout, leaf.layout[len(leaf.base):], member_core(leaf)
            if suf not in members:
                raise SystemExit(f"host_lists.py: {name} (code {leaf.code}): no layout is designed for the suffix '{suf}'")
            scope, locn = members[suf]
            args = leaf_args(of_name, locn, RELKA_CONSTANTS, "TRur")
            g = args.grouped()
            t = Table()
            t.col("sch_all", "COUNT(k.SchCd)")
            pctm = suf.endswith("_P")
            for i, n in enumerate(items):
                t.col(f"i{i + 1}", s(f"fc.i{i + 1}") if with_ else f"SUM(1 - COALESCE(fc.i{i + 1}, 0))")
                t.cells.append((f"c_i{i + 1}", pct(f"i{i + 1}", "sch_all") if pctm else f"i{i + 1}", "0.00" if pctm else "#,##0"))
            t.cells.append(("c_all", "sch_all", "#,##0"))
            t.heads = [[(n.replace("/", "/\r") if len(n) > 20 else n, f"c_i{i + 1}", f"c_i{i + 1}") for i, n in enumerate(items)]
                       + [("All\rSchools", "c_all", "c_all")]]
            where = school_where(args, g)
            sc = "pan" if scope == "pan" else scope
            if suf == "_Dst_Grp":
                out.append((base, member, graph(name, title, subtitle, args, g, frm, school_where(args, g),
                                                graph_series(t), "Schools")))
            else:
                out.append((base, member, tabular(name, title, subtitle, args, g, sc, frm, where, t, pct=pctm)))
    return out

# ======================================================================== consistency lists
def age_total():
    return " + ".join(f"COALESCE(ag.C{k}_{a}{S}, 0)" for k in range(1, 9) for a in AGE_COLS[k] for S in "BG")

def caste_total():
    return " + ".join(f"COALESCE(ce.C{n}_{L}{S}, 0)" for n in range(1, 9) for L in "GCTO" for S in "BG")

# (layout item, title, the table and column compared); the arguments are the leaves' (consistency)
COMPARE = [
    ("schcat", "Compare School Category", "KARVO_KeyVar", "SchCat"),
    ("schmgt", "Compare School Management", "KARVO_KeyVar", "SchMgt"),
    ("schtype", "Compare School Type", "KARVO_KeyVar", "SchType"),
    ("rururb", "Compare School Location", "KARVO_KeyVar", "RurUrb"),
    ("cluster", "Compare Cluster", "KARVO_KeyVar", "CluCd"),
    ("habitation", "Compare Habitation", "KARVO_KeyVar", "VilCd"),
    ("ramps", "Compare Ramps", "KARVO_BldEqp", "Ramps_YN"),
    ("bldstatus", "Compare Building Status", "KARVO_BldEqp", "BldStatus"),
    ("hmroom", "Compare HM Room", "KARVO_BldEqp", "HMRoom_YN"),
    ("yearestd", "Compare Year of Establishment", "KARVO_Master", "EstdYear"),
    ("computer", "Compare Computers", "KARVO_BldEqp", "Computer"),
    ("toiletb", "Compare Toilet - Boys", "KARVO_BldEqp", "ToiletB"),
    ("toiletg", "Compare Toilet - Girls", "KARVO_BldEqp", "Toilet_G"),
    ("electricity", "Compare Electricity", "KARVO_BldEqp", "Electric_YN"),
    ("kitshed", "Compare Kitchen Shed", "KARVO_MDM", "KitShed"),
    ("pground", "Compare Playground", "KARVO_BldEqp", "PGround_YN"),
    ("pincode", "Compare Pincode", "KARVO_Master", "PinCd"),
    ("library", "Compare Library", "KARVO_BldEqp09", "Library_YN"),
    ("water", "Compare Water Facility", "KARVO_BldEqp", "Water"),
    ("clrooms", "Compare Classrooms", "KARVO_BldEqp", "ClRooms"),
    ("enrcasteage", "Compare Enr Age/Caste", None, None),
    ("yearrecog", "Compare Year of Recognition", "KARVO_Master", "YearRecog"),
    ("yearupgsec", "Compare Year of upgradation - Sec.", "KARVO_Master", "YearUpgrdS"),
    ("enr", "Compare Enrolment", "KARVO_R_AnaRepByMCR", "Enr_B + Enr_G"),
    ("yearupghsec", "Compare Year of upgradation - Hr. Sec.", "KARVO_Master", "YearUpgrdH"),
]

def compare_layouts():
    out, lists = [], leaves.by_layout("consistency")
    for key, title, table, col in COMPARE:
        of_name = lists.get(f"dw_rpt_compare_{key}_list")
        if not of_name:
            print(f"host_lists.py: no leaf of the consistency dispatcher retrieves dw_rpt_compare_{key}_list; left out")
            continue
        name = of_name[0].layout
        args = leaf_args(of_name)
        where = ["k.Ac_Year = :TYear", "COALESCE(k.SchStatus, 1) = 0"] + filters(args, False)
        frm = list(SCHOOLS)
        if table is None:
            # the year's enrolment counted by caste against the same pupils counted by age
            frm += ["LEFT JOIN KARVO_Enrolment ce ON ce.SchCd = k.SchCd AND ce.Ac_Year = k.Ac_Year",
                    "LEFT JOIN KARVO_EnrolAge ag ON ag.SchCd = k.SchCd AND ag.Ac_Year = k.Ac_Year"]
            a_sql, b_sql, heads = caste_total(), age_total(), ("Enrolment\rby Caste", "Enrolment\rby Age")
            num = True
        else:
            cur = "k" if table == "KARVO_KeyVar" else "c"
            if table != "KARVO_KeyVar":
                frm.append(f"LEFT JOIN {table} c ON c.SchCd = k.SchCd AND c.Ac_Year = k.Ac_Year")
            frm.append(f"LEFT JOIN {table} p ON p.SchCd = k.SchCd AND p.Ac_Year = :TPrevYear")
            expr = lambda al: " + ".join(f"COALESCE({al}.{c.strip()}, 0)" for c in col.split("+")) if "+" in col else f"{al}.{col}"
            b_sql, a_sql = expr(cur), expr("p")
            heads = ("Previous\rYear", "Current\rYear")
            num = col not in ("CluCd", "VilCd")
        cols = [("prev", f"CAST({a_sql} AS VARCHAR(20))", "string", heads[0]), ("cur", f"CAST({b_sql} AS VARCHAR(20))", "string", heads[1]),
                ("changed", f"CASE WHEN ({a_sql}) = ({b_sql}) THEN '' WHEN ({a_sql}) IS NULL AND ({b_sql}) IS NULL THEN '' ELSE 'Changed' END",
                 "string", "Remarks")]
        out.append((name, "", plain(name, school_list(name, kit.spaced(title) if len(title) < 30 else title, None, args, False, "dst", frm,
                                                      where, cols, sort="unitcd A, schcd A"))))
    return out

# ============================================================================ master lists
def inline(rows):
    return " UNION ALL ".join(f"SELECT {c} code, {sql_text(t)} descr" for c, t in rows)

def code_list(name, title, sql, heads=("Code", "Description")):
    # the arguments are the leaves' (master): a table's number, or the first and last report codes;
    # None where no leaf retrieves the name
    of_name = leaves.by_layout("master").get(name.lower())
    if not of_name:
        return None
    args = leaf_args(of_name, constants=("TFirst", "TLast"))
    lines = [HEADER, f"name: {name}", "style: tabular"] + (arg_lines(args) if args else [])
    lines += ["sql: |", "  " + sql, "columns:", "  - {name: code, type: number}", "  - {name: descr, type: string}",
              "grid: [sl_no, code, descr]", "bands:", "  header:",
              kit.table_no(), obj(text=title, name="title_t", align="center", row=1),
              obj(text="", name="t_mgt", row=2),
              obj(text="Sl. No.", row=3, over="sl_no"), obj(text=heads[0], row=3, over="code"), obj(text=heads[1], row=3, over="descr"),
              "  detail:", obj(expression="GetRow()", name="sl_no", format="0"), obj(column="code", format="0"), obj(column="descr")]
    lines += footer()
    lines.append("sort: " + q("code A"))
    return "\n".join(lines) + "\n"

def table_codes(table, key):
    return f"SELECT {key}_Id code, {key}_Desc descr FROM {table}"

def master_layouts():
    fam = {f[0]: f for f in TCH_FAMILIES}
    def from_family(code):
        return [(int(k[1:]), t.replace("\r", " ")) for k, t, _ in fam[code][3] if k != "vnr"] + [(9, "Not Recorded")]
    out = [
        ("dw_rpt_schcat", code_list("dw_rpt_schcat", kit.spaced("School Category"), table_codes("KARVO_SchCat", "SchCat"))),
        ("dw_rpt_schmgt", code_list("dw_rpt_schmgt", kit.spaced("School Management"), table_codes("KARVO_SchMgt", "SchMgt"))),
        ("dw_rpt_resitype", code_list("dw_rpt_resitype", kit.spaced("Type of Residential Schools"), inline(
            [(1, "Government residential school"), (2, "Government school with hostel"), (3, "Private residential school"),
             (4, "Others"), (9, "Not applicable")]))),
        ("dw_rpt_medinstr", code_list("dw_rpt_medinstr", kit.spaced("Medium of Instructions"),
                                      inline(kit.codes("medium")))),
        ("dw_rpt_bldstatus", code_list("dw_rpt_bldstatus", kit.spaced("Building Status"), table_codes("KARVO_BldStatus", "BldStatus"))),
        ("dw_rpt_bndrywall", code_list("dw_rpt_bndrywall", kit.spaced("Boundary Wall"), table_codes("KARVO_BndryWall", "BndryWall"))),
        ("dw_rpt_water", code_list("dw_rpt_water", kit.spaced("Source of Drinking Water"), table_codes("KARVO_Water", "Water"))),
        ("dw_rpt_tchcaste", code_list("dw_rpt_tchcaste", kit.spaced("Teachers Caste"), inline(from_family(5)))),
        ("dw_rpt_tchcat", code_list("dw_rpt_tchcat", kit.spaced("Teachers Category"), inline(from_family(6)))),
        ("dw_rpt_tchaqual", code_list("dw_rpt_tchaqual", "Teachers Academic Qualification", inline(from_family(7)))),
        ("dw_rpt_tchpqual", code_list("dw_rpt_tchpqual", "Teachers Professional Qualification", inline(from_family(8)))),
        ("dw_rpt_tchclstaught", code_list("dw_rpt_tchclstaught", kit.spaced("Classes Taught by Teachers"), inline(from_family(14)))),
        ("dw_rpt_tchsubtaught", code_list("dw_rpt_tchsubtaught", kit.spaced("Subjects Taught by Teachers"),
                                          table_codes("KARVO_TchSubTaught", "TchSubTaught"))),
        ("dw_rpt_EntityMaster", code_list("dw_rpt_EntityMaster", kit.spaced("Master Entities"),
                                          "SELECT e.Entity_Id code, COALESCE(t.Table_Desc, '') || ' : ' || COALESCE(e.Entity_Desc, '') descr"
                                          " FROM KARVO_EntityMaster e LEFT JOIN KARVO_EntityTableMaster t ON t.Table_Id = e.Table_Id"
                                          " WHERE " + kit.code_filter("TTable", "e.Table_Id"),
                                          ("Entity Id", "Master Table : Entity"))),
    ]
    # the analytical reports: all of them, and by ranges of their codes (first included, last not)
    rep = ("SELECT REP_CAT * 1000 + REP_CODE code, CAST(REP_CAT AS VARCHAR(2)) || ' - ' || COALESCE(REP_CATEGORY, '') || ' : '"
           " || COALESCE(REP_TITLE, '') descr FROM KARVO_R_AnaRepInfo")
    out.append(("dw_rpt_optanarep", code_list("dw_rpt_optanarep", kit.spaced("List of Analytical Reports"), rep,
                                              ("Category and\rCode", "Category : Report Title"))))
    out.append(("dw_rep_status", code_list("dw_rep_status", kit.spaced("Analytical Report Status"),
                                           rep + " WHERE REP_CODE >= :TFirst AND REP_CODE < :TLast",
                                           ("Category and\rCode", "Category : Report Title"))))
    for name, text in out:
        if text is None:
            print(f"host_lists.py: no leaf of the master-list dispatcher retrieves {name}; left out")
    return [(name, "", plain(name, text)) for name, text in out if text is not None]

# ================================================================= development-index sheets
def edi_layouts():
    # a sheet's layouts are its leaves' (edi), each in the form of its management argument: one
    # management or a group of them
    out, sheets_of = [], {}
    for of_name in leaves.by_layout("edi").values():
        sheets_of.setdefault(of_name[0].base.lower(), []).append((of_name[0].layout, leaf_args(of_name)))
    def members(base, g):
        return [(name, name[len(base):], args) for name, args in sheets_of.get(base.lower(), []) if args.grouped() == g]
    for g in (False, True):
        base_where = ["a.Ac_Year = :TYear", *kit.selection_filters("a", ("TMgt", "TRur"), g),
                      "(COALESCE(CAST(:TStatCd AS VARCHAR(2)), '') = '' OR SUBSTR(a.SchCd, 1, 2) = :TStatCd)"]
        frm = ["FROM KARVO_R_AnaRepByMCR a", "JOIN KARVO_KeyVar k ON k.SchCd = a.SchCd AND k.Ac_Year = a.Ac_Year",
               kit.join("dst", "SUBSTR(a.SchCd, 1, 4)")]
        def school_sheet(page):
            t = Table()
            cells, top = [], []
            if page in (1, 0):
                for c, text in SCHCATS:
                    t.col(f"sch{c}", f"SUM(CASE WHEN {cat_test('a.SchCat', c)} THEN 1 ELSE 0 END)")
                    cells.append((f"c_sch{c}", f"sch{c}", "#,##0")); top.append((text, f"c_sch{c}", f"c_sch{c}"))
                t.col("sch", "COUNT(a.SchCd)")
                cells.append(("c_sch", "sch", "#,##0")); top.append(("Total\rSchools", "c_sch", "c_sch"))
            if page in (2, 0):
                t.col("sch", "COUNT(a.SchCd)")
                for col, sql in (("rooms", s("a.Tot_Cls")), ("enr", f"SUM({ENR})"), ("tch", f"SUM({TCH})")):
                    t.col(col, sql)
                for c, e, f, text in (("c_rooms", "rooms", "#,##0", "Class\rRooms"), ("c_enr", "enr", "#,##0", "Enrolment"),
                                      ("c_tch", "tch", "#,##0", "Teachers"), ("c_scr", "enr / rooms", "0.00", "Student\rClassroom\rRatio"),
                                      ("c_ptr", "enr / tch", "0.00", "Pupil\rTeacher\rRatio"), ("c_tps", "tch / sch", "0.00", "Teachers\rper School")):
                    cells.append((c, e, f)); top.append((text, c, c))
            t.cells, t.heads = cells, [top]
            return t
        def teacher_sheet():
            t = Table()
            for col, sql in (("tm", s("a.Tch_M")), ("tf", s("a.Tch_F")), ("tn", s("a.Tch_Nr")), ("sch", "COUNT(a.SchCd)"), ("enr", f"SUM({ENR})")):
                t.col(col, sql)
            cells = [("c_tm", "tm", "#,##0", "Male"), ("c_tf", "tf", "#,##0", "Female"), ("c_tn", "tn", "#,##0", "Not\rRecorded"),
                    ("c_tt", "tm + tf + tn", "#,##0", "Total\rTeachers"), ("c_fp", pct("tf", "tm + tf + tn"), "0.00", "% Female\rTeachers"),
                    ("c_tps", "( tm + tf + tn ) / sch", "0.00", "Teachers\rper School"), ("c_ptr", "enr / ( tm + tf + tn )", "0.00", "Pupil\rTeacher\rRatio")]
            t.cells = [(c, e, f) for c, e, f, _ in cells]
            t.heads = [[(text, c, c) for c, _, _, text in cells]]
            return t
        sheets = [("dw_rep_edi_dist_tot_page1", "dst", school_sheet(1), "School Data Sheet", "Page 1"),
                  ("dw_rep_edi_dist_tot_page2", "dst", school_sheet(2), "School Data Sheet", "Page 2"),
                  ("dw_rep_edi_blk_tot_page1", "blkall", school_sheet(1), "School Data Sheet", "Page 1"),
                  ("dw_rep_edi_blk_tot_page2", "blkall", school_sheet(2), "School Data Sheet", "Page 2"),
                  ("dw_rep_edi_state_tot", "state", school_sheet(0), "School Data Sheet", None),
                  ("dw_rep_edi_tch_dist_tot", "dst", teacher_sheet(), "Teacher Data Sheet", None),
                  ("dw_rep_edi_tch_blk_tot", "blkall", teacher_sheet(), "Teacher Data Sheet", None),
                  ("dw_rep_edi_tch_state_tot", "state", teacher_sheet(), "Teacher Data Sheet", None)]
        for name, scope, t, title, page in sheets:
            for full, member, args in members(name, g):
                out.append((name, member, tabular(full, kit.spaced("EDI - " + title), page and f"( {page} )", args, g, scope, frm, base_where, t)))
        # enrolment sheets from the compiled enrolment counts by block (report 1)
        rw = ["r.RepId = 1", *kit.selection_filters("r", ("TMgt", "TRur"), g, mgt="MgtId", rur="RurId"),
              "(COALESCE(CAST(:TStatCd AS VARCHAR(2)), '') = '' OR SUBSTR(r.DistCd, 1, 2) = :TStatCd)"]
        rfrm = ["FROM KARVO_R_ERepByMCR r", kit.join("dst", "SUBSTR(r.DistCd, 1, 4)")]
        def enr_sheet(classes, dropout=False):
            t = Table()
            cells, top, sub = [], [], []
            if not dropout:
                for n in classes:
                    for x, S in (("b", "B"), ("g", "G")):
                        t.col(f"e{n}_{x}", f"SUM(CASE WHEN r.Ac_Year = :TYear THEN COALESCE(r.C{n}_{S}, 0) ELSE 0 END)")
                    row = [(f"c{n}_b", f"e{n}_b", "#,##0"), (f"c{n}_g", f"e{n}_g", "#,##0"), (f"c{n}_t", f"e{n}_b + e{n}_g", "#,##0")]
                    cells += row
                    top.append((f"Class {['I','II','III','IV','V','VI','VII','VIII'][n - 1]}", row[0][0], row[-1][0]))
            else:
                prev = "(SELECT MAX(r2.Ac_Year) FROM KARVO_R_ERepByMCR r2 WHERE r2.Ac_Year < :TYear)"
                for x, S in (("b", "B"), ("g", "G")):
                    t.col(f"p_{x}", "SUM(CASE WHEN r.Ac_Year = " + prev + " THEN " + " + ".join(f"COALESCE(r.C{n}_{S}, 0)" for n in range(1, 5)) + " ELSE 0 END)")
                    t.col(f"c_{x}", "SUM(CASE WHEN r.Ac_Year = :TYear THEN " + " + ".join(f"COALESCE(r.C{n}_{S}, 0)" for n in range(2, 6)) + " ELSE 0 END)")
                for key, text, e in (("p", "Enrolment I - IV\r(Previous Year)", lambda x: f"p_{x}" if x != "t" else "p_b + p_g"),
                                     ("c", "Enrolment II - V\r(Current Year)", lambda x: f"c_{x}" if x != "t" else "c_b + c_g"),
                                     ("d", "Dropout Rate\r(Primary)", lambda x: pct(f"p_{x} - c_{x}", f"p_{x}") if x != "t" else pct("p_b + p_g - c_b - c_g", "p_b + p_g"))):
                    row = [(f"x{key}_{x}", e(x), "0.00" if key == "d" else "#,##0") for x in ("b", "g", "t")]
                    cells += row
                    top.append((text, row[0][0], row[-1][0]))
            t.cells = cells
            t.heads = [top, [({"b": "Boys", "g": "Girls", "t": "Total"}[c.rsplit("_", 1)[1]], c, c) for c, _, _ in cells]]
            return t
        enr = [("dw_rep_edi_e_disttot_page1", "edst", enr_sheet(range(1, 6)), "Page 1"),
               ("dw_rep_edi_e_disttot_page2", "edst", enr_sheet(range(6, 9)), "Page 2"),
               ("dw_rep_edi_e_blktot_page1", "eblk", enr_sheet(range(1, 6)), "Page 1"),
               ("dw_rep_edi_e_blktot_page2", "eblk", enr_sheet(range(6, 9)), "Page 2"),
               ("dw_rep_edi_e_statetot", "estate", enr_sheet(range(1, 9)), None),
               ("dw_rep_edi_e_dist_dropout", "edst", enr_sheet(None, True), None),
               ("dw_rep_edi_e_blk_dropout", "eblk", enr_sheet(None, True), None),
               ("dw_rep_edi_e_state_dropout", "estate", enr_sheet(None, True), None)]
        for name, scope, t, page in enr:
            title = "EDI - Enrolment Data Sheet" if "dropout" not in name else "EDI - Dropout"
            frm_e = rfrm + ([kit.join("blk", "r.DistCd")] if scope == "eblk" else [])
            for full, member, args in members(name, g):
                out.append((name, member, tabular(full, kit.spaced(title), page and f"( {page} )", args, g, scope, frm_e, rw, t)))
    return out

UNITS.update({
    "edist": dict(code="d.DistCd", name="d.DistName", group="d.DistCd, d.DistName", head="Districts", total="All Districts", join=[]),
    "eblk": dict(code="b.BlkCd", name="b.BlkName", group="b.BlkCd, b.BlkName", head="Blocks", total="All Blocks", join=[]),
    "estate": dict(code="SUBSTR(r.DistCd, 1, 2)", name="MAX(d.StatName)", group="SUBSTR(r.DistCd, 1, 2)", head="State", total=None, join=[]),
})
SCOPES.update({"dstl": ("dist", [], "State Level"), "blkl": ("blk", [], "Block Level"), "clsl": ("clu", [], "Cluster Level")})
SCOPES.update({"edst": ("edist", [], "State Level"), "eblk": ("eblk", [], "All Blocks"), "estate": ("estate", [], "State Level")})

# ==================================================================================== main
def all_layouts():
    # (family stem, member suffix, Made) of every layout a dispatcher can build
    made = tch_layouts() + relka_lists() + relka_details() + compare_layouts() + master_layouts() + edi_layouts()
    names = {(stem + member).lower() for stem, member, _ in made}
    for table in ("tch", "relka", "consistency", "master", "edi"):
        unplaced(table, names)
    return made

def table():
    # The families file: texts (the templates, one for every member that shares it), argsets (the
    # members' values) and families (the stem's values and its members: suffix -> text, argset).
    texts, text_key, argsets, arg_key, fams = {}, {}, {}, {}, {}
    def key_of(store, index, content, want):
        if content in index: return index[content]
        k, n = want, 1
        while k in store: n += 1; k = f"{want}_{n}"
        store[k], index[content] = content, k
        return k
    for stem, suffix, made in all_layouts():
        name = stem + suffix
        fam = fams.setdefault(stem, ({}, {}))
        for k, v in made.fam.items():
            assert fam[0].get(k, v) == v, f"{name}: the family value {k} differs between members"
            fam[0][k] = v
        assert not set(made.fam) & set(made.mem), name
        want = (suffix.strip("_") or "base").lower()
        t = key_of(texts, text_key, made.template, want)
        a = key_of(argsets, arg_key, json.dumps(made.mem, sort_keys=True), want)
        assert name.lower() not in {(stem + sfx).lower() for sfx in fam[1]}, f"{name} twice"
        fam[1][suffix] = (t, a)
    comments = ["# The teacher, master-list, consistency, support and development-index layouts of the host: texts",
                "# with @KEY@ places, the members' values and the families (host/generated_layouts.cpp fills them in",
                "# when a layout is looked up)."]
    return comments, texts, {k: json.loads(v) for k, v in argsets.items()}, [(stem, v, m) for stem, (v, m) in fams.items()]

if __name__ == "__main__":
    path, n = families.write(FOLDER, TABLE, *table())
    print(n, "layouts written to", path)
