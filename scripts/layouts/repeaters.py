#!/usr/bin/env python3
# Writes the fifteen repeater layouts of the viewmaker library (caste against reason, and by
# reason). The build runs it (generate.py) into the generated root's viewmaker/
# (build/layouts/viewmaker/); nothing it writes is committed: edit this script and build.
#   repeaters.py ROOT      (writes ROOT/viewmaker/<name>.yaml)
import os, sys
sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import AREA, q, obj, footer
import leaves
FIG = [f"c{n}_{s}" for n in range(1, 13) for s in ("b", "g")]
CMP_TITLE = "C o m p a r e    R e p e a t e r s      b y      C a s t e    a n d    R e p e a t e r s    b y      R e a s o n s"
RSN_TITLE = "R e p e a t e r s      b y      R e a s o n    o f    R e p e a t i t i o n"

def grid(first):
    # the table's columns: the detail's leading cell, then the 24 figures
    return "grid: [" + ", ".join([first] + FIG) + "]"

def headings(row):
    out = [obj(text=f"Class {kit.roman(n)}", row=row, over=[f"c{n}_b", f"c{n}_g"]) for n in range(1, 13)]
    for n in range(12):
        out.append(obj(text="Boys", row=row + 1, align="right", over=f"c{n + 1}_b"))
        out.append(obj(text="Girls", row=row + 1, align="right", over=f"c{n + 1}_g"))
    return out

# Which of the families' members exist and the arguments each declares, in the order passed, are
# the older enrolment dispatcher's leaves (build/leaves/enr.tsv); these are the layouts' names for
# the values it passes.
LEAVES = leaves.by_layout("enr")
NAMES = kit.names(only=(*kit.PLACE_VALUES, "isyear", *kit.FILTER_VALUES))

def leaf_arguments(of_name):
    return leaves.arguments(of_name, NAMES)

def grouped(of_name):
    """A management group's member: its leaves pass a number list of managements."""
    return any(leaf.variant == "group" for leaf in of_name)

def sums(group, suffix):
    return [f"    SUM(CASE WHEN r.ItemIdGroup = {group} THEN COALESCE(r.{f.upper()}, 0) END) {f.upper()}{suffix}" for f in FIG]

# The headings a spreadsheet or text save gives the columns that stand in no heading's column
# (the group headers' places, the reason and its group): what the page calls them.
LABELS = {
    "karvo_district_statname": "State", "distcd": "District Code", "karvo_keyvar_distname": "District",
    "karvo_block_blkname": "Block", "karvo_cluster_cluname": "Cluster", "karvo_keyvar_schcd": "School Code",
    "karvo_keyvar_schname": "School", "karvo_schcat_schcat_desc": "Category",
    "karvo_schmgt_schmgt_desc": "Management", "karvo_repeaters09_itemidgroup": "Item Group",
    "karvo_repeaters09_itemid": "Reason",
}

def preamble(name, args, sel, figures, src, cond, grp, cols):
    # name, arguments, the selection and its columns up to the 24 figures
    lines = [f"name: {name}",
             "style: tabular", "orientation: landscape", "arguments:"] + leaves.declared(args)
    lines += ["sql: |", "  SELECT " + ",\n    ".join(sel) + ","]
    lines += [f + ("," if i < len(figures) - 1 else "") for i, f in enumerate(figures)]
    # the sources: a table after a comma, or a JOIN on its own line
    frm = src[0] + "".join(("\n    " if s.startswith("JOIN ") else ",\n    ") + s for s in src[1:])
    lines += ["  FROM " + frm, "  WHERE " + "\n    AND ".join(cond), "  GROUP BY " + ", ".join(grp)]
    lines.append("columns:")
    for c, t in cols:
        label = f", label: {q(LABELS[c])}" if c in LABELS else ""
        lines.append(f"  - {{name: {c}, type: {t}{label}}}")
    for f in FIG: lines.append(f"  - {{name: {f}, type: number, format: \"#,##0\"}}")
    return lines

def conditions(g, joined=False):
    """The conditions on the year's schools `k`, their repeaters `r` and the code tables' caption
    rows `c` and `m`; `joined`, without those the JOINs of the sources hold (joins())."""
    c = ["k.Ac_Year = :TYear"] + ([] if joined else ["k.Ac_Year = r.Ac_Year", "k.SchCd = r.SchCd"])
    c += kit.selection_filters("k", group=g)
    if not joined:
        c += ["c.SchCat_Id = COALESCE(CAST(:TCat AS INTEGER), 0)"]
        if not g: c.append("m.SchMgt_Id = COALESCE(CAST(:TMgt AS INTEGER), 0)")
    c.append("COALESCE(k.SchStatus, 1) = 0")
    return c

