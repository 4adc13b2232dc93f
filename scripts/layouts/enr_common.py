# The enrolment layer: what the generators of the enrolment report families share beyond the
# layout kit (tabular.py): the members a family's stem has among the enrolment dispatchers'
# leaves (one walker, two views: `members` by suffix, `leaves_of` every level), the captions and
# filters of the year's schools as these families name them, the common page's header (title,
# level text, places, captions), a file's head, its SQL and columns, and the file around the
# family's figures. Every file is written by the kit (kit.write).
import os, re, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import q, obj, footer
import leaves

# A school with exactly one teacher in its summary row (`a`, KARVO_R_AnaRepByMCR); a teacher
# whose sex is not recorded counts.
ONE_TEACHER = "COALESCE(a.Tch_M, 0) + COALESCE(a.Tch_F, 0) + COALESCE(a.Tch_Nr, 0) = 1"


def _stem_leaves(stem):
    """(name in lower case, its leaves, the parts of its suffix) of every name of the enrolment
    events' leaves that is `stem` + "_" + a suffix, in name order."""
    stem = stem.lower()
    for key, of_name in sorted(leaves.by_layout("enr", "enr40").items()):
        if key.startswith(stem + "_"):
            yield key, of_name, key[len(stem) + 1:].split("_")


def members(stem, suffixes, renamed=None):
    """[(layout name, core suffix, Args)] of the enrolment leaves named stem + one of `suffixes`
    (the member's suffix without the "_g" of a management group); the name in lower case. The
    arguments by the kit's names, `renamed` first."""
    out = []
    for key, of_name, parts in _stem_leaves(stem):
        group = any(l.variant == "group" for l in of_name)
        core = "_".join(t for t in parts if not (group and t == "g"))
        if core in suffixes:
            out.append((key, core, leaves.Args(leaves.arguments(of_name, kit.names(renamed=renamed)))))
    return out


def leaves_of(stem, renamed=None):
    """(name, level, management group, [(argument, type)]) of every leaf of the enrolment events
    whose layout is `stem` + "_" + a level (+ "_g"), in name order, the name as the leaves write
    it; the arguments by the kit's names (`renamed` first)."""
    for _, of_name, parts in _stem_leaves(stem):
        args = leaves.arguments(of_name, kit.names(renamed=renamed))
        yield of_name[0].layout, parts[0], parts[1:] == ["g"], args


def selection(args, k="k"):
    """The conditions on the school register row `k` for the category, management and area
    arguments a layout takes."""
    return kit.selection_filters(k, args, args.grouped())


def captions(args):
    """The selected columns of the category and management captions (a management group has
    none: its names go into t_mgt)."""
    out = []
    if "TCat" in args: out.append((kit.CATEGORY_TEXT, "SchCat_Desc"))
    if "TMgt" in args and not args.grouped(): out.append((kit.MANAGEMENT_TEXT, "SchMgt_Desc"))
    return out


def header(title, args, state_col, state_text=kit.caption("state"), level_text=None, places=(), area_text="Rural / Urban :",
           subtitle=None, gap=" ", year_text="Year  :", year_expression=" TYear "):
    """The free lines over a table: t_tableno, the title (and a subtitle), the state (and the
    places of the page, [(caption, column)]), the level text, the year, category, management (or
    t_mgt) and area (`gap` the blanks before the colons of the category and management
    captions; `year_text` the year's label and `year_expression` what it shows). Returns (band
    objects, the next free row)."""
    h = [kit.table_no(), obj(text=title, name="title_t", align="center", row=1)]
    row = 2
    if subtitle:
        h.append(obj(text=subtitle, name="subtitle_t", align="center", row=row)); row += 1
    if level_text:
        h.append(obj(text=level_text, name="level_t", align="center", row=row)); row += 1
    h += kit.state(row, state_col, label=state_text)
    for text, col in places:
        h += [obj(text=text, row=row), obj(column=col, row=row)]
    row += 1
    h += kit.year(row, expression=year_expression, format="[general]", text=year_text)
    row += 1
    if "TCat" in args: h += kit.category(row, "SchCat_Desc", label=f"Category{gap}:")
    h += kit.management(row, None if args.grouped() else "SchMgt_Desc", mark=args.grouped(), label=f"Management{gap}:")
    if "TRur" in args: h += kit.area(row, format="[general]", label=area_text)
    return h, row + 1


def head(name, args):
    """The first lines of a tabular layout file after the stamp: the name and the arguments
    [(name, type)]."""
    return [f"name: {name}", "style: tabular", "orientation: landscape", "arguments:"] + leaves.declared(args)


