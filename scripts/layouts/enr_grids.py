# What the enrolment families of codes 21 to 26 that print a grid per place (enr_by_class.py,
# enr_caste_class.py, enr_disability.py, enr_age_class.py, enr_exam_higher.py) share beyond the
# layout kit and enr_common.py: the places a member's rows are (the state, the districts, the
# blocks of every district, of a district, the clusters of a block), how each is read from the
# year's schools, and the lines of a grid as band objects.
import os, sys
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tabular as kit
from tabular import obj
import enr_common as ec


# A member's rows: `unit` the column naming a row, `group` the caption of a place's own grid,
# `level` the level text, `places` the places the page is of ([(caption, column)]), `total` the
# label of a totals line over the places.
LEVELS = {
    "state": dict(unit="StatName", group=None, level="State Level", places=[], total=None, head="State"),
    "dst": dict(unit="DistName", group=kit.caption("dst"), level="State Level", places=[], total="State Total",
                head="District Name"),
    "allblk": dict(unit="BlkName", group=kit.caption("blk"), level="State Level", places=[], total="State Total",
                   head="Block Name"),
    "blk": dict(unit="BlkName", group=kit.caption("blk"), level="District Level", places=[kit.place("dst")],
                total="District Total", head="Block Name"),
    "cls": dict(unit="CluName", group=kit.caption("cls"), level="Block Level",
                places=[kit.place("dst"), kit.place("blk")], total="Block Total", head="Cluster Name"),
}


def school_places(core, statlist=False):
    """(selected [(SQL, name)], sources, conditions) naming the place of each of the year's
    schools `k` (KARVO_KeyVar) at the level `core`: the state (from KARVO_StatList where
    `statlist`, else from the district), the district, block and cluster by the school's codes."""
    frm = ["FROM KARVO_KeyVar k", kit.join("dst", "SUBSTR(k.SchCd, 1, 4)")]
    if statlist:
        frm.append("JOIN KARVO_StatList s ON s.StatCd = SUBSTR(k.SchCd, 1, 2)")
    sel = [("s.StatName" if statlist else "d.StatName", "StatName")]
    where = []
    if core != "state":
        sel += [("d.DistCd", "DistCd"), ("d.DistName", "DistName")]
    if core in ("allblk", "blk", "cls"):
        frm.append(kit.join("blk", "k.BlkCd"))
        sel += [("b.BlkCd", "BlkCd"), ("b.BlkName", "BlkName")]
    if core == "cls":
        frm.append(kit.join("cls", "k.CluCd"))
        sel += [("c.CluCd", "CluCd"), ("c.CluName", "CluName")]
    if core == "blk": where.append("SUBSTR(k.SchCd, 1, 4) = :TDistCd")
    if core == "cls": where.append("k.BlkCd = :TBlkCd")
    return sel, frm, where


def every_place(core, names=None):
    """(selected [(SQL, name)], sources, conditions, the place code an inner selection of
    schools `k` is joined on) listing every place of the level from the place tables, so a place
    without a school in the selection has a row of zeros. `names` renames the state, district
    code and district name columns."""
    n = {"StatName": "StatName", "DistCd": "DistCd", "DistName": "DistName", **(names or {})}
    if core in ("state", "dst"):
        frm = ["FROM " + kit.source("dst")]
        sel = [("d.StatName", n["StatName"])]
        if core == "dst":
            sel = [("d.DistCd", n["DistCd"]), ("d.StatName", n["StatName"]), ("d.DistName", n["DistName"])]
        return sel, frm, [], ("d.DistCd", "SUBSTR(k.SchCd, 1, 4)")
    if core == "blk":
        frm = ["FROM " + kit.source("blk"), kit.join("dst", kit.code("dst", "b.BlkCd"))]
        sel = [("d.StatName", n["StatName"]), ("d.DistName", n["DistName"]), ("b.BlkCd", "BlkCd"), ("b.BlkName", "BlkName")]
        return sel, frm, ["SUBSTR(b.BlkCd, 1, 4) = :TDistCd"], ("b.BlkCd", "k.BlkCd")
    frm = ["FROM " + kit.source("cls"), kit.join("blk", "c.BlkCd"), kit.join("dst", kit.code("dst", "b.BlkCd"))]
    sel = [("d.StatName", n["StatName"]), ("d.DistName", n["DistName"]), ("b.BlkName", "BlkName"), ("c.CluCd", "CluCd"),
           ("c.CluName", "CluName")]
    return sel, frm, ["c.BlkCd = :TBlkCd"], ("c.CluCd", "k.CluCd")


def lines(rows, grid, fmt="#,##0"):
    """The detail band of a grid of lines: rows [(label, cells)], the label in the grid's first
    column; cells {grid cell or (first, last) cell it spans: (column or expression, format or
    None)}, or None for a line whose label spans the whole grid (a section's heading). The first
    line defines the columns: it holds a cell of each one the grid names."""
    out = []
    for i, (label, cells) in enumerate(rows):
        first = i == 0
        if cells is None:
            out.append(obj(text=label, row=i, over=[grid[0], grid[-1]]))
            continue
        if label is not None:
            out.append(obj(text=label, name=grid[0]) if first else obj(text=label, row=i, over=grid[0]))
        for cell, (what, f) in cells.items():
            kw = dict(format=f or fmt, align="right")
            kw["expression" if any(c in what for c in " (+/*") else "column"] = what
            if first:
                out.append(obj(name=cell, **kw))
            else:
                out.append(obj(row=i, over=list(cell) if isinstance(cell, tuple) else cell, **kw))
    return out


def write_family(stem, layout, cores, host=("blk", "cls"), renamed=None):
    """Writes every member of `stem` whose level is one of `cores` into ROOT/viewmaker/, the
    levels `host` into ROOT/host/ (ROOT the first argument): layout(name, core, Args) gives
    each file's text."""
    for name, core, args in ec.members(stem, cores, renamed):
        kit.write("host" if core in host else "viewmaker", name, layout(name, core, args))