def joins(g, places):
    """The sources of a table whose rows are named by the places of `places` (kit levels, each
    with the alias and the column of the school row its code is), as JOINs: the year's schools,
    the places', the code tables' caption rows, the repeaters."""
    src = ["KARVO_KeyVar k"] + [kit.join(level, on, alias=alias) for level, alias, on in places]
    src += [kit.code_join("SchCat", "c", "TCat")] + ([] if g else [kit.code_join("SchMgt", "m", "TMgt")])
    return src + ["JOIN KARVO_Repeaters09 r ON r.Ac_Year = k.Ac_Year AND r.SchCd = k.SchCd"]

# ---------------------------------------------------------------- comparison family
CMP = {
    # member: (level columns, sources, extra conditions, summary label)
    "state": dict(cols=[], src=[], cond=[], summary=None),
    "dst": dict(cols=["dist"], src=[], cond=[], summary="All Districts"),
    "blk": dict(cols=["dist", "blk"], src=["b"], cond=["SUBSTR(k.SchCd, 1, 4) = :TDistCd"], summary="All Blocks"),
    "cls": dict(cols=["dist", "blk", "clu"], src=["b", "cl"], cond=["SUBSTR(k.SchCd, 1, 6) = :TBlkCd"], summary="All Clusters"),
    "list": dict(cols=["dist", "blk", "clu", "sch"], src=["b", "cl"], cond=[], summary="All Schools"),
    "sch": dict(cols=["dist", "blk", "clu", "sch"], src=["b", "cl"], cond=["k.CluCd = :TCluCd"], summary="All Schools"),
}
LEVEL_SQL = {
    "dist": [("SUBSTR(k.SchCd, 1, 4)", "DistCd", "distcd"), ("k.DistName", None, "karvo_keyvar_distname")],
    "blk": [("b.BlkName", None, "karvo_block_blkname")],
    "clu": [("cl.CluName", None, "karvo_cluster_cluname")],
    "sch": [("k.SchCd", None, "karvo_keyvar_schcd"), ("k.SchName", None, "karvo_keyvar_schname")],
}
# The places a member's rows name besides the district: (level, alias, the school row's column of its code)
PLACES = {"b": ("blk", "b", "k.BlkCd"), "cl": ("cls", "cl", "k.CluCd")}

