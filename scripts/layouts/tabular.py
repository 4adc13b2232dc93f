# What the generators of tabular layouts share: quoting, band objects in a fixed key order and
# the page footer.
AREA = " If( TRur = 1, 'Rural Areas', If( TRur = 2, 'Urban Areas', If( IsNull( TRur ),  'All Areas','')))"

def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'

def obj(**kw):
    order = ["text", "column", "expression", "name", "format", "color", "background", "visible", "font", "align", "row", "over"]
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
