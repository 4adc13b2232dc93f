# What the generators of tabular layouts share: quoting, band objects in a fixed key order and
# the page footer.
import re
AREA = " If( TRur = 1, 'Rural Areas', If( TRur = 2, 'Urban Areas', If( IsNull( TRur ),  'All Areas','')))"

def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'

def obj(**kw):
    order = ["text", "column", "expression", "name", "format", "color", "background", "visible", "font", "align", "row",
             "rows", "over"]
    parts = []
    for k in order:
        if k in kw:
            v = kw[k]
            if isinstance(v, list): parts.append(f"{k}: [{', '.join(v)}]")
            elif k == "over" or isinstance(v, int): parts.append(f"{k}: {v}")
            else: parts.append(f"{k}: {q(v)}")
    return "    - {" + ", ".join(parts) + "}"

def footer():
    return ["  footer:",
            obj(expression="today()", format="dd, mmmm yyyy hh:mm AM/PM", name="print_date"),
            obj(text="TAVO reports module", name="ver_t"),
            obj(expression="'Page ' + page() + ' of ' + pageCount()", name="page_t", align="right")]

CELL = re.compile(r'^    - \{(.*?)row: (\d+)(?:, rows: (\d+))?, over: (.+)\}$')

def span_down(head):
    """Column headings (band objects from obj) with nothing but an empty heading under them, on the
    next line of the table's header, stand in one box over both lines: the empty heading goes and
    the one above takes `rows`. A line that would be left without a heading keeps its empty ones
    (unless a template place, "@...@", may put headings on it)."""
    cells = [CELL.match(o) for o in head]
    places = any(o.strip().startswith("@") for o in head)
    at = {(int(m.group(2)), m.group(4)): i for i, m in enumerate(cells) if m}
    rows = {i: int(m.group(3) or 1) for i, m in enumerate(cells) if m}
    under = {}   # an empty heading that goes -> the heading above that spans down over it
    for i, m in enumerate(cells):
        if not m or not re.fullmatch(r'text: "", (align: "\w+", )?', m.group(1)) or m.group(3): continue
        row, over = int(m.group(2)), m.group(4)
        for up in range(row - 1, -1, -1):
            j = at.get((up, over))
            if j is None: continue
            if j not in under and up + rows[j] == row:
                under[i] = j
                rows[j] += 1
            break
    if not places:
        for row in {int(cells[i].group(2)) for i in under}:
            if all(i in under for i, m in enumerate(cells) if m and int(m.group(2)) == row):
                for i in [i for i in under if int(cells[i].group(2)) == row]:
                    rows[under.pop(i)] -= 1
    out = []
    for i, o in enumerate(head):
        if i in under: continue
        m = cells[i]
        if m and rows[i] != int(m.group(3) or 1):
            o = f"    - {{{m.group(1)}row: {m.group(2)}" + (f", rows: {rows[i]}" if rows[i] > 1 else "") + f", over: {m.group(4)}}}"
        out.append(o)
    return out

def place_text(arg, kind="any"):
    """The SQL of the place a page is of, "District : Chanira", from the code argument `arg`: a
    district's ("district"), a block's ("block"), the district of a block's ("district of block")
    or a code of any level ("any": a district, block, cluster or the state's two characters; no
    code means every district)."""
    a = f":{arg}"
    def name(label, table, col, key):
        return f"'{label} : ' || (SELECT MAX(x.{col}) FROM {table} x WHERE {key} = {a})"
    district = name("District", "KARVO_District", "DistName", "x.DistCd")
    parts = {"district": [district],
             "block": [name("Block", "KARVO_Block", "BlkName", "x.BlkCd")],
             "district of block": [district.replace(f"= {a}", f"= SUBSTR({a}, 1, 4)")],
             "any": [district, name("Block", "KARVO_Block", "BlkName", "x.BlkCd"),
                     name("Cluster", "KARVO_Cluster", "CluName", "x.CluCd"),
                     name("State", "KARVO_District", "StatName", "SUBSTR(x.DistCd, 1, 2)")]}[kind]
    return "COALESCE(" + ", ".join(parts + ["'All Districts'"]) + ")"

# What a save heads the place columns of a block or district table with where no heading of the
# page stands over them (codes the rows are sorted by, the state on a free line).
PLACE_COLUMN_LABELS = {"district_code": "District Code", "state_name": "State", "blkcd": "Block Code",
                       "clucd": "Cluster Code", "cencd": "Centre Code", "bldstatus": "Building Status Code",
                       "bndrywall": "Boundary Wall Code", "water": "Drinking Water Code"}

def column_line(name, type_, fmt=None, label=None):
    """A layout's column: its name, type and display format, with its label, or the place
    column's where it has none."""
    label = label or PLACE_COLUMN_LABELS.get(name)
    return (f"  - {{name: {name}, type: {type_}" + (f", format: {q(fmt)}" if fmt else "")
            + (f", label: {q(label)}" if label else "") + "}")