def cmp_layout(name, member, g, args):
    m = CMP[member]
    sel, grp, cols = ["d.StatName"], ["d.StatName"], [("karvo_district_statname", "string")]
    for lv in m["cols"]:
        for expr, alias, col in LEVEL_SQL[lv]:
            sel.append(expr + (" " + alias if alias else ""))
            grp.append(expr)
            cols.append((col, "string"))
    sel.append("c.SchCat_Desc"); grp.append("c.SchCat_Desc"); cols.append(("karvo_schcat_schcat_desc", "string"))
    if not g:
        sel.append("m.SchMgt_Desc"); grp.append("m.SchMgt_Desc"); cols.append(("karvo_schmgt_schmgt_desc", "string"))
    src = joins(g, [("dst", "d", kit.code("dst", "k.SchCd"))] + [PLACES[s] for s in m["src"]])
    cond = conditions(g, joined=True) + ["r.ItemIdGroup IN (1, 3)"] + m["cond"]
    # the level's own conditions stand after the base ones
    lines = preamble(name, args, sel, sums(1, "") + sums(3, "_Rsn"), src, cond, grp, cols)
    for f in FIG: lines.append(f"  - {{name: {f}_rsn, type: number, format: \"#,##0\"}}")
    # groups
    levels = []
    if member == "dst":
        levels.append(("distcd", [obj(text=kit.caption("dst")), obj(column="distcd"), obj(column="karvo_keyvar_distname")]))
    elif member == "blk":
        levels.append(("karvo_block_blkname", [obj(text=kit.caption("blk")), obj(column="karvo_block_blkname")]))
    elif member == "cls":
        levels.append(("karvo_cluster_cluname", [obj(text=kit.caption("cls")), obj(column="karvo_cluster_cluname")]))
    elif member == "sch":
        levels.append(("karvo_keyvar_schname", [obj(column="karvo_keyvar_schname"), obj(column="karvo_keyvar_schcd")]))
    elif member == "list":
        levels += [("karvo_keyvar_distname", [obj(text=kit.caption("dst")), obj(column="karvo_keyvar_distname")]),
                   ("karvo_block_blkname", [obj(text=kit.caption("blk")), obj(column="karvo_block_blkname")]),
                   ("karvo_cluster_cluname", [obj(text=kit.caption("cls")), obj(column="karvo_cluster_cluname")]),
                   ("karvo_keyvar_schname", [obj(text=kit.caption("sch")), obj(column="karvo_keyvar_schcd"), obj(column="karvo_keyvar_schname")])]
    if levels:
        lines.append("groups:")
        for by, hdr in levels:
            lines.append(f"  - by: [{by}]")
            lines.append("    header:")
            lines += ["  " + h for h in hdr]
    lines.append(grid("caste_t"))
    lines.append("bands:")
    lines.append("  header:")
    h = [kit.table_no(), obj(text=CMP_TITLE, name="title_t", align="center")]
    h += kit.state(1, "karvo_district_statname") + [obj(text="KARVO 2010", row=1)]
    h += kit.category(2, "karvo_schcat_schcat_desc") + kit.management(2, None if g else "karvo_schmgt_schmgt_desc", mark=g)
    h += kit.area(3) + kit.year(3)
    extra = []
    if member in ("blk", "cls", "sch"): extra += [obj(text=kit.caption("dst"), row=4), obj(column="karvo_keyvar_distname", row=4)]
    if member in ("cls", "sch"): extra += [obj(text=kit.caption("blk"), row=4), obj(column="karvo_block_blkname", row=4)]
    if member == "sch": extra += [obj(text=kit.caption("cls"), row=4), obj(column="karvo_cluster_cluname", row=4)]
    h += extra
    h += headings(5 if extra else 4)
    lines += h
    lines.append("  detail:")
    d = [obj(text="Rptrs by Caste:", name="caste_t", row=0)]
    d += [obj(column=f, row=0, align="right") for f in FIG]
    d.append(obj(text="by Reason :", row=1, over="caste_t"))
    for f in FIG:
        d.append(obj(column=f"{f}_rsn", row=1, align="right", over=f,
                     background=f"If(  {f} <>  {f}_rsn , RGB(255,0,0), RGB( 255,255,255))",
                     color=f"If(  {f} <>  {f}_rsn , RGB(255,255,255), RGB( 0,0,0))"))
    lines += d
    if m["summary"]:
        lines.append("  summary:")
        s = [obj(text=m["summary"], row=0, over="caste_t")]
        s += [obj(expression=f"sum({f})", name=f"s_{f}", format="#,##0", row=0, align="right", over=f) for f in FIG]
        s.append(obj(text="", row=1, over="caste_t"))
        # the totals that differ are marked as the rows' figures are
        s += [obj(expression=f"sum({f}_rsn )", name=f"s_{f}_rsn", format="#,##0", row=1, align="right", over=f,
                  background=f"If(  sum({f}) <>  sum({f}_rsn) , RGB(255,0,0), RGB( 255,255,255))",
                  color=f"If(  sum({f}) <>  sum({f}_rsn) , RGB(255,255,255), RGB( 0,0,0))") for f in FIG]
        lines += s
    lines += footer()
    sort = {"state": "karvo_district_statname A", "dst": "karvo_keyvar_distname A", "blk": "karvo_block_blkname A",
            "cls": "karvo_cluster_cluname A", "sch": "karvo_keyvar_schname A",
            "list": "karvo_keyvar_distname A, karvo_block_blkname A, karvo_cluster_cluname A, karvo_keyvar_schname A"}[member]
    if sort: lines.append(f"sort: {q(sort)}")
    return name, "\n".join(lines) + "\n"