def sql_lines(select, sources, where, group):
    """The `sql:` lines of a layout: the selected items, the sources (the FROM table and its joins,
    one a line), the conditions joined by AND and the grouping."""
    return (["sql: |", "  SELECT " + ",\n    ".join(select)] + ["  " + s for s in sources]
            + ["  WHERE " + "\n    AND ".join(where), "  GROUP BY " + ", ".join(group)])


def columns_of(select, labels, label_of, numbers=()):
    """The `columns:` lines of the selected items (SQL ending in its alias): a place, caption or
    code column by its label in `labels` (a string unless it is in `numbers`), every other one a
    figure, labelled label_of(name)."""
    out = ["columns:"]
    for item in select:
        col = item.rsplit(" ", 1)[1]
        typ = "number" if col in numbers or col not in labels else "string"
        label = labels[col] if col in labels else label_of(col)
        out.append(f"  - {{name: {col}, type: {typ}, label: {q(label)}}}")
    return out


def file_text(name, args, sql, columns, computed, grid, bands, sort, groups=None, codetables=None):
    """A layout file: columns [(name, type, label or None)], computed [(name, expression, format)],
    bands {band: [objects]}, groups [(by columns, header objects, trailer objects)], codetables
    {column: [(code, text)] or the text of a reference to a code layout}."""
    lines = head(name, [(a, args.types[a]) for a in args])
    lines.append("sql: |")
    lines += ["  " + l for l in sql]
    lines.append("columns:")
    for c, t, label in columns:
        label = label or column_label(c)
        lines.append(f"  - {{name: {c}, type: {t}" + (f", label: {q(label)}" if label else "") + "}")
    if computed:
        lines.append("computed:")
        for c, e, fmt in computed:
            lines.append(f"  - {{name: {c}, expression: {q(e)}" + (f", format: {q(fmt)}" if fmt else "") + "}")
    if groups:
        lines.append("groups:")
        for by, top, trail in groups:
            lines.append(f"  - by: [{', '.join(by)}]")
            if top:
                lines.append("    header:")
                lines += ["  " + o for o in top]
            if trail:
                lines.append("    trailer:")
                lines += ["  " + o for o in trail]
    if codetables:
        lines.append("codetables:")
        for c, values in codetables.items():
            if isinstance(values, str):
                lines.append(f"  {c}: {values}")
            else:
                lines += [f"  {c}:", "    values:"] + [f"      - [{v}, {q(t)}]" for v, t in values]
    lines.append("grid: [" + ", ".join(grid) + "]")
    lines.append("bands:")
    for band in ("header", "detail", "summary"):
        if bands.get(band):
            lines.append(f"  {band}:")
            lines += bands[band]
    lines += footer()
    lines.append("sort: " + q(sort))
    return "\n".join(lines) + "\n"


def guarded(expr):
    """A ratio shown as 0 where it has no value (a zero or null denominator)."""
    return f"If( IsNull( {expr} ), 0, {expr} )"


def main(layouts, lib="viewmaker"):
    """Writes [(name, text)] into <root>/<lib>/ (kit.write)."""
    for n, text in layouts:
        kit.write(lib, n, text)


# Labels of the counts a page does not show under a heading of their own (the enrolment behind a
# share, the place codes), so that a save heads them with words, not with their names.
_SEX = {"b": "Boys", "g": "Girls", "t": "Total"}
_CASTE = {"g": "General", "c": "SC", "t": "ST", "o": "OBC", "m": "Minority"}
_STAGE = {"1to5": "Classes I - V", "6to8": "Classes VI - VIII", "1to8": "Classes I - VIII",
          "9to12": "Classes IX - XII"}
_AGE = {"unage": "Under-age", "ovage": "Over-age"}
_LEVEL = {"pr": "Primary", "upr": "Upper Primary"}


def column_label(name):
    n = name.lower()
    if n == "distcd": return "District Code"
    if n in kit.PLACE_COLUMN_LABELS: return kit.PLACE_COLUMN_LABELS[n]
    m = re.fullmatch(r"c(1to8|9to12)([gctom])([bg])_tot", n)
    if m: return f"{_STAGE[m[1]]} {_CASTE[m[2]]} {_SEX[m[3]]}"
    m = re.fullmatch(r"tot_c?(1to5|6to8|1to8)([bg])", n)
    if m: return f"Enrolment {_STAGE[m[1]]} {_SEX[m[2]]}"
    m = re.fullmatch(r"(unage|ovage)_(pr|upr)_?([bgt])", n)
    if m: return f"{_AGE[m[1]]} {_LEVEL[m[2]]} {_SEX[m[3]]}"
    return None