# ---------------------------------------------------------------- reason family
def rsn_layout(name, member, g, args):
    dst = member == "dst"
    sel, grp, cols = [], [], []
    if dst:
        sel += ["SUBSTR(k.SchCd, 1, 4) DistCd", "k.DistName"]
        grp += ["SUBSTR(k.SchCd, 1, 4)", "k.DistName"]
        cols += [("distcd", "string"), ("karvo_keyvar_distname", "string")]
    sel += ["r.ItemIdGroup", "r.ItemId", "c.SchCat_Desc"]
    grp += ["r.ItemIdGroup", "r.ItemId", "c.SchCat_Desc"]
    cols += [("karvo_repeaters09_itemidgroup", "number"), ("karvo_repeaters09_itemid", "number"), ("karvo_schcat_schcat_desc", "string")]
    if not g:
        sel.append("m.SchMgt_Desc"); grp.append("m.SchMgt_Desc"); cols.append(("karvo_schmgt_schmgt_desc", "string"))
    src = ["KARVO_KeyVar k", "KARVO_SchCat c"] + ([] if g else ["KARVO_SchMgt m"]) + ["KARVO_Repeaters09 r"]
    cond = conditions(g) + ["r.ItemIdGroup = 3"]
    figures = [f"    SUM(COALESCE(r.{f.upper()}, 0)) {f.upper()}" for f in FIG]
    lines = preamble(name, args, sel, figures, src, cond, grp, cols)
    lvl = 2 if dst else 1
    lines.append("groups:")
    if dst:
        lines += ["  - by: [distcd]", "    header:",
                  "  " + obj(text=kit.caption("dst")), "  " + obj(column="distcd"), "  " + obj(column="karvo_keyvar_distname")]
    lines += ["  - by: [karvo_repeaters09_itemidgroup]", "    header:",
              "  " + obj(column="karvo_repeaters09_itemidgroup"),
              "    trailer:", "  " + obj(text="Total", row=0, over="karvo_repeaters09_itemid")]
    lines += ["  " + obj(expression=f"sum({f} for group {lvl})", name=f"t_{f}", format="#,##0", row=0, align="right", over=f) for f in FIG]
    # the item group shows its text through a code table; the header field reads the column
    lines.append(grid("karvo_repeaters09_itemid"))
    lines.append("bands:")
    lines.append("  header:")
    h = [kit.table_no(), obj(text=RSN_TITLE, name="title_t", align="center")]
    h += kit.state(1)
    h += kit.category(2, "karvo_schcat_schcat_desc") + kit.management(2, None if g else "karvo_schmgt_schmgt_desc", mark=g)
    h += kit.area(3) + kit.year(3)
    h += headings(4)
    lines += h
    lines.append("  detail:")
    lines.append(obj(column="karvo_repeaters09_itemid"))
    lines += [obj(column=f, align="right") for f in FIG]
    lines += footer()
    lines += ["codetables:",
              "  karvo_repeaters09_itemidgroup:",
              "    values:",
              "      - [1, \"Repeaters by Caste\"]",
              "      - [2, \"Repeaters by Caste ( out of Total )\"]",
              "      - [3, \"Repeaters by Reasons of Repeatition ( out of Total )\"]",
              "  karvo_repeaters09_itemid: {layout: ddw_repeaters, data: entity_id, display: entity_desc}"]
    sort = ("karvo_keyvar_distname A, " if dst else "") + "karvo_repeaters09_itemidgroup A, karvo_repeaters09_itemid A"
    lines.append(f"sort: {q(sort)}")
    return name, "\n".join(lines) + "\n"

# The members of the reason family written here (its block and cluster tables are host_layouts.py's).
RSN = ("state", "dst")

def layouts():
    """(name, text) of every leaf named dw_rep_rptrbycaste_vs_reason_<member>[_g] or
    dw_rep_rptrbyreason_<member>[_g] of a member above, with the arguments its leaves pass."""
    families = (("dw_rep_rptrbycaste_vs_reason_", CMP, cmp_layout), ("dw_rep_rptrbyreason_", RSN, rsn_layout))
    out, seen = [], set()
    for key, of_name in LEAVES.items():
        g = grouped(of_name)
        for stem, members, make in families:
            member = key[len(stem):len(key) - (2 if g else 0)]
            if key.startswith(stem) and member in members and key.endswith("_g") == g:
                out.append(make(key, member, g, leaf_arguments(of_name)))
                seen.add((stem, member))
    for stem, members, _ in families:
        for member in members:
            if (stem, member) not in seen:
                raise SystemExit(f"repeaters.py: no leaf of enr names {stem}{member}")
    # The management group's twin of the state table by reason is named by no dispatcher (the
    # proof reports' tests and golden pages retrieve it): the state table's arguments with a number
    # list of managements.
    state = leaf_arguments(LEAVES["dw_rep_rptrbyreason_state"])
    out.append(rsn_layout("dw_rep_rptrbyreason_state_g", "state", True,
                          [(n, "number list" if n == "TMgt" else t) for n, t in state]))
    return out

for n, text in layouts():
    kit.write("viewmaker", n, text)
